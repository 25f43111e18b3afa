// A full disk and the file-size limit: pellucid leaves no message shorter
// than its 190-byte header, ends with 101 where a write fails, and leaves
// the earlier messages as they were and no temporary file behind.
#ifndef _WIN32
#include <iostream>

#include "publication.h"

namespace publication {
namespace {

// Every N.MSG with its bytes.
std::map<std::string, std::string> messages(const path& netmail) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(netmail)) {
    std::string name = entry.path().filename().string();
    if (std::regex_match(name, std::regex("[0-9]+\\.MSG"))) found[name] = readMessage(entry.path());
  }
  return found;
}

// Every limit from 0 to the whole message's size and one beyond.
TEST(FileSizeLimit, NoMessageShorterThanItsHeader) {
  SKIP_UNDER_WINE(bbstest::wineCannot::fileSizeLimit);
  std::string whole;
  {
    NetmailTree tree;
    ASSERT_EQ(run(PELLUCID_EXE, {"PELLUCID.CFG"}, tree.launch()), 0);
    whole = readMessage(tree.netmail() / "3.MSG");
  }
  int none = 0, partial = 0, complete = 0;
  for (std::size_t limit = 0; limit <= whole.size() + 1; ++limit) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    NetmailTree tree;
    auto before = messages(tree.netmail());
    Launch launch = tree.launch();
    launch.fsize = static_cast<long long>(limit);
    int code = run(PELLUCID_EXE, {"PELLUCID.CFG"}, launch);
    auto after = messages(tree.netmail());
    EXPECT_TRUE(namesLike(tree.netmail(), pellucidTemporary).empty());
    std::string message = after.count("3.MSG") ? after["3.MSG"] : "";
    after.erase("3.MSG");
    EXPECT_TRUE(after == before) << "the earlier messages are untouched";
    if (limit >= whole.size()) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(message, whole);
      ++complete;
    } else if (limit < 190) {
      EXPECT_EQ(code, 101);
      EXPECT_FALSE(fs::exists(tree.netmail() / "3.MSG")) << "a message shorter than its header";
      ++none;
    } else {
      // The header whole: what was written is published, as it was left
      // when the message was written in place.
      EXPECT_EQ(code, 101);
      EXPECT_EQ(message, whole.substr(0, limit));
      ++partial;
    }
  }
  std::cout << "measured: file-size limits 0.." << whole.size() + 1 << ": " << none
            << " without a message (101), " << partial << " with the header and part of the text"
            << " (101), " << complete << " whole (0)\n";
}

// The netmail directory on a tmpfs that is full: of space (the header
// cannot be written), or of inodes (the temporary file cannot be made).
// With one inode left the temporary is made, and tmpfs wants another one for
// the link: the message is given its name by a rename that never replaces.
TEST(FullDisk, NoMessageAndTheEarlierOnesUntouched) {
  struct Case {
    const char* options;
    int filler;  // bytes of each earlier message
    int code;
  };
  for (Case c : {Case{"size=12k", 4096, 101}, Case{"size=1m,nr_inodes=4", 10, 5},
                 Case{"size=1m,nr_inodes=5", 10, 0}}) {
    SCOPED_TRACE(c.options);
    NetmailTree tree;
    fs::remove_all(tree.netmail());
    SmallFileSystem small(tree.netmail(), c.options);
    if (!small.mounted()) GTEST_SKIP() << small.why;
    // The root and three messages: every page, or every inode, taken.
    for (const char* name : {"1.MSG", "2.MSG", "4.MSG"}) {
      writeFile(tree.netmail() / name, std::string(static_cast<std::size_t>(c.filler), 'M'));
    }
    auto before = messages(tree.netmail());
    int code = run(PELLUCID_EXE, {"PELLUCID.CFG"}, tree.launch());
    EXPECT_EQ(code, c.code);
    auto after = messages(tree.netmail());
    bool published = after.count("3.MSG") != 0;
    EXPECT_EQ(published, code == 0);
    if (published) {
      EXPECT_EQ(after["3.MSG"].substr(190), NetmailTree::text());
      after.erase("3.MSG");
    }
    EXPECT_TRUE(after == before) << "the earlier messages are untouched";
    EXPECT_TRUE(namesLike(tree.netmail(), pellucidTemporary).empty());
    std::cout << "measured: netmail on a tmpfs (" << c.options << "), three messages: exit " << code
              << (published ? ", 3.MSG whole" : ", no new message") << ", earlier ones untouched\n";
  }
}

// The display directory full: the run ends with 101, its own incomplete
// output is put in place whole (as the programs define it), and no
// temporary file stays.
TEST(FullDisk, DisplayDirectory) {
  NodesTree tree({30}, 60);
  std::string old = std::string(4096, 'O');
  fs::remove_all(tree.displayDirectory());
  SmallFileSystem small(tree.displayDirectory(), "size=8k");
  if (!small.mounted()) GTEST_SKIP() << small.why;
  writeFile(tree.display(), old);
  int code = run(QUORVEL_EXE, {tree.control(1)}, tree.launch());
  EXPECT_EQ(code, 101);
  std::string display = readFile(tree.display());
  EXPECT_EQ(display.size() % 128, 0u) << "the whole buffers that fitted";
  EXPECT_EQ(display.substr(0, 6), "NODE 1");
  EXPECT_TRUE(namesLike(tree.displayDirectory(), quorvelTemporary).empty());
  std::cout << "measured: display directory on a full 8k tmpfs: exit " << code << ", "
            << display.size() << " bytes put in place\n";
}

}  // namespace
}  // namespace publication
#endif  // _WIN32
