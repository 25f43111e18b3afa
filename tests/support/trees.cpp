// The BBS-tree builder: the files of quorvel's and pellucid's trees.
#include "trees.h"

#include "arealayout.h"

namespace bbstest {

std::string userRecord(int conferences, const ConferenceWords& words,
                       std::vector<std::uint16_t> flags, std::size_t areaCount) {
  std::string record;
  for (int c = 0; c < conferences; ++c) {
    // Each word goes in at the current end of the record, so the words run on without gaps. With 3
    // conferences, 15 words come before the first area flag.
    for (std::uint16_t word : words) putWord(record, record.size(), word);
  }
  // This cuts as well as pads: with areaCount 3, {1} becomes 1, 0, 0, while a fourth flag would be
  // dropped.
  flags.resize(areaCount, 0);
  for (std::uint16_t word : flags) putWord(record, record.size(), word);
  return record;
}

BbsTree::BbsTree(const std::string& homeField, const fs::path& homeHost) : homeRelative(homeHost) {
  writeControl("C:\\BBS\\\r\nNODE 1\r\n\r\n");
  writeSystem(homeField);
  writeDrop("1\r\nJANE CALLER\r\nPORTLAND, OR\r\n10\r\n");
  // Must come before setAreas, which sizes the user records by conferences; while that is still 0
  // they would get no conference words.
  writeConferences(3);
  setAreas({});
  // No file is laid in DISPLAY here, so the directory has to be made on its own.
  fs::create_directories(home() / "DISPLAY");
}

void BbsTree::writeControl(const std::string& text, const fs::path& file) const {
  writeFile(dir / file, text);
}

void BbsTree::writeSystem(std::string field, const fs::path& drop) const {
  // A longer field is cut to 81 bytes, so the record has the same size whatever is passed.
  field.resize(81, '\0');
  writeFile(dir / drop / "SYSDAT2.DAT", field);
}

void BbsTree::writeDrop(const std::string& text, const fs::path& drop) const {
  writeFile(dir / drop / "VARNIK.SYS", text);
}

void BbsTree::writeConferences(int count) {
  // Later user records take their conference count from here. A USERS.SUP already written keeps
  // the old count until setAreas or writeUsers runs again.
  conferences = count;
  writeFile(mwork("MCONF.DAT"), std::string(static_cast<std::size_t>(count) * 256, 'C'));
}

void BbsTree::writeAreas(const std::vector<Area>& areas, char fill) const {
  std::string records;
  for (const Area& area : areas) {
    records += arealayout::record(area.minSecurity, area.accessMode, area.description,
                                  area.listPath, fill);
  }
  writeFile(mwork("FAREA.DAT"), records);
}

void BbsTree::writeUsers(const std::vector<std::string>& records) const {
  std::string users;
  for (const std::string& record : records) users += record;
  writeFile(mwork("USERS.SUP"), users);
}

void BbsTree::setAreas(const std::vector<Area>& areas, const std::vector<std::uint16_t>& flags,
                       int callerIndex) const {
  writeAreas(areas, '\x7E');
  std::vector<std::string> users;
  // With callerIndex 2, records 0 and 1 hold all ones and record 2 holds the flags. All have the
  // same length, as both kinds are sized by areas.size().
  for (int user = 0; user <= callerIndex; ++user) {
    users.push_back(userRecord(
        areas.size(), user == callerIndex ? flags : std::vector<std::uint16_t>(areas.size(), 1)));
  }
  writeUsers(users);
}

std::string BbsTree::userRecord(std::size_t areaCount, std::vector<std::uint16_t> flags) const {
  // The qualifier is needed because this member hides the free function of the same name.
  return bbstest::userRecord(conferences, flaggedConference, std::move(flags), areaCount);
}

void BbsTree::writeList(const fs::path& relative, const std::string& text) const {
  writeFile(dir / relative, text);
}

Launch BbsTree::launch() const {
  Launch l;
  l.workingDirectory = dir.path;
  l.extraEnvironment = {"DOS_DRIVE_C=" + dir.path.string()};
  return l;
}

RunResult BbsTree::run(const std::vector<std::string>& arguments) const {
  return runProgram(QUORVEL_EXE, arguments, launch());
}

SampleBbs::SampleBbs() {
  const fs::path script = fs::path(PROJECT_SOURCE_DIR) / "examples" / "make-sample-bbs.py";
  RunResult result = runProgram("/usr/bin/env", {"python3", script.string(), root.path.string()});
  made = result.exitCode == 0;
  // EXPECT_TRUE does not stop the test, so a caller that needs the tree must look at made itself.
  EXPECT_TRUE(made) << result.output << result.errors;
}

Launch SampleBbs::launch(const fs::path& workingDirectory) const {
  Launch l;
  l.workingDirectory = workingDirectory.empty() ? bbs() : workingDirectory;
  l.extraEnvironment = {"DOS_DRIVE_C=" + root.path.string()};
  return l;
}

NetmailTree::NetmailTree() {
  writeFile(dir / "PELLUCID.CFG",
            "C:\\FAX\\FAX.LOG\r\nC:\\NETMAIL\r\nJohn Sysop\r\n1:2400/10 1\r\n");
  // The third line, "middle", is absent from expectedText(), so a message that copies the whole
  // log does not match.
  writeFile(log(), "Fax from 555-0100\r\n3 pages\r\nmiddle\r\nreceived 12:00\r\n");
  // The gap at 3 tells the first free number from the count plus one (4, already taken) and the
  // highest plus one (5).
  for (const char* name : {"1.MSG", "2.MSG", "4.MSG"}) {
    writeFile(netmail() / name, std::string("earlier message ") + name);
  }
}

Launch NetmailTree::launch() const {
  Launch l;
  l.workingDirectory = dir.path;
  l.extraEnvironment = {"DOS_DRIVE_C=" + dir.path.string()};
  return l;
}

}  // namespace bbstest
