// The DOS file layer: separators, drive letters, case-insensitive names,
// the 79-character cut, and DOS error numbers from the host.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bbstest.h"
#include "dosname.h"
#include "namefacts.h"
#include "rt/recordfile.h"
#include "rt/textfile.h"
#ifndef _WIN32
#include "smallfilesystem.h"
#endif

namespace {

using bbstest::TempDir;
namespace fs = std::filesystem;
using bbstest::entries;

// The code an unchecked open for reading leaves, 0 when it opened.
std::uint16_t openCode(const std::string& name) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, name);
  rt::unchecked::openRead(f);
  std::uint16_t code = rt::ioResult();
  if (code == 0) rt::unchecked::close(f);
  return code;
}

std::string readAll(const std::string& name) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, name);
  rt::openRead(f);
  std::string text(rt::readLine(f, 255).view());
  rt::close(f);
  return text;
}

void createWith(const std::string& name, const std::string& text) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, name);
  rt::create(f);
  rt::writeString(f, text);
  rt::close(f);
}

TEST(DosName, ParsesDrivesSeparatorsAndEmptyComponents) {
  rt::ParsedName p;
  ASSERT_TRUE(rt::parseDosName("c:\\MWORK//FAREA.DAT", p));
  EXPECT_EQ(p.drive, 'C');
  EXPECT_TRUE(p.absolute);
  ASSERT_EQ(p.count, 2u);
  EXPECT_EQ(std::string(p.components[1].text, p.components[1].length), "FAREA.DAT");
  ASSERT_TRUE(rt::parseDosName("NET\\5.MSG", p));
  EXPECT_EQ(p.drive, 0);
  EXPECT_FALSE(p.absolute);
  EXPECT_EQ(p.count, 2u);
  EXPECT_EQ(rt::parseNameCase("LOWER"), rt::NameCase::lower);
  EXPECT_EQ(rt::parseNameCase("upper"), rt::NameCase::upper);
  EXPECT_EQ(rt::parseNameCase(nullptr), rt::NameCase::asIs);
  EXPECT_EQ(rt::parseNameCase("odd"), rt::NameCase::asIs);
}

// A clock a day ahead: every directory read counts as one that has been
// left alone for a day, whatever its times say.
std::int64_t aDayAhead() {
  auto now = std::chrono::system_clock::now() + std::chrono::hours(24);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
}

// A new name in lower or upper case: every letter, Z as much as A.
TEST(DosName, NewNamesInEitherCaseTakeEveryLetter) {
  char out[64];
  std::string az = "AZaz@[`{09.Tx";
  std::size_t n = rt::spellNewName(az.data(), az.size(), rt::NameCase::lower, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "azaz@[`{09.tx");
  n = rt::spellNewName(az.data(), az.size(), rt::NameCase::upper, out, sizeof out);
  EXPECT_EQ(std::string(out, n), "AZAZ@[`{09.TX");
}

// A host path grows up to hostPathMax bytes with its zero, never past it;
// dosHostPath cuts to the caller's buffer.
TEST(DosName, HostPathsStayInTheirBuffers) {
  std::vector<char> path(rt::hostPathMax + 16, 'x');
  std::size_t length = 0;
  path[0] = '\0';
  ASSERT_EQ(rt::appendText(path.data(), length, std::string(4090, 'd').c_str()), 0);
  EXPECT_EQ(rt::appendText(path.data(), length, "abcdef"), -1);         // 4097 bytes
  EXPECT_EQ(rt::appendComponent(path.data(), length, "abcde", 5), -1);  // 4097 bytes
  EXPECT_EQ(length, 4090u);
  EXPECT_EQ(path[4090], '\0');
  EXPECT_EQ(rt::appendComponent(path.data(), length, "abcd", 4), 0);  // 4096 bytes
  EXPECT_EQ(length, 4095u);
  EXPECT_EQ(path[4095], '\0');
  EXPECT_EQ(path[4096], 'x');
  std::size_t exact = 0;  // a text that fills the path with its zero exactly
  EXPECT_EQ(rt::appendText(path.data(), exact, std::string(4095, 't').c_str()), 0);
  EXPECT_EQ(exact, 4095u);

  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(rt::dosHostPath("SOMEFILE.TXT", small, 5), 0);
  EXPECT_EQ(std::string(small), "SOME");
  EXPECT_EQ(small[5], 'x');
}

