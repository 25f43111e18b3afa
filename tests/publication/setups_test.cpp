// Set-ups of real BBS nodes that a rename cannot serve, each run as a node
// user who is not root: the display file is then written in place, as the
// DOS program wrote it, with one warning on standard error; the run ends
// with 0, and the display file keeps its owner, group, mode and links.
// --check predicts the same way. The test switches users itself (setuid in
// the started child), so it needs root; the ids need no account.
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>

#include <iostream>

#include "publication.h"

namespace publication {
namespace {

constexpr gid_t nodeGroup = 4200;
constexpr uid_t nodeUser = 4201;   // node 1's user
constexpr uid_t otherUser = 4202;  // node 2's user, in the same group
constexpr uid_t root = 0;

// The node's own display file text (of a run as root on a tree of its own).
std::string displayOf(int node) {
  NodesTree tree({30, 10});
  EXPECT_EQ(run(QUORVEL_EXE, {tree.control(node)}, tree.launch()), 0);
  return readFile(tree.display());
}

struct Ownership {
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

Ownership ownershipOf(const path& p) {
  struct stat s {};
  lstat(p.c_str(), &s);
  return {s.st_uid, s.st_gid, s.st_mode & 07777};
}

void setOwnership(const path& p, Ownership o) {
  ASSERT_EQ(lchown(p.c_str(), o.uid, o.gid), 0) << p;
  ASSERT_EQ(chmod(p.c_str(), o.mode), 0) << p;
}

void expectOwnership(const path& p, Ownership o) {
  Ownership now = ownershipOf(p);
  EXPECT_EQ(now.uid, o.uid) << p;
  EXPECT_EQ(now.gid, o.gid) << p;
  EXPECT_EQ(now.mode, o.mode) << std::oct << "mode " << now.mode << " of " << p;
}

// A tree that node users may read and write (the record files open for
// reading and writing, the scratch file TEMP.TMP in the current
// directory); each set-up then gives the display directory and file their
// own owners and modes.
struct NodeTree : NodesTree {
  NodeTree() : NodesTree({30, 10}) {
    fs::permissions(dir.path, fs::perms(01777));
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
      fs::permissions(entry.path(), fs::perms(entry.is_directory() ? 0777 : 0666));
    }
  }
};

struct Ran {
  int code;
  std::string errors;
  std::string check;  // the --check's output
};

// Runs node n as user (in the node group), after its --check.
Ran runAs(const NodeTree& tree, int node, uid_t user) {
  bbstest::TempDir out;
  fs::permissions(out.path, fs::perms(01777));
  Launch launch = tree.launch();
  launch.uid = user;
  launch.gid = nodeGroup;
  launch.groups = {nodeGroup};
  launch.output = out / "check.txt";
  Ran ran{};
  run(QUORVEL_EXE, {"--check", tree.control(node)}, launch);
  ran.check = readFile(out / "check.txt");
  launch.output = "/dev/null";
  launch.errors = out / "errors.txt";
  ran.code = run(QUORVEL_EXE, {tree.control(node)}, launch);
  ran.errors = readFile(out / "errors.txt");
  return ran;
}

const std::string warning =
    "quorvel: C:\\BBS\\DISPLAY\\DIRSALL.BBS: written in place, not replaced "
    "whole: ";

// The check's line of the display file, from "display file:" to its end.
std::string displayLine(const std::string& check) {
  std::size_t at = check.find("display file: ");
  if (at == std::string::npos) return "(no display file line)";
  return check.substr(at, check.find('\n', at) - at);
}

void expectInPlace(const Ran& ran, const std::string& reason) {
  EXPECT_EQ(ran.code, 0) << ran.errors;
  EXPECT_EQ(ran.errors, warning + reason + "\n");
  EXPECT_NE(displayLine(ran.check).find(", written in place: " + reason), std::string::npos)
      << displayLine(ran.check);
}

struct NodeRun {
  int node;
  uid_t user;
  const char* reason;  // why in place; nullptr: replaced whole by a rename
};

struct NodeSetup {
  const char* what;
  Ownership directory;
  Ownership file;
  std::vector<NodeRun> runs;
};

const char* const notKept = "a new file could not keep its owner, group and mode";

TEST(NodeSetups, EachEndsWithTheRightDisplayFile) {
  SKIP_UNDER_WINE(bbstest::wineCannot::otherUsers);
  if (geteuid() != 0) GTEST_SKIP() << "switching to node users needs root";
  std::string node1 = displayOf(1);
  std::string node2 = displayOf(2);
  const NodeSetup setups[] = {
      {"menus protected: only the display file is the node's",
       {root, root, 0755},
       {nodeUser, nodeGroup, 0664},
       {{1, nodeUser, "its directory takes no new file from this user"}}},
      {"a sticky directory, the display file another user's",
       {root, root, 01777},
       {otherUser, nodeGroup, 0666},
       {{1, nodeUser, "its directory lets only the file's owner replace it"}}},
      {"nodes of different users in one group",
       {root, nodeGroup, 0775},
       {root, nodeGroup, 0664},
       {{1, nodeUser, notKept}, {2, otherUser, notKept}}},
      {"the node's own directory and file: replaced whole, owner and mode kept",
       {nodeUser, nodeGroup, 0755},
       {nodeUser, nodeGroup, 0640},
       {{1, nodeUser, nullptr}}},
      {"a group directory, the file node 1's: node 2 in place, node 1 replaces it whole",
       {root, nodeGroup, 0775},
       {nodeUser, nodeGroup, 0664},
       {{2, otherUser, notKept}, {1, nodeUser, nullptr}}},
  };
  for (const NodeSetup& setup : setups) {
    SCOPED_TRACE(setup.what);
    NodeTree tree;
    setOwnership(tree.displayDirectory(), setup.directory);
    setOwnership(tree.display(), setup.file);
    std::string last;
    for (const NodeRun& r : setup.runs) {
      SCOPED_TRACE("node " + std::to_string(r.node));
      Ran ran = runAs(tree, r.node, r.user);
      if (r.reason != nullptr) {
        expectInPlace(ran, r.reason);
      } else {
        EXPECT_EQ(ran.code, 0) << ran.errors;
        EXPECT_EQ(ran.errors, "");
        EXPECT_NE(displayLine(ran.check).find(", whole by one rename"), std::string::npos)
            << displayLine(ran.check);
      }
      last = r.node == 1 ? node1 : node2;
      EXPECT_BYTES(last, readFile(tree.display()));
    }
    expectOwnership(tree.display(), setup.file);
    EXPECT_TRUE(namesLike(tree.displayDirectory(), quorvelTemporary).empty());
    if (!HasFailure())
      std::cout << "measured: " << setup.what << ": exit 0, display file whole, owner, group and "
                << "mode kept\n";
  }
}

// A rename would leave the other names with the old list.
TEST(NodeSetups, HardLinkedDisplayFile) {
  SKIP_UNDER_WINE(bbstest::wineCannot::otherUsers);
  if (geteuid() != 0) GTEST_SKIP() << "switching to node users needs root";
  NodeTree tree;
  Ownership own{nodeUser, nodeGroup, 0644};
  setOwnership(tree.displayDirectory(), {nodeUser, nodeGroup, 0755});
  setOwnership(tree.display(), own);
  path other = tree.displayDirectory() / "ALLDIRS.BBS";
  fs::create_hard_link(tree.display(), other);
  Ran ran = runAs(tree, 1, nodeUser);
  expectInPlace(ran, "it has other hard links, which would keep the old text");
  std::string expected = displayOf(1);
  EXPECT_BYTES(expected, readFile(tree.display()));
  EXPECT_BYTES(expected, readFile(other));
  EXPECT_EQ(fs::hard_link_count(tree.display()), 2u);
  expectOwnership(tree.display(), own);
}

// Containers mount the display file from elsewhere: a rename over it is
// refused (EBUSY).
TEST(NodeSetups, BindMountedDisplayFile) {
  SKIP_UNDER_WINE(bbstest::wineCannot::otherUsers);
  if (geteuid() != 0) GTEST_SKIP() << "switching to node users needs root";
  NodeTree tree;
  bbstest::TempDir elsewhere;
  path source = elsewhere / "DIRSALL.BBS";
  writeFile(source, "MOUNTED LIST\r\n");
  Ownership own{nodeUser, nodeGroup, 0664};
  setOwnership(tree.displayDirectory(), {nodeUser, nodeGroup, 0775});
  setOwnership(source, own);
  if (mount(source.c_str(), tree.display().c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a file here: " << std::strerror(errno);
  }
  Ran ran = runAs(tree, 1, nodeUser);
  std::string seen = readFile(tree.display());
  umount2(tree.display().c_str(), MNT_DETACH);
  expectInPlace(ran, "it is a mount point of its own");
  EXPECT_BYTES(displayOf(1), seen);
  EXPECT_BYTES(displayOf(1), readFile(source));
  expectOwnership(source, own);
  EXPECT_TRUE(namesLike(tree.displayDirectory(), quorvelTemporary).empty());
}

}  // namespace
}  // namespace publication
#endif  // _WIN32
