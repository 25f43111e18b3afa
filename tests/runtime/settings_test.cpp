// The settings file: its lines as read, the warnings for bad ones, the
// environment over the file, and files that are not read because others
// than their owner could change them.
#include <map>
#include <string>
#include <vector>

#include "bbstest.h"
#include "rt/diagnostic.h"
#include "rt/dosfile.h"
#include "rt/settings.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

namespace fs = std::filesystem;
using bbstest::TempDir;

// Every test starts with no DOS_* setting in the environment and leaves the
// process reading no settings file, as the other tests expect.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : rt::settingNames()) bbstest::unsetEnvironment(name);
    oldName_ = std::string(rt::programName());
    rt::setProgramName("test");
  }
  void TearDown() override {
    for (const char* name : rt::settingNames()) bbstest::unsetEnvironment(name);
    bbstest::setEnvironment(rt::settingsFileVariable, "");
    rt::forgetSettings();
    rt::setProgramName(oldName_);
  }

  fs::path conf() const { return dir_ / "bbs.conf"; }

  // Writes the settings file (mode 0644), names it, loads it and returns
  // the warnings.
  std::string load(const std::string& text) {
    bbstest::writeFile(conf(), text);
    fs::permissions(conf(), fs::perms(0644));
    return loadNamed(conf().string());
  }

  std::string loadNamed(const std::string& path) {
    bbstest::setEnvironment(rt::settingsFileVariable, path);
    rt::forgetSettings();
    testing::internal::CaptureStderr();
    rt::loadSettings();
    return testing::internal::GetCapturedStderr();
  }

  // The file's settings as name=value@line.
  static std::vector<std::string> inForce() {
    std::vector<std::string> all;
    for (const char* name : rt::settingNames()) {
      const char* value = rt::settingValue(name);
      if (value == nullptr) continue;
      all.push_back(std::string(name) + "=" + value + "@" +
                    std::to_string(rt::settingOrigin(name).line));
    }
    return all;
  }

  TempDir dir_;
  std::string oldName_;
};

TEST_F(Settings, LinesAsRead) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> settings;
  };
  const std::vector<Case> cases = {
      {"OneLine", "DOS_DRIVE_C=/srv/bbs\n", {"DOS_DRIVE_C=/srv/bbs@1"}},
      {"NoLastLineEnd", "DOS_DRIVE_C=/srv/bbs", {"DOS_DRIVE_C=/srv/bbs@1"}},
      {"CommentsAndBlanks",
       "# drives\n\n   \n\t# indented comment\nDOS_NAME_CASE=lower\n",
       {"DOS_NAME_CASE=lower@5"}},
      {"CrLfLines",
       "DOS_DRIVE_C=/a\r\nDOS_LINE_ENDS=any\r\n",
       {"DOS_DRIVE_C=/a@1", "DOS_LINE_ENDS=any@2"}},
      {"BlanksAroundNameAndValue", "  DOS_DRIVE_D =  /srv/d  \t\n", {"DOS_DRIVE_D=/srv/d@1"}},
      {"QuotedValues",
       "DOS_DRIVE_C=\"/srv/my bbs\"\nDOS_DRIVE_D='/srv/d'\nDOS_DRIVE_E=\"/e'\n",
       {"DOS_DRIVE_C=/srv/my bbs@1", "DOS_DRIVE_D=/srv/d@2", "DOS_DRIVE_E=\"/e'@3"}},
      // Only whole lines are comments: a "#" in a value is part of it.
      {"HashInValue", "DOS_DRIVE_C=/srv/bbs#1\n", {"DOS_DRIVE_C=/srv/bbs#1@1"}},
      {"EqualsInValue", "PELLUCID_OWN_ADDRESS=2:250/1=x\n", {"PELLUCID_OWN_ADDRESS=2:250/1=x@1"}},
      // An empty value counts as not set, also over an earlier line.
      {"EmptyValue", "DOS_DRIVE_C=\nDOS_DRIVE_D=/d\n", {"DOS_DRIVE_D=/d@2"}},
      {"EmptyQuotes", "DOS_DRIVE_C=\"\"\nDOS_DRIVE_D=''\n", {}},
      {"OneCharacterQuoted", "DOS_DRIVE_C=\"/\"\n", {"DOS_DRIVE_C=/@1"}},
      {"EveryName",
       "DOS_DRIVE_A=/a\nDOS_DRIVE_Z=/z\nDOS_NAME_CASE=upper\nDOS_LINE_ENDS=dos\n"
       "PELLUCID_OWN_ADDRESS=2:250/1\n",
       {"DOS_DRIVE_A=/a@1", "DOS_DRIVE_Z=/z@2", "DOS_NAME_CASE=upper@3", "DOS_LINE_ENDS=dos@4",
        "PELLUCID_OWN_ADDRESS=2:250/1@5"}},
      {"Empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.text), "");
    EXPECT_EQ(inForce(), c.settings);
    EXPECT_EQ(rt::settingsFile().state, rt::SettingsFileState::read);
    EXPECT_EQ(rt::settingsFile().problems, 0);
  }
}