// Dates a directory a day back, as one that has been left alone. POSIX
// hosts take the later of the modification and the change time, and a
// change time cannot be set back: the directory memory reads its clock a
// day ahead instead (until the test's end).
void ageDirectory(const fs::path& dir) {
  rt::setDirectoryClock(aDayAhead);
#ifdef _WIN32
  // The C++ library cannot set a directory's time on Windows.
  HANDLE h = CreateFileW(dir.c_str(), FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t;
  t.LowPart = now.dwLowDateTime;
  t.HighPart = now.dwHighDateTime;
  t.QuadPart -= 24ULL * 3600 * 10'000'000;  // 100-nanosecond units
  FILETIME then{t.LowPart, t.HighPart};
  EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &then));
  CloseHandle(h);
#else
  fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(24));
#endif
}

class DosLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path);
  }
  void TearDown() override {
    fs::current_path(saved_);
    bbstest::unsetEnvironment("DOS_DRIVE_Q");
    bbstest::unsetEnvironment("DOS_NAME_CASE");
    rt::setDirectoryClock(nullptr);
  }
  TempDir dir_;
  fs::path saved_;
};

TEST_F(DosLayer, BothSeparatorsAndAnyCaseFindTheFile) {
  bbstest::writeFile(dir_ / "MWORK" / "FAREA.DAT", "x");
  EXPECT_EQ(openCode("MWORK\\FAREA.DAT"), 0);
  EXPECT_EQ(openCode("mwork/farea.dat"), 0);
  EXPECT_EQ(openCode("Mwork\\Farea.Dat"), 0);
  EXPECT_EQ(openCode((dir_.path / "mwork" / "farea.dat").string()), 0);  // from the host root
}

// Where a name has several spellings on a host that tells case apart, one
// that exists as the program wrote it is taken; otherwise the one that sorts
// first, which is the spelling in capitals when there is one.
TEST_F(DosLayer, OfSeveralSpellingsTheWrittenOneElseTheFirst) {
  bbstest::writeFile(dir_ / "NET" / "ONE.TXT", "capitals");
  if (fs::exists(dir_ / "net")) GTEST_SKIP() << "the host does not tell case apart";
  bbstest::writeFile(dir_ / "NET" / "one.txt", "small");
  bbstest::writeFile(dir_ / "Net" / "one.txt", "other directory");
  bbstest::writeFile(dir_ / "NET" / "Two.txt", "mixed");
  EXPECT_EQ(readAll("NET\\one.txt"), "small");
  EXPECT_EQ(readAll("net\\One.Txt"), "capitals");
  EXPECT_EQ(readAll("Net\\one.txt"), "other directory");
  EXPECT_EQ(readAll("net\\two.txt"), "mixed");
}

// What a stopped dry-run step left open: the handles opened since the mark
// are released, the earlier ones stay, and a file that still holds a
// released handle closes without reaching the file that was opened next
// (on POSIX, under the same number).
TEST_F(DosLayer, CloseSinceMarkReleasesOnlyTheLaterHandles) {
  for (const char* name : {"EARLIER", "LATER", "NEXT"}) bbstest::writeFile(dir_ / name, name);
  const auto firstByte = [](rt::HostFile& file) {
    char c = 0;
    std::uint32_t got = 0;
    EXPECT_EQ(rt::dosRead(file, &c, 1, got), 0);
    return got == 1 ? c : '?';
  };
  rt::HostFile earlier, later, next;
  ASSERT_EQ(rt::dosOpen("EARLIER", rt::OpenMode::readOnly, earlier), 0);
  std::uint32_t mark = rt::dosOpenMark();
  ASSERT_EQ(rt::dosOpen("LATER", rt::OpenMode::readOnly, later), 0);
  rt::dosCloseSince(mark);
  ASSERT_EQ(rt::dosOpen("NEXT", rt::OpenMode::readOnly, next), 0);
  EXPECT_EQ(rt::dosClose(later), 0);
  EXPECT_EQ(firstByte(next), 'N');
  EXPECT_EQ(firstByte(earlier), 'E');
  EXPECT_EQ(rt::dosClose(next), 0);
  EXPECT_EQ(rt::dosClose(earlier), 0);
}

