// Small BBS trees for the black-box tests of quorvel, and the pieces of the
// display file as its layout gives them.
//
// The tree lies in a temporary directory that the tests map as drive C:
// the control file QUORVEL.CTL names "C:\BBS\" as the drop directory, and
// SYSDAT2.DAT names it as the BBS home directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arealayout.h"
#include "bbstest.h"
#include "displaylayout.h"

namespace quorveltest {

using bbstest::fs::path;
// The display file's pieces: header, row(number, description, files,
// megabytes) and footer(files, megabytes).
using displaylayout::blanks;
using displaylayout::footer;
using displaylayout::header;
using displaylayout::row;
using displaylayout::rules;

// One record of MWORK\FAREA.DAT. The bytes the report does not read are
// filled with non-zero junk, so that a field read at the wrong offset shows.
struct Area {
  std::int16_t minSecurity = 0;
  std::uint16_t accessMode = 0;
  std::string description;  // at most 41 bytes, zero bytes after it
  std::string listPath;     // at most 81 bytes, zero bytes after it
};

inline std::string areaRecord(const Area& area) {
  return arealayout::record(area.minSecurity, area.accessMode, area.description, area.listPath,
                            '\x7E');
}

// One line of a file list: the name in its 14-character column, the size,
// a date and a description.
inline std::string listEntry(const std::string& name, long size) {
  std::string line = name;
  line.resize(14, ' ');
  return line + std::to_string(size) + "  03-12-95  Uploaded by the sysop\r\n";
}

struct Bbs {
  bbstest::TempDir dir;
  path homeRelative;  // the host directory of the BBS home, under dir
  int conferences = 3;

  path dropDirectory() const { return dir / "BBS"; }
  path home() const { return dir / homeRelative; }
  path displayFile() const { return home() / "DISPLAY" / "DIRSALL.BBS"; }

  // A complete tree without file areas: caller 1 at security level 10. The
  // home directory is C:\BBS\ unless another field and host directory are
  // given.
  explicit Bbs(const std::string& homeField = "C:\\BBS\\", const path& homeHost = "BBS")
      : homeRelative(homeHost) {
    writeControl("C:\\BBS\\\r\nNODE 1\r\n\r\n");
    writeSystem(homeField);
    writeDrop("1\r\nJANE CALLER\r\nPORTLAND, OR\r\n10\r\n");
    writeConferences(3);
    setAreas({});
    bbstest::fs::create_directories(home() / "DISPLAY");
  }

  void writeControl(const std::string& text) const {
    bbstest::writeFile(dir / "QUORVEL.CTL", text);
  }

  // Record 0 of SYSDAT2.DAT: the field, zero-filled to 81 bytes.
  void writeSystem(std::string field) const {
    field.resize(81, '\0');
    bbstest::writeFile(dropDirectory() / "SYSDAT2.DAT", field);
  }

  void writeDrop(const std::string& text) const {
    bbstest::writeFile(dropDirectory() / "VARNIK.SYS", text);
  }

  void writeConferences(int count) {
    conferences = count;
    bbstest::writeFile(home() / "MWORK" / "MCONF.DAT",
                       std::string(static_cast<std::size_t>(count) * 256, 'C'));
  }

  // Writes MWORK\FAREA.DAT and MWORK\USERS.SUP with records for users 0 to
  // callerIndex. The caller's area words are the flags given (0 for the
  // rest); every other user has every word set to 1, so that reading the
  // wrong record shows.
  void setAreas(const std::vector<Area>& areas, const std::vector<std::uint16_t>& flags = {},
                int callerIndex = 0) const {
    std::string areaFile;
    for (const Area& area : areas) areaFile += areaRecord(area);
    bbstest::writeFile(home() / "MWORK" / "FAREA.DAT", areaFile);
    std::string users;
    for (int user = 0; user <= callerIndex; ++user) {
      users += userRecord(
          areas.size(), user == callerIndex ? flags : std::vector<std::uint16_t>(areas.size(), 1));
    }
    bbstest::writeFile(home() / "MWORK" / "USERS.SUP", users);
  }

  // One user record: five words per conference (junk, with the conference
  // flag set), then one word per area.
  std::string userRecord(std::size_t areaCount, std::vector<std::uint16_t> flags) const {
    std::string record;
    for (int c = 0; c < conferences; ++c) {
      for (std::uint16_t word : {0xFFFF, 1, 0x0101, 1, 0xFFFF}) {
        bbstest::putWord(record, record.size(), static_cast<std::uint16_t>(word));
      }
    }
    flags.resize(areaCount, 0);
    for (std::uint16_t word : flags) bbstest::putWord(record, record.size(), word);
    return record;
  }

  void writeList(const path& relative, const std::string& text) const {
    bbstest::writeFile(dir / relative, text);
  }

  bbstest::RunOptions options() const {
    bbstest::RunOptions o;
    o.workingDirectory = dir.path;
    o.extraEnvironment = {"DOS_DRIVE_C=" + dir.path.string()};
    return o;
  }

  bbstest::RunResult run(const std::vector<std::string>& arguments = {"QUORVEL.CTL"}) const {
    return bbstest::runProgram(QUORVEL_EXE, arguments, options());
  }

  std::string display() const { return bbstest::readFile(displayFile()); }
};

// What the console shows of the banner when standard output is not a
// terminal: the screen's text rows, with no control sequences.
inline const std::string bannerText = "QUORVEL v1.0 b1" + blanks(14) + blanks(10) + "3/15/95\r\n" +
                                      "Vellacourt Software" + blanks(10) + blanks(3) +
                                      "(555) 017-2290\r\n" + "\r\n";

}  // namespace quorveltest
