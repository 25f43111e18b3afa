// The one builder of the BBS trees that the suites run the programs on:
// the sample BBS of examples/ (make-sample-bbs.py), and small trees laid
// file by file in the formats quorvel and pellucid read, each in a
// temporary directory that the runs map as drive C:.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbstest.h"

namespace bbstest {

// One record of MWORK\FAREA.DAT.
struct Area {
  std::int16_t minSecurity = 0;
  std::uint16_t accessMode = 0;
  std::string description;  // at most 41 bytes, zero bytes after it
  std::string listPath;     // at most 81 bytes, zero bytes after it
};

// The five words of one conference in a record of USERS.SUP.
using ConferenceWords = std::array<std::uint16_t, 5>;
// Junk with the conference flag set, so that a word read at the wrong
// offset shows.
inline constexpr ConferenceWords flaggedConference = {0xFFFF, 1, 0x0101, 1, 0xFFFF};

// One record of USERS.SUP: the conference words for each conference, then
// one flag word per area (areaCount of them, 0 past the flags given).
std::string userRecord(int conferences, const ConferenceWords& words,
                       std::vector<std::uint16_t> flags, std::size_t areaCount);

// A quorvel tree under a temporary directory mapped as drive C:, with the
// BBS home in homeRelative. The default one is complete and has no file
// areas: control file QUORVEL.CTL naming the drop directory C:\BBS\, whose
// SYSDAT2.DAT names the home directory (C:\BBS\ unless another field and
// host directory are given), caller 1 at security level 10, three
// conferences; BbsTree(BbsTree::empty) lays nothing.
struct BbsTree {
  TempDir dir;
  fs::path homeRelative;  // the host directory of the BBS home, under dir
  int conferences = 0;

  enum Empty { empty };
  explicit BbsTree(Empty) : homeRelative("BBS") {}
  explicit BbsTree(const std::string& homeField = "C:\\BBS\\", const fs::path& homeHost = "BBS");

  fs::path drive() const { return dir.path; }
  fs::path dropDirectory() const { return dir / "BBS"; }
  fs::path home() const { return dir / homeRelative; }
  fs::path mwork(std::string_view name) const { return home() / "MWORK" / name; }
  fs::path displayFile() const { return home() / "DISPLAY" / "DIRSALL.BBS"; }

  // Control file QUORVEL.CTL (or another, relative to dir).
  void writeControl(const std::string& text, const fs::path& file = "QUORVEL.CTL") const;
  // Record 0 of SYSDAT2.DAT in a drop directory (relative to dir): the
  // field, zero-filled to 81 bytes.
  void writeSystem(std::string field, const fs::path& drop = "BBS") const;
  // The drop file VARNIK.SYS of a drop directory.
  void writeDrop(const std::string& text, const fs::path& drop = "BBS") const;
  // MWORK\MCONF.DAT with this many conference records.
  void writeConferences(int count);
  // MWORK\FAREA.DAT; the bytes the report does not read are `fill`.
  void writeAreas(const std::vector<Area>& areas, char fill = '\0') const;
  // MWORK\USERS.SUP, the records one after the other.
  void writeUsers(const std::vector<std::string>& records) const;
  // FAREA.DAT (filled with junk, '\x7E') and USERS.SUP with records for
  // users 0 to callerIndex. The caller's area words are the flags given (0
  // for the rest); every other user has every word set to 1, so that
  // reading the wrong record shows.
  void setAreas(const std::vector<Area>& areas, const std::vector<std::uint16_t>& flags = {},
                int callerIndex = 0) const;
  // One user record of this tree: flaggedConference for each conference,
  // then the flags.
  std::string userRecord(std::size_t areaCount, std::vector<std::uint16_t> flags) const;
  // A file list (or any file), relative to dir.
  void writeList(const fs::path& relative, const std::string& text) const;

  // A run in dir with drive C: mapped to it.
  Launch launch() const;
  Launch options() const { return launch(); }
  RunResult run(const std::vector<std::string>& arguments = {"QUORVEL.CTL"}) const;
  std::string display() const { return readFile(displayFile()); }
};

// The sample BBS of examples/ (make-sample-bbs.py) in a new temporary
// directory, the drive C: of its runs: C:\BBS with QUORVEL.CTL, C:\FAX with
// PELLUCID.CFG. The script is the build machine's: a test of the Windows
// build skips it.
struct SampleBbs {
  TempDir root;
  bool made = false;  // the script ran (a failure is a test failure too)

  SampleBbs();

  fs::path drive() const { return root.path; }
  fs::path bbs() const { return root / "BBS"; }
  fs::path fax() const { return root / "FAX"; }
  fs::path display() const { return bbs() / "DISPLAY" / "DIRSALL.BBS"; }

  // A run in a directory of the tree (bbs() unless another is given) with
  // drive C: mapped to root.
  Launch launch(const fs::path& workingDirectory = {}) const;
};

// A pellucid tree: configuration PELLUCID.CFG naming the fax log
// C:\FAX\FAX.LOG and the netmail directory C:\NETMAIL, which holds 1.MSG,
// 2.MSG and 4.MSG: the new message is 3.MSG.
struct NetmailTree {
  TempDir dir;

  fs::path netmail() const { return dir / "NETMAIL"; }
  fs::path log() const { return dir / "FAX" / "FAX.LOG"; }

  NetmailTree();

  // The text after the 190-byte header of the new message.
  static std::string expectedText() { return "Fax from 555-0100\r\n3 pages\r\nreceived 12:00\r\n"; }

  // A run in dir with drive C: mapped to it.
  Launch launch() const;
};

}  // namespace bbstest