TEST_F(DosLayer, MissingFileIs2AndMissingDirectoryIs3) {
  fs::create_directory(dir_ / "MWORK");
  EXPECT_EQ(openCode("MWORK\\NOPE.DAT"), 2);
  EXPECT_EQ(openCode("NODIR\\NOPE.DAT"), 3);
  bbstest::writeFile(dir_ / "FILE", "x");
  EXPECT_EQ(openCode("FILE\\NOPE.DAT"), 3);
  // A drive whose directory is missing hides the rest of the path too.
  bbstest::setEnvironment("DOS_DRIVE_Q", (dir_ / "gone").string());
  EXPECT_EQ(openCode("Q:\\MWORK\\NOPE.DAT"), 3);
}

TEST_F(DosLayer, CreateReusesAnExistingEntryInAnyCase) {
  bbstest::writeFile(dir_ / "DISPLAY" / "dirsall.bbs", "old contents");
  createWith("display\\DIRSALL.BBS", "new");
  EXPECT_EQ(entries(dir_ / "DISPLAY"), std::vector<std::string>{"dirsall.bbs"});
  EXPECT_EQ(bbstest::readFile(dir_ / "DISPLAY" / "dirsall.bbs"), "new");
}

TEST_F(DosLayer, NewNamesFollowTheNameCaseSetting) {
  createWith("Asis.Txt", "a");
  bbstest::setEnvironment("DOS_NAME_CASE", "lower");
  createWith("LOWER.MSG", "b");
  bbstest::setEnvironment("DOS_NAME_CASE", "upper");
  createWith("upper.msg", "c");
  createWith("asis.txt", "d");  // exists: reused whatever the setting
  EXPECT_EQ(entries(dir_.path), (std::vector<std::string>{"Asis.Txt", "UPPER.MSG", "lower.msg"}));
  EXPECT_EQ(readAll("ASIS.TXT"), "d");
}

TEST_F(DosLayer, DriveLettersMapThroughTheEnvironment) {
  bbstest::writeFile(dir_ / "bbs" / "SYSDAT2.DAT", "home");
  EXPECT_EQ(openCode("Q:\\SYSDAT2.DAT"), 3);  // unmapped (on Windows: no such drive)
  bbstest::setEnvironment("DOS_DRIVE_Q", (dir_ / "bbs").string());
  EXPECT_EQ(readAll("q:\\sysdat2.dat"), "home");
  EXPECT_EQ(readAll("Q:SYSDAT2.DAT"), "home");
}

TEST_F(DosLayer, AssignKeeps79Characters) {
  std::string name = std::string(75, 'a') + ".TXT";  // 79 characters
  createWith(name + "IGNORED", "cut");
  EXPECT_EQ(entries(dir_.path), std::vector<std::string>{name});
  rt::TextFile f;
  rt::assign(f, std::string(100, 'n'));
  EXPECT_EQ(std::strlen(f.name), 79u);
  rt::assign(f, std::string("AB\0CD", 5));
  EXPECT_STREQ(f.name, "AB");
}

TEST_F(DosLayer, DirectoryOpenedAsFileIs5) {
  fs::create_directory(dir_ / "VARNIK.SYS");
  EXPECT_EQ(openCode("VARNIK.SYS"), 5);
  rt::TextFile f;
  rt::assign(f, "varnik.sys");
  rt::unchecked::create(f);
  EXPECT_EQ(rt::ioResult(), 5);
}