// Each bad line: one warning naming the file and the line; the good lines
// around it still count.
TEST_F(Settings, BadLinesWarnOnce) {
  struct Case {
    const char* name;
    std::string line;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"NoEquals", "DOS_DRIVE_C /srv/bbs", "not NAME=VALUE; line ignored"},
      {"Unknown", "DOS_DRIVE_CC=/srv", "unknown setting DOS_DRIVE_CC; line ignored"},
      {"LowerCaseName", "dos_drive_c=/srv", "unknown setting dos_drive_c; line ignored"},
      {"NoName", " = /srv", "no name before \"=\"; line ignored"},
      {"ExportedShellLine", "export DOS_DRIVE_C=/srv",
       "unknown setting export DOS_DRIVE_C; line ignored"},
      {"TheFileVariable", "BBS_DOS_TOOLS_CONF=/other.conf",
       "BBS_DOS_TOOLS_CONF is read from the environment only; line ignored"},
      {"ZeroByte", std::string("DOS_DRIVE_C=/srv\0/x", 19), "holds a zero byte; line ignored"},
      {"LongUnknownName", std::string(100, 'N') + "=1",
       "unknown setting " + std::string(64, 'N') + "; line ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors = load("# settings\nDOS_DRIVE_D=/d\n" + c.line + "\nDOS_DRIVE_E=/e\n");
    EXPECT_EQ(errors, "test: warning: " + conf().string() + ":3: " + c.warning + "\n");
    EXPECT_EQ(inForce(), (std::vector<std::string>{"DOS_DRIVE_D=/d@2", "DOS_DRIVE_E=/e@4"}));
    EXPECT_EQ(rt::settingsFile().settings, 2);
    EXPECT_EQ(rt::settingsFile().problems, 1);
  }
}

// A name set twice: the later line counts, with a warning naming both.
TEST_F(Settings, RepeatedNameTheLaterCounts) {
  std::string errors = load("DOS_DRIVE_C=/first\nDOS_DRIVE_C=/second\n");
  EXPECT_EQ(errors, "test: warning: " + conf().string() +
                        ":2: DOS_DRIVE_C is set again (first on line 1); this line counts\n");
  EXPECT_EQ(inForce(), std::vector<std::string>{"DOS_DRIVE_C=/second@2"});
}

