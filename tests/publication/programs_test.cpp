// What the BBS and the sysop rely on, run through the programs: no
// temporary file stays after a run that ends, an existing display file is
// replaced under its own spelling, a read-only one still fails with 5
// before anything is written, and leftovers of killed runs go, nothing else.
#ifndef _WIN32
#include "publication.h"

namespace publication {
namespace {

std::set<std::string> entries(const path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(Programs, NoTemporaryAfterARunThatEnds) {
  NodesTree tree({10, 30});
  EXPECT_EQ(run(QUORVEL_EXE, {tree.control(1)}, tree.launch()), 0);
  EXPECT_EQ(entries(tree.displayDirectory()), std::set<std::string>{"DIRSALL.BBS"});
  // A run that ends with a report in the middle of the report.
  writeFile(tree.bbs() / "LISTS" / "L3.LST", "FILE0.ZIP     many\r\n");
  EXPECT_EQ(run(QUORVEL_EXE, {tree.control(2)}, tree.launch()), 106);
  EXPECT_EQ(entries(tree.displayDirectory()), std::set<std::string>{"DIRSALL.BBS"});
  EXPECT_EQ(readFile(tree.display()).substr(0, 6), "NODE 2");

  NetmailTree mail;
  EXPECT_EQ(run(PELLUCID_EXE, {"PELLUCID.CFG"}, mail.launch()), 0);
  EXPECT_EQ(entries(mail.netmail()), (std::set<std::string>{"1.MSG", "2.MSG", "3.MSG", "4.MSG"}));
  // A run that ends with a report before its header: the log is missing.
  fs::remove(mail.dir / "FAX" / "FAX.LOG");
  EXPECT_EQ(run(PELLUCID_EXE, {"PELLUCID.CFG"}, mail.launch()), 2);
  EXPECT_EQ(entries(mail.netmail()), (std::set<std::string>{"1.MSG", "2.MSG", "3.MSG", "4.MSG"}));
}

TEST(Programs, DisplayFileKeepsItsSpellingAndReadOnlyFails) {
  NodesTree tree({30});
  fs::remove(tree.display());
  writeFile(tree.displayDirectory() / "dirsall.bbs", "OLD\r\n");
  EXPECT_EQ(run(QUORVEL_EXE, {tree.control(1)}, tree.launch()), 0);
  EXPECT_EQ(entries(tree.displayDirectory()), std::set<std::string>{"dirsall.bbs"});
  std::string whole = readFile(tree.displayDirectory() / "dirsall.bbs");
  EXPECT_EQ(whole.substr(0, 6), "NODE 1");

  fs::permissions(tree.displayDirectory() / "dirsall.bbs", fs::perms::owner_write,
                  fs::perm_options::remove);
  EXPECT_EQ(run(QUORVEL_EXE, {tree.control(1)}, tree.launch()), 5);
  EXPECT_EQ(entries(tree.displayDirectory()), std::set<std::string>{"dirsall.bbs"});
  EXPECT_EQ(readFile(tree.displayDirectory() / "dirsall.bbs"), whole);
  fs::permissions(tree.displayDirectory() / "dirsall.bbs", fs::perms::owner_write,
                  fs::perm_options::add);
}

// Each program removes its own leftovers, in the directory it writes, and
// only those.
TEST(Programs, LeftoversOfTheirOwnNamingAndNothingElse) {
  const std::set<std::string> strangers = {"pellucid-0123456789abcdef.tmp", "quorvel-0123.tmp",
                                           "DIRSALL.BBS.tmp", "notes.txt"};
  NodesTree tree({30});
  for (const std::string& n : strangers) writeFile(tree.displayDirectory() / n, "x");
  writeFile(tree.displayDirectory() / "quorvel-00000000deadbeef.tmp", "a killed run's");
  EXPECT_EQ(run(QUORVEL_EXE, {tree.control(1)}, tree.launch()), 0);
  std::set<std::string> expected = strangers;
  expected.insert("DIRSALL.BBS");
  EXPECT_EQ(entries(tree.displayDirectory()), expected);

  NetmailTree mail;
  const std::set<std::string> others = {"quorvel-0123456789abcdef.tmp", "3.MSG.tmp",
                                        "pellucid-0123456789abcdef.msg"};
  for (const std::string& n : others) writeFile(mail.netmail() / n, "x");
  writeFile(mail.netmail() / "pellucid-00000000deadbeef.tmp", std::string(190, 'h'));
  EXPECT_EQ(run(PELLUCID_EXE, {"PELLUCID.CFG"}, mail.launch()), 0);
  expected = others;
  expected.insert({"1.MSG", "2.MSG", "3.MSG", "4.MSG"});
  EXPECT_EQ(entries(mail.netmail()), expected);
}

}  // namespace
}  // namespace publication
#endif  // _WIN32