TEST_F(DosLayer, ReadOnlyFileIs5ForWritingEvenAsRoot) {
  bbstest::writeFile(dir_ / "USERS.SUP", "ab");
  // The write bits off: on Windows, the read-only attribute.
  fs::permissions(dir_ / "USERS.SUP",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(openCode("users.sup"), 0);  // reading is allowed
  rt::pendingError = 0;
  rt::RecordFile r;
  rt::assign(r, "USERS.SUP");
  rt::unchecked::openRecords(r, 2);
  EXPECT_EQ(rt::ioResult(), 5);
  rt::TextFile f;
  rt::assign(f, "USERS.SUP");
  rt::unchecked::create(f);
  EXPECT_EQ(rt::ioResult(), 5);
  rt::unchecked::openAppend(f);
  EXPECT_EQ(rt::ioResult(), 5);
  EXPECT_EQ(rt::dosErase("USERS.SUP"), 5);
  EXPECT_EQ(bbstest::readFile(dir_ / "USERS.SUP"), "ab");
}

TEST_F(DosLayer, EraseFindsAnyCaseAndMissingIs2) {
  bbstest::writeFile(dir_ / "temp.tmp", "x");
  EXPECT_EQ(rt::dosErase("TEMP.TMP"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "temp.tmp"));
  EXPECT_EQ(rt::dosErase("TEMP.TMP"), 2);
}

TEST_F(DosLayer, ProbeOfMissingFileReturns103) {
  rt::pendingError = 0;
  rt::TextFile f;
  rt::assign(f, "MISSING.TXT");
  rt::unchecked::openRead(f);
  rt::unchecked::close(f);
  EXPECT_EQ(rt::ioResult(), 103);
  bbstest::writeFile(dir_ / "THERE.TXT", "");
  rt::assign(f, "there.txt");
  rt::unchecked::openRead(f);
  rt::unchecked::close(f);
  EXPECT_EQ(rt::ioResult(), 0);
  rt::unchecked::close(f);  // a second close
  EXPECT_EQ(rt::ioResult(), 103);
}

TEST_F(DosLayer, ListDirectoryVisitsEveryEntryOnce) {
  for (const char* n : {"1.MSG", "2.msg", "notes"}) bbstest::writeFile(dir_ / "NET" / n, "");
  std::vector<std::string> seen;
  auto visit = [](void* context, const char* name) {
    static_cast<std::vector<std::string>*>(context)->push_back(name);
    return true;
  };
  EXPECT_EQ(rt::dosListDirectory("net", visit, &seen), 0);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"1.MSG", "2.msg", "notes"}));
  EXPECT_EQ(rt::dosListDirectory("NONE", visit, &seen), 3);
}

TEST_F(DosLayer, ExclusiveCreateSeesEntriesAddedAfterAListing) {
  bbstest::writeFile(dir_ / "NET" / "1.MSG", "");
  // A directory left alone for a while: its listing is remembered.
  ageDirectory(dir_ / "NET");
  auto count = [](void* n, const char*) { return ++*static_cast<int*>(n), true; };
  int n = 0;
  ASSERT_EQ(rt::dosListDirectory("NET", count, &n), 0);
  EXPECT_EQ(n, 1);
  bbstest::writeFile(dir_ / "NET" / "2.msg", "theirs");  // the mail processor, meanwhile
  rt::HostFile file;
  EXPECT_EQ(rt::dosOpen("NET\\2.MSG", rt::OpenMode::createExclusive, file), 80);
  EXPECT_EQ(rt::dosOpen("NET\\1.msg", rt::OpenMode::createExclusive, file), 80);
  ASSERT_EQ(rt::dosOpen("NET\\3.MSG", rt::OpenMode::createExclusive, file), 0);
  EXPECT_EQ(rt::dosClose(file), 0);
  EXPECT_EQ(rt::dosOpen("net\\3.msg", rt::OpenMode::createExclusive, file), 80);
  EXPECT_EQ(bbstest::readFile(dir_ / "NET" / "2.msg"), "theirs");
  EXPECT_EQ(entries(dir_ / "NET"), (std::vector<std::string>{"1.MSG", "2.msg", "3.MSG"}));
}

// The remembered listing of a large directory (its table grows as the
// names come) still knows every name: none of them is taken for free.
TEST_F(DosLayer, ExclusiveCreateSeesEveryNameOfALargeListing) {
  constexpr int names = 3000;
  for (int k = 1; k <= names; ++k) {
    bbstest::writeFile(dir_ / "NET" / (std::to_string(k) + ".MSG"), "");
  }
  ageDirectory(dir_ / "NET");
  auto count = [](void* n, const char*) { return ++*static_cast<int*>(n), true; };
  int n = 0;
  ASSERT_EQ(rt::dosListDirectory("NET", count, &n), 0);
  EXPECT_EQ(n, names);
  rt::HostFile file;
  // Each name looked up is read anew from the directory (the listing only
  // tells which names are free), so a third of them stand for the rest.
  for (int k = 1; k <= names; k += 3) {
    std::string name = "NET\\" + std::to_string(k) + ".msg";
    EXPECT_EQ(rt::dosOpen(name.c_str(), rt::OpenMode::createExclusive, file), 80) << name;
  }
  ASSERT_EQ(rt::dosOpen("NET\\3001.MSG", rt::OpenMode::createExclusive, file), 0);
  EXPECT_EQ(rt::dosClose(file), 0);
  EXPECT_EQ(entries(dir_ / "NET").size(), static_cast<std::size_t>(names + 1));
}