// The environment wins over the file; an empty variable counts as not set.
TEST_F(Settings, EnvironmentOverFile) {
  EXPECT_EQ(load("DOS_DRIVE_C=/file\nDOS_NAME_CASE=lower\n"), "");
  bbstest::setEnvironment("DOS_DRIVE_C", "/environment");
  bbstest::setEnvironment("DOS_DRIVE_D", "/only-environment");
  EXPECT_STREQ(rt::settingValue("DOS_DRIVE_C"), "/environment");
  rt::SettingOrigin c = rt::settingOrigin("DOS_DRIVE_C");
  EXPECT_EQ(c.source, rt::SettingSource::environment);
  EXPECT_EQ(c.line, 1);  // the line it overrides
  rt::SettingOrigin d = rt::settingOrigin("DOS_DRIVE_D");
  EXPECT_EQ(d.source, rt::SettingSource::environment);
  EXPECT_EQ(d.line, 0);
  rt::SettingOrigin nameCase = rt::settingOrigin("DOS_NAME_CASE");
  EXPECT_EQ(nameCase.source, rt::SettingSource::file);
  EXPECT_EQ(nameCase.line, 2);
  EXPECT_EQ(rt::settingOrigin("DOS_DRIVE_E").source, rt::SettingSource::unset);
  EXPECT_EQ(rt::settingValue("DOS_DRIVE_E"), nullptr);
  bbstest::setEnvironment("DOS_DRIVE_E", "/");  // one character is a value
  EXPECT_STREQ(rt::settingValue("DOS_DRIVE_E"), "/");
#ifndef _WIN32  // an empty value removes a Windows variable
  bbstest::setEnvironment("DOS_DRIVE_C", "");
  EXPECT_STREQ(rt::settingValue("DOS_DRIVE_C"), "/file");
  EXPECT_EQ(rt::settingOrigin("DOS_DRIVE_C").source, rt::SettingSource::file);
#endif
  char place[rt::settingPlaceSize];
  EXPECT_EQ(rt::settingPlace("DOS_NAME_CASE", place), conf().string() + ":2: ");
  EXPECT_EQ(rt::settingPlace("DOS_DRIVE_D", place), "");
}

// The file is read on first use, whichever lookup comes first; an empty
// value in the file is no origin, and a name that is no setting has no line.
TEST_F(Settings, LoadedOnFirstUse) {
  bbstest::writeFile(conf(), "DOS_DRIVE_C=/srv/bbs\nDOS_DRIVE_D=\n");
  fs::permissions(conf(), fs::perms(0644));
  bbstest::setEnvironment(rt::settingsFileVariable, conf().string());
  rt::forgetSettings();
  EXPECT_STREQ(rt::settingValue("DOS_DRIVE_C"), "/srv/bbs");
  rt::forgetSettings();
  EXPECT_EQ(rt::settingOrigin("DOS_DRIVE_C").source, rt::SettingSource::file);
  EXPECT_EQ(rt::settingOrigin("DOS_DRIVE_D").source, rt::SettingSource::unset);
  rt::forgetSettings();
  EXPECT_EQ(rt::settingsFile().settings, 2);
  bbstest::setEnvironment("BBS_NOT_A_SETTING", "x");
  rt::SettingOrigin other = rt::settingOrigin("BBS_NOT_A_SETTING");
  bbstest::unsetEnvironment("BBS_NOT_A_SETTING");
  EXPECT_EQ(other.source, rt::SettingSource::environment);
  EXPECT_EQ(other.line, 0);
}

// A word setting from the file that is no accepted word: the warning says
// where it stands.
TEST_F(Settings, BadWordNamesItsLine) {
  EXPECT_EQ(load("\nDOS_NAME_CASE=mixed\n"), "");
  testing::internal::CaptureStderr();
  rt::checkSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "test: warning: " + conf().string() +
                ":2: DOS_NAME_CASE=mixed is not one of asis, lower, upper; using asis\n");
  // Every accepted word, in any case, is taken without a warning.
  for (const char* word : {"ASIS", "Lower", "upper"}) {
    EXPECT_EQ(load(std::string("DOS_NAME_CASE=") + word + "\n"), "");
    testing::internal::CaptureStderr();
    rt::checkSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << word;
  }
  bbstest::setEnvironment("DOS_NAME_CASE", "Mixed");
  testing::internal::CaptureStderr();
  rt::checkSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "test: warning: DOS_NAME_CASE=Mixed is not one of asis, lower, upper; using asis\n");
}