// The listing's hash reads a name in words, in its own way for each length
// (under 4, 4 to 7, 8 to 16, longer): at every length a listed name in the
// other case is known to be there, never taken for free.
TEST_F(DosLayer, ExclusiveCreateKnowsListedNamesOfEveryLengthInAnyCase) {
  const std::string letters = "aBcDeFgHiJkLmNoPqRsTuVwXyZ01";
  for (std::size_t length = 1; length <= letters.size(); ++length) {
    bbstest::writeFile(dir_ / "NET" / letters.substr(0, length), "");
  }
  ageDirectory(dir_ / "NET");
  auto none = [](void*, const char*) { return true; };
  ASSERT_EQ(rt::dosListDirectory("NET", none, nullptr), 0);
  rt::HostFile file;
  for (std::size_t length = 1; length <= letters.size(); ++length) {
    std::string name = "NET\\";
    for (char c : letters.substr(0, length)) {
      name += std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                          : static_cast<char>(std::toupper(c));
    }
    EXPECT_EQ(rt::dosOpen(name.c_str(), rt::OpenMode::createExclusive, file), 80) << name;
  }
  EXPECT_EQ(entries(dir_ / "NET").size(), letters.size());
}

// A large directory whose names are spelled neither as looked up nor in
// capitals, so that every look-up goes through the remembered listing:
// names from before and after its table grew are still there.
TEST_F(DosLayer, SettledLargeListingKeepsNamesInMixedCase) {
  constexpr int names = 3000;
  for (int k = 1; k <= names; ++k) {
    bbstest::writeFile(dir_ / "NET" / (std::to_string(k) + ".Msg"), "");
  }
  ageDirectory(dir_ / "NET");
  auto none = [](void*, const char*) { return true; };
  ASSERT_EQ(rt::dosListDirectory("NET", none, nullptr), 0);
  rt::HostFile file;
  for (int k : {1, 2, 1024, 2047, 2048, 2049, 2999, 3000}) {
    std::string name = "NET\\" + std::to_string(k) + ".msg";
    EXPECT_EQ(rt::dosOpen(name.c_str(), rt::OpenMode::createExclusive, file), 80) << name;
  }
  ASSERT_EQ(rt::dosOpen("NET\\3001.msg", rt::OpenMode::createExclusive, file), 0);
  EXPECT_EQ(rt::dosClose(file), 0);
  EXPECT_EQ(entries(dir_ / "NET").size(), static_cast<std::size_t>(names + 1));
}

// A listing that its visitor stopped, or one of more names than are
// remembered (65,536), tells nothing about the names it did not keep. (The
// names are in mixed case, so that neither the lower- nor the upper-case
// spelling, which a busy directory's look-up also tries, finds them.)
TEST_F(DosLayer, ExclusiveCreateAfterAStoppedListingReadsTheDirectory) {
  for (const char* n : {"aB1", "aB2", "aB3"}) bbstest::writeFile(dir_ / "NET" / n, "");
  ageDirectory(dir_ / "NET");
  std::string first;
  auto stop = [](void* context, const char* name) {
    *static_cast<std::string*>(context) = name;
    return false;
  };
  ASSERT_EQ(rt::dosListDirectory("NET", stop, &first), 0);
  rt::HostFile file;
  for (const char* n : {"NET\\Ab1", "NET\\Ab2", "NET\\Ab3"}) {
    EXPECT_EQ(rt::dosOpen(n, rt::OpenMode::createExclusive, file), 80) << n << " after " << first;
  }
}

#ifndef _WIN32
TEST_F(DosLayer, ExclusiveCreateAfterAListingOfTooManyNamesReadsTheDirectory) {
  constexpr int names = 65'537;
  fs::create_directory(dir_ / "NET");
  for (int k = 0; k < names; ++k) {
    std::string name = "NET/nX" + std::to_string(k);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  ageDirectory(dir_ / "NET");
  // A visitor that stops is not called again, though the names fill many
  // reads from the host.
  int calls = 0;
  auto stop = [](void* n, const char*) { return ++*static_cast<int*>(n), false; };
  ASSERT_EQ(rt::dosListDirectory("NET", stop, &calls), 0);
  EXPECT_EQ(calls, 1);
  auto none = [](void*, const char*) { return true; };
  ASSERT_EQ(rt::dosListDirectory("NET", none, nullptr), 0);
  // The name the listing met last is the one not remembered.
  std::string last;
  auto keepLast = [](void* context, const char* name) {
    *static_cast<std::string*>(context) = name;
    return true;
  };
  ASSERT_EQ(rt::dosListDirectory("NET", keepLast, &last), 0);
  ASSERT_EQ(last.substr(0, 2), "nX");
  std::string other = "NET\\Nx" + last.substr(2);
  rt::HostFile file;
  EXPECT_EQ(rt::dosOpen(other.c_str(), rt::OpenMode::createExclusive, file), 80) << other;
}
#endif

TEST_F(DosLayer, ExclusiveCreateInABusyDirectorySeesOtherProgramsSpellings) {
  // Changed just now: a name added within the same clock tick may leave the
  // directory's time as it was, so the listing alone cannot be trusted.
  bbstest::writeFile(dir_ / "NET" / "1.MSG", "");
  auto none = [](void*, const char*) { return true; };
  ASSERT_EQ(rt::dosListDirectory("NET", none, nullptr), 0);
  bbstest::writeFile(dir_ / "NET" / "2.msg", "lower");
  bbstest::writeFile(dir_ / "NET" / "3.MSG", "upper");
  rt::HostFile file;
  EXPECT_EQ(rt::dosOpen("NET\\2.MSG", rt::OpenMode::createExclusive, file), 80);
  EXPECT_EQ(rt::dosOpen("NET\\3.msg", rt::OpenMode::createExclusive, file), 80);
  EXPECT_EQ(entries(dir_ / "NET"), (std::vector<std::string>{"1.MSG", "2.msg", "3.MSG"}));
}

// The files that the programs read, one directory after another, on a tree
// written in small letters (and a few names in mixed case), looked up in
// capitals and in small letters: the same when the tree has settled (its
// listings trusted as they are) as just after it was made (a name missing
// from a listing also looked up in small letters and in capitals). Each
// directory is read at a miss; the names after it are found through what
// that read remembered.
TEST_F(DosLayer, LowerCaseTreeReadsTheSameSettledOrNot) {
  const char* files[] = {"varnik.sys",      "sysdat2.dat",        "Area.Z",
                         "mwork/mconf.dat", "mwork/farea.dat",    "mwork/users.sup",
                         "mwork/Zone.A",    "mwork/zaza.az",      "net/1.msg",
                         "net/a@z.msg",     "display/dirsall.bbs"};
  for (const char* f : files) bbstest::writeFile(dir_ / f, f);
  const auto spelled = [](std::string name, int (*to)(int)) {
    for (char& c : name) c = c == '/' ? '\\' : static_cast<char>(to(c));
    return name;
  };
  for (bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "just made");
    if (settled) ageDirectory(dir_.path);
    for (const char* f : files) {
      EXPECT_EQ(readAll(spelled(f, std::toupper)), f);
      EXPECT_EQ(readAll(spelled(f, std::tolower)), f);
      EXPECT_EQ(readAll(f), f);
    }
    // A miss right after a read of the same directory: the listing of that
    // read tells it.
    EXPECT_EQ(openCode("mwork\\FAREA.DAT"), 0);
    EXPECT_EQ(openCode("mwork\\NONE.DAT"), 2);
    EXPECT_EQ(openCode("SYSDAT2.DAT"), 0);
    EXPECT_EQ(openCode("NONE\\FAREA.DAT"), 3);
  }
}

// A settled listing also serves a create: a name it lacks in any case is
// created as the program spells it, a name it has is reused.
TEST_F(DosLayer, CreateInASettledDirectoryReusesEverySpelling) {
  for (const char* n : {"dirsall.bbs", "Zone.A", "aREA.z"}) {
    bbstest::writeFile(dir_ / "display" / n, "old");
  }
  ageDirectory(dir_ / "display");
  createWith("DISPLAY\\DIRSALL.BBS", "new");
  createWith("display\\zone.a", "new");
  createWith("DISPLAY\\Area.Z", "new");
  createWith("DISPLAY\\NEW.BBS", "new");
  EXPECT_EQ(entries(dir_ / "display"),
            (std::vector<std::string>{"NEW.BBS", "Zone.A", "aREA.z", "dirsall.bbs"}));
  for (const char* n : {"dirsall.bbs", "Zone.A", "aREA.z", "NEW.BBS"}) {
    EXPECT_EQ(bbstest::readFile(dir_ / "display" / n), "new") << n;
  }
}