// A drive mapped in the file is where the DOS layer finds the files.
TEST_F(Settings, DriveFromTheFile) {
  bbstest::writeFile(dir_ / "bbs" / "MWORK" / "FAREA.DAT", "x");
  EXPECT_EQ(load("DOS_DRIVE_Q=" + (dir_ / "bbs").string() + "\n"), "");
  char path[4096];
  ASSERT_EQ(rt::dosHostPath("Q:\\MWORK\\FAREA.DAT", path, sizeof path), 0);
  EXPECT_EQ(fs::path(path), dir_ / "bbs" / "MWORK" / "FAREA.DAT");
}

TEST_F(Settings, MissingFiles) {
  // Named by BBS_DOS_TOOLS_CONF: one warning.
  std::string missing = (dir_ / "none.conf").string();
  EXPECT_EQ(loadNamed(missing), "test: warning: " + missing + ": settings file not found\n");
  EXPECT_EQ(rt::settingsFile().state, rt::SettingsFileState::missing);
  EXPECT_TRUE(rt::settingsFile().named);
  // Empty: no file at all.
  EXPECT_EQ(loadNamed(""), "");
  EXPECT_EQ(rt::settingsFile().state, rt::SettingsFileState::none);
  EXPECT_STREQ(rt::settingsFile().path, "");
  // The default: no warning when it is not there.
  bbstest::unsetEnvironment(rt::settingsFileVariable);
  const char* fallback = rt::settingsDefaultPath();
#ifdef _WIN32
  EXPECT_EQ(fallback, nullptr);
#else
  ASSERT_STREQ(fallback, "/etc/bbs-dos-tools.conf");
  if (fs::exists(fallback)) GTEST_SKIP() << fallback << " exists on this machine";
  rt::forgetSettings();
  testing::internal::CaptureStderr();
  rt::loadSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(rt::settingsFile().state, rt::SettingsFileState::missing);
  EXPECT_FALSE(rt::settingsFile().named);
#endif
}

// The example that the package installs: comments only as shipped, and each
// commented setting a good line once its "#" is taken away.
TEST_F(Settings, ExampleFile) {
  std::string example =
      bbstest::readFile(fs::path(PROJECT_SOURCE_DIR) / "examples" / "bbs-dos-tools.conf");
  EXPECT_EQ(load(example), "");
  EXPECT_EQ(rt::settingsFile().settings, 0);
  std::string uncommented;
  int lines = 0;
  for (std::size_t at = 0; at < example.size();) {
    std::size_t end = example.find('\n', at);
    std::string line = example.substr(at, end - at);
    if (line.size() > 1 && line[0] == '#' && line[1] >= 'A' && line[1] <= 'Z') {
      line.erase(0, 1);
      ++lines;
    }
    uncommented += line + "\n";
    at = end == std::string::npos ? example.size() : end + 1;
  }
  EXPECT_EQ(load(uncommented), "");
  EXPECT_GE(lines, 5);
  EXPECT_EQ(rt::settingsFile().settings, lines);
  for (const char* name :
       {"DOS_DRIVE_C", "DOS_NAME_CASE", "DOS_LINE_ENDS", "PELLUCID_OWN_ADDRESS"}) {
    EXPECT_NE(rt::settingValue(name), nullptr) << name;
  }
}

// The whole file fits the buffer, or none of it is read: a cut line could
// map a drive to a shorter path.
TEST_F(Settings, LargestFile) {
  std::string line = "DOS_DRIVE_C=/srv/bbs\n";
  std::string full = line + "#" + std::string(rt::settingsFileMax - line.size() - 2, 'x') + "\n";
  ASSERT_EQ(full.size(), rt::settingsFileMax);
  EXPECT_EQ(load(full), "");
  EXPECT_EQ(inForce(), std::vector<std::string>{"DOS_DRIVE_C=/srv/bbs@1"});
  // A last value with no line end is cut by the zero after the buffer.
  std::string open = full.substr(0, full.size() - 15) + "\nDOS_DRIVE_D=/d";
  ASSERT_EQ(open.size(), rt::settingsFileMax);
  EXPECT_EQ(load(open), "");
  EXPECT_EQ(inForce(), (std::vector<std::string>{"DOS_DRIVE_C=/srv/bbs@1", "DOS_DRIVE_D=/d@3"}));
  EXPECT_EQ(load(full + "#"), "test: warning: " + conf().string() +
                                  ": settings file not read: larger than " +
                                  std::to_string(rt::settingsFileMax) + " bytes\n");
  EXPECT_EQ(rt::settingsFile().state, rt::SettingsFileState::refused);
  EXPECT_EQ(inForce(), std::vector<std::string>{});
}

#ifndef _WIN32
// A file that others than its owner could change is not read: whoever could
// write it could send every program's drives elsewhere.
TEST_F(Settings, FilesOthersCouldChange) {
  fs::path sub = dir_ / "conf.d";
  fs::path file = sub / "bbs.conf";
  struct Case {
    const char* name;
    unsigned fileMode;
    unsigned directoryMode;
    std::string why;  // empty: read
  };
  const std::vector<Case> cases = {
      {"OwnerOnly", 0600, 0700, ""},
      {"ReadableByAll", 0644, 0755, ""},
      {"ReadOnly", 0444, 0755, ""},
      {"GroupWritable", 0664, 0755, "writable by others than its owner (mode 0664); chmod go-w it"},
      {"WorldWritable", 0646, 0755, "writable by others than its owner (mode 0646); chmod go-w it"},
      {"DirectoryGroupWritable", 0644, 0775,
       "the directory " + sub.string() + " is writable by others than its owner (mode 0775)"},
      {"DirectoryWorldWritable", 0644, 0777,
       "the directory " + sub.string() + " is writable by others than its owner (mode 0777)"},
      // Like /tmp: others may add files, but not replace this one.
      {"StickyDirectory", 0644, 01777, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(sub);
    bbstest::writeFile(file, "DOS_DRIVE_C=/srv/bbs\n");
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(sub.c_str(), c.directoryMode), 0);
    std::string errors = loadNamed(file.string());
    ASSERT_EQ(chmod(sub.c_str(), 0700), 0);
    if (c.why.empty()) {
      EXPECT_EQ(errors, "");
      EXPECT_EQ(inForce(), std::vector<std::string>{"DOS_DRIVE_C=/srv/bbs@1"});
    } else {
      EXPECT_EQ(errors,
                "test: warning: " + file.string() + ": settings file not read: " + c.why + "\n");
      EXPECT_EQ(inForce(), std::vector<std::string>{});
      EXPECT_STREQ(rt::settingsFile().why, c.why.c_str());
    }
  }
}