TEST_F(DosLayer, TooManyOpenFilesIs4) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows sets no limit on open handles that a test could reach";
#else
  bbstest::writeFile(dir_ / "A.TXT", "");
  // A directory on the way that must be read to find the name's spelling:
  // the listing fails the same way, and stays 4 (not a hidden path, 3).
  bbstest::writeFile(dir_ / "Net" / "B.TXT", "");
  std::vector<int> held;
  int fd;
  while ((fd = open(dir_.path.c_str(), O_RDONLY)) >= 0) held.push_back(fd);
  std::uint16_t code = openCode("A.TXT");
  rt::HostFile file;
  std::uint16_t onTheWay = rt::dosOpen("net\\C.TXT", rt::OpenMode::createTruncate, file);
  for (int h : held) ::close(h);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(onTheWay, 4);
  EXPECT_EQ(openCode("net\\B.TXT"), 0);
  EXPECT_EQ(entries(dir_ / "Net"), std::vector<std::string>{"B.TXT"});
#endif
}

#ifndef _WIN32
// A disk that fills up in the middle of a write takes what fits: 0 and the
// count written, however few bytes that is (one here: a file filled up to
// the last byte of its last page); a write with nothing written is 101.
TEST(DosWrite, DiskFullAfterOneByteIsAShortWrite) {
  TempDir dir;
  bbstest::SmallFileSystem small(dir / "small", "size=4k");
  if (!small.mounted()) GTEST_SKIP() << small.why;
  fs::path full = small.at / "FULL.TXT";
  int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(1024, 'x');
  std::size_t size = 0;
  for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) {
    size += static_cast<std::size_t>(n);
  }
  ASSERT_GT(size, 0u);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size - 1)), 0);
  ::close(fd);

  rt::HostFile file;
  ASSERT_EQ(rt::dosOpen(full.string().c_str(), rt::OpenMode::readWrite, file), 0);
  std::uint32_t end = 0, written = 0;
  ASSERT_EQ(rt::dosSeekEnd(file, end), 0);
  EXPECT_EQ(rt::dosWrite(file, "ab", 2, written), 0);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(rt::dosWrite(file, "b", 1, written), 101);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(rt::dosClose(file), 0);
  EXPECT_EQ(bbstest::readFile(full), std::string(size - 1, 'x') + "a");
}
#endif

#ifdef _WIN32
TEST(DosErrors, HostErrorsMapOntoDosNumbers) {
  struct Case {
    DWORD win32;
    std::uint16_t dos;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},  {ERROR_PATH_NOT_FOUND, 3},      {ERROR_INVALID_DRIVE, 3},
      {ERROR_INVALID_NAME, 3},    {ERROR_TOO_MANY_OPEN_FILES, 4}, {ERROR_ACCESS_DENIED, 5},
      {ERROR_DISK_FULL, 5},       {ERROR_INVALID_HANDLE, 6},      {ERROR_OUTOFMEMORY, 8},
      {ERROR_WRITE_PROTECT, 150}, {ERROR_NOT_READY, 152},         {ERROR_CRC, 154},
      {ERROR_GEN_FAILURE, 162},   {ERROR_SHARING_VIOLATION, 32},  {ERROR_FILE_EXISTS, 80},
      {ERROR_ALREADY_EXISTS, 80}, {ERROR_BROKEN_PIPE, 160},       {1295, 101},  // disk quota
      {ERROR_NOT_SUPPORTED, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::dosErrorFromHost(static_cast<int>(c.win32)), c.dos) << "Win32 error " << c.win32;
  }
}
#else
TEST(DosErrors, HostErrorsMapOntoDosNumbers) {
  EXPECT_EQ(rt::dosErrorFromHost(ENOENT), 2);
  EXPECT_EQ(rt::dosErrorFromHost(ENOTDIR), 3);
  EXPECT_EQ(rt::dosErrorFromHost(EMFILE), 4);
  EXPECT_EQ(rt::dosErrorFromHost(EACCES), 5);
  EXPECT_EQ(rt::dosErrorFromHost(EDQUOT), 101);
  EXPECT_GE(rt::dosErrorFromHost(EIO), 150);
  EXPECT_GE(rt::dosErrorFromHost(EROFS), 150);
}
#endif

}  // namespace