// Every directory on the way counts, and so does the way of a link: a
// directory higher up that others may write lets them rename the one below,
// and a link's target is only as safe as the directories on its way.
TEST_F(Settings, TheWholeWayCounts) {
  fs::path open = dir_ / "open";
  fs::path safe = dir_ / "safe";
  fs::create_directories(open / "inner");
  fs::create_directories(safe);
  bbstest::writeFile(open / "inner" / "bbs.conf", "DOS_DRIVE_C=/srv/bbs\n");
  bbstest::writeFile(safe / "bbs.conf", "DOS_DRIVE_C=/srv/bbs\n");
  ASSERT_EQ(chmod((open / "inner" / "bbs.conf").c_str(), 0644), 0);
  ASSERT_EQ(chmod((safe / "bbs.conf").c_str(), 0644), 0);
  ASSERT_EQ(chmod((open / "inner").c_str(), 0755), 0);
  ASSERT_EQ(chmod(safe.c_str(), 0755), 0);
  fs::create_symlink(open / "inner" / "bbs.conf", safe / "to-open.conf");
  fs::create_symlink(safe / "bbs.conf", open / "inner" / "to-safe.conf");
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  std::string why =
      "the directory " + open.string() + " is writable by others than its owner (mode 0777)";
  for (const fs::path& path :
       {open / "inner" / "bbs.conf", safe / "to-open.conf", open / "inner" / "to-safe.conf"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(loadNamed(path.string()),
              "test: warning: " + path.string() + ": settings file not read: " + why + "\n");
    EXPECT_EQ(inForce(), std::vector<std::string>{});
  }
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  for (const fs::path& path : {open / "inner" / "bbs.conf", safe / "to-open.conf",
                               open / "inner" / "to-safe.conf", safe / "bbs.conf"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(loadNamed(path.string()), "");
    EXPECT_EQ(inForce(), std::vector<std::string>{"DOS_DRIVE_C=/srv/bbs@1"});
  }
}

// A directory on the way that belongs to someone else: its owner could
// replace the file. One of the file's owner, or root's, is safe.
TEST_F(Settings, DirectoryOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files away needs root";
  constexpr uid_t other = 54321;
  fs::path sub = dir_ / "theirs";
  fs::path file = sub / "bbs.conf";
  fs::create_directories(sub);
  bbstest::writeFile(file, "DOS_DRIVE_C=/srv/bbs\n");
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  ASSERT_EQ(chmod(sub.c_str(), 0755), 0);
  ASSERT_EQ(chown(sub.c_str(), other, static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(loadNamed(file.string()), "test: warning: " + file.string() +
                                          ": settings file not read: the directory " +
                                          sub.string() + " belongs to another user (uid 54321)\n");
  EXPECT_EQ(inForce(), std::vector<std::string>{});
  // The same user's file in the same user's directory.
  ASSERT_EQ(chown(file.c_str(), other, static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(loadNamed(file.string()), "");
  EXPECT_EQ(inForce(), std::vector<std::string>{"DOS_DRIVE_C=/srv/bbs@1"});
  ASSERT_EQ(chown(sub.c_str(), 0, static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(loadNamed(file.string()), "");  // root's directory
  ASSERT_EQ(chown(file.c_str(), 0, static_cast<gid_t>(-1)), 0);
}

// A link in the current directory, named without a directory: the current
// directory is where it could be replaced.
TEST_F(Settings, LinkNamedInTheCurrentDirectory) {
  fs::path open = dir_ / "open";
  fs::path safe = dir_ / "safe";
  fs::create_directories(open);
  fs::create_directories(safe);
  bbstest::writeFile(safe / "bbs.conf", "DOS_DRIVE_C=/srv/bbs\n");
  ASSERT_EQ(chmod((safe / "bbs.conf").c_str(), 0644), 0);
  ASSERT_EQ(chmod(safe.c_str(), 0755), 0);
  fs::create_symlink(safe / "bbs.conf", open / "link.conf");
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  fs::path saved = fs::current_path();
  fs::current_path(open);
  std::string errors = loadNamed("link.conf");
  fs::current_path(saved);
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  EXPECT_EQ(errors,
            "test: warning: link.conf: settings file not read: the directory . is "
            "writable by others than its owner (mode 0777)\n");
  EXPECT_EQ(inForce(), std::vector<std::string>{});
}

// A name that cannot be opened for another reason than a missing file.
TEST_F(Settings, NameThroughAFileOrTooLong) {
  std::string longName = "/" + std::string(5000, 'n');
  std::string cut = longName.substr(0, 4095);
  EXPECT_EQ(loadNamed(longName), "test: warning: " + cut + ": settings file not read: " +
                                     std::strerror(ENAMETOOLONG) + "\n");
  bbstest::writeFile(dir_ / "plain", "x");
  std::string name = (dir_ / "plain" / "bbs.conf").string();
  EXPECT_EQ(loadNamed(name), "test: warning: " + name +
                                 ": settings file not read: " + std::strerror(ENOTDIR) + "\n");
  EXPECT_EQ(rt::settingsFile().state, rt::SettingsFileState::refused);
}

// A FIFO in the file's place is refused at once, not waited on.
TEST_F(Settings, NotARegularFile) {
  fs::path fifo = dir_ / "fifo.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(loadNamed(fifo.string()),
            "test: warning: " + fifo.string() + ": settings file not read: not a regular file\n");
  EXPECT_EQ(loadNamed(dir_.path.string()), "test: warning: " + dir_.path.string() +
                                               ": settings file not read: not a regular file\n");
}
#endif

}  // namespace
