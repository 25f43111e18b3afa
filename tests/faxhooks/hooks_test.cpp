// Each fax hook called as its fax software calls it: mgetty-fax's new_fax
// with the hang-up code, the sender's id, the page count and the pages;
// HylaFAX's faxrcvd, which reads FaxDispatch; efax's fax script, which
// evaluates NOTIFY. Each notice is compared byte for byte (the date field
// aside), also for a sender's id that tries to reach a shell or to split
// the notice's lines.
#include <string>
#include <vector>

#include "faxhooks.h"

namespace {

using namespace faxhooks;

// A station id that would run commands if a shell read it, and would add
// lines (and end the log, with character 26) if it reached the log as is.
const std::string hostileId = "$(touch PWNED)`touch PWNED`\r\nX\x1a;x";
// What the notice shows of it: printable characters, cut at 40.
const std::string hostileShown = "$(touch PWNED)`touch PWNED`??X?;x";
// The same in a line of efax's session log, which has no line end inside.
const std::string hostileLogId = "$(touch PWNED)`touch PWNED`\r\x1b[2J;x";
const std::string hostileLogShown = "$(touch PWNED)`touch PWNED`??[2J;x";

TEST(Mgetty, NewFaxAsMgettyCallsIt) {
  FaxTree tree;
  bbstest::RunResult r = bbstest::runProgram(
      hook("new_fax").string(),
      {"0", "+49 89 3243328", "2", "/var/spool/fax/incoming/fn1225140S0-+49-89-3243328.01",
       "/var/spool/fax/incoming/fn1225140S0-+49-89-3243328.02"},
      tree.options({"DEVICE=ttyS0"}));
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.output + r.errors, "");
  ASSERT_EQ(tree.messages(), std::vector<std::string>{"1.MSG"});
  EXPECT_NOTICE(notice("FAX RECEIVED 12/25/26 14:02 FROM +49 89 3243328",
                       "Pages: 2  Line: ttyS0  File: "
                       "/var/spool/fax/incoming/fn1225140S0-+49-89-3243328.01",
                       "Session ended 14:02, 2 pages, no errors"),
                tree.message(1));
}

TEST(Mgetty, FailedReceptionWithoutSenderOrDevice) {
  FaxTree tree;
  bbstest::RunOptions options = tree.options();
  options.removeEnvironment = {"DEVICE"};
  bbstest::RunResult r = bbstest::runProgram(
      hook("new_fax").string(), {"50", "", "1", "/var/spool/fax/incoming/fn1225140S0.01"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_NOTICE(notice("FAX RECEIVED 12/25/26 14:02 FROM unknown",
                       "Pages: 1  Line: ?  File: /var/spool/fax/incoming/fn1225140S0.01",
                       "Session ended 14:02, 1 page, hang-up code 50"),
                tree.message(1));
}

TEST(Mgetty, TheSendersIdIsOnlyText) {
  FaxTree tree;
  bbstest::RunResult r = bbstest::runProgram(
      hook("new_fax").string(), {"0", hostileId, "1", "/var/spool/fax/incoming/fn1225140S0.01"},
      tree.options({"DEVICE=ttyS0"}));
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_NOTICE(notice("FAX RECEIVED 12/25/26 14:02 FROM " + hostileShown,
                       "Pages: 1  Line: ttyS0  File: /var/spool/fax/incoming/fn1225140S0.01",
                       "Session ended 14:02, 1 page, no errors"),
                tree.message(1));
  EXPECT_FALSE(fs::exists(tree.fax() / "PWNED"));
}

TEST(Mgetty, SettingsFromTheSettingsFileAlone) {
  // Fax software starts its hook with an environment of its own: the drive
  // mapping comes from the settings file.
  FaxTree tree;
  path settings = tree.root / "bbs-dos-tools.conf";
  writeFile(settings, "# the BBS\nDOS_DRIVE_C=" + tree.root.path.string() + "\n");
  chmod(settings.c_str(), 0644);
  bbstest::RunOptions options = tree.options({"BBS_DOS_TOOLS_CONF=" + settings.string()});
  options.extraEnvironment.erase(options.extraEnvironment.begin());  // DOS_DRIVE_C
  options.removeEnvironment = {"DOS_DRIVE_C", "DEVICE"};
  bbstest::RunResult r = bbstest::runProgram(hook("new_fax").string(),
                                             {"0", "+1 555 0100", "1", "/f/one.01"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.output + r.errors, "");
  EXPECT_NOTICE(
      notice("FAX RECEIVED 12/25/26 14:02 FROM +1 555 0100", "Pages: 1  Line: ?  File: /f/one.01",
             "Session ended 14:02, 1 page, no errors"),
      tree.message(1));
}

TEST(Mgetty, TwoModemsAtOnceGiveTwoWholeNotices) {
  FaxTree tree;
  std::string newFax = hook("new_fax").string();
  bbstest::RunResult r =
      bbstest::runProgram("/bin/sh",
                          {"-c",
                           "DEVICE=ttyS0 \"$0\" 0 '+1 555 0101' 1 /f/one.01 & "
                           "DEVICE=ttyS1 \"$0\" 0 '+1 555 0102' 3 /f/two.01 & wait",
                           newFax},
                          tree.options());
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  ASSERT_EQ(tree.messages(), (std::vector<std::string>{"1.MSG", "2.MSG"}));
  std::string one =
      notice("FAX RECEIVED 12/25/26 14:02 FROM +1 555 0101",
             "Pages: 1  Line: ttyS0  File: /f/one.01", "Session ended 14:02, 1 page, no errors");
  std::string two =
      notice("FAX RECEIVED 12/25/26 14:02 FROM +1 555 0102",
             "Pages: 3  Line: ttyS1  File: /f/two.01", "Session ended 14:02, 3 pages, no errors");
  // Either may have come first.
  std::string first = withoutDate(tree.message(1), one);
  if (first != one) std::swap(one, two);
  EXPECT_NOTICE(one, tree.message(1));
  EXPECT_NOTICE(two, tree.message(2));
}

// efax's fax script, as it answers: for a session log that does not end
// with "busy" (1), 4 or 5, it takes the pages and the remote id from the
// log with these very commands, and evaluates NOTIFY.
std::string efaxAnswer(const std::string& notify) {
  return "f=$0; DEV=ttyS0; export DEV\n"
         "NOTIFY='" +
         notify +
         "'\n"
         "FILES=`sed -n -e  '/wrote /s/^.* wrote \\(.*\\) as .*$/\\1/p' $f`\n"
         "FILES=`echo $FILES`\n"
         "REMID=`sed -n -e '/remote ID ->/s/^.*-> \\(.*\\)$/\\1/p' \\\n"
         "  -e tok -e b -e ':ok' -e q $f`\n"
         "case $REMID in '') REMID='?' ;; esac\n"
         "eval $NOTIFY\n";
}

std::string efaxLog(const std::string& remoteId, const std::string& result) {
  return "efax: 02:01 opened /dev/ttyS0\n"
         "efax: 02:05 remote ID -> " +
         remoteId +
         "\n"
         "efax: 02:20 wrote 1225140201.001 as 1728x1143 pixel 204x98 dpi 1-D page\n"
         "efax: 02:41 wrote 1225140201.002 as 1728x1143 pixel 204x98 dpi 1-D page\n"
         "efax: 02:45 done, returning " +
         result + "\n";
}

TEST(Efax, NotifyAsTheFaxScriptEvaluatesIt) {
  struct Case {
    std::string remoteId, result, line1, line3;
  };
  const Case cases[] = {
      {"+1 555 0100", "0 (success)", "FAX RECEIVED 12/25/26 14:02 FROM +1 555 0100",
       "Session ended 14:02, 2 pages, no errors"},
      {"", "2 (unrecoverable error)", "FAX RECEIVED 12/25/26 14:02 FROM unknown",
       "Session ended 14:02, 2 pages, efax returned 2 (unrecoverable error)"},
      {hostileLogId, "0 (success)", "FAX RECEIVED 12/25/26 14:02 FROM " + hostileLogShown,
       "Session ended 14:02, 2 pages, no errors"},
  };
  for (const Case& c : cases) {
    FaxTree tree;
    path log = tree.fax() / "ttyS0.4242";
    writeFile(log, efaxLog(c.remoteId, c.result));
    std::string notify = hook("efax-notify").string() + " \"$REMID\" \"$f\" $FILES";
    bbstest::RunResult r =
        bbstest::runProgram("/bin/sh", {"-c", efaxAnswer(notify), log.string()}, tree.options());
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.output + r.errors, "");
    ASSERT_EQ(tree.messages(), std::vector<std::string>{"1.MSG"}) << c.remoteId;
    EXPECT_NOTICE(notice(c.line1, "Pages: 2  Line: ttyS0  File: 1225140201.001", c.line3),
                  tree.message(1));
    EXPECT_FALSE(fs::exists(tree.fax() / "PWNED"));
  }
}

// faxrcvd reads etc/FaxDispatch in the spool directory with the fax's
// facts set and exported, as its parseFaxInfo sets them from faxinfo.
std::string faxrcvdReading() {
  return "FILE=recvq/fax00017.tif; DEVICE=ttyS0; COMMID=000000017; MSG=\"$1\"\n"
         "SENDER=\"$0\"; export SENDER; PAGES='3'; export PAGES\n"
         "SIGNALRATE='14400 bit/s'; export SIGNALRATE\n"
         "RECEIVED='2026:12:25 13:51:02'; export RECEIVED\n"
         "export FILE COMMID DEVICE MSG\n"
         ". etc/FaxDispatch\n";
}

// HylaFAX's spool directory with the hook as bin/bbs-faxrcvd and the
// package's FaxDispatch.
void layOutHylafaxHook(const path& spool) {
  fs::create_directories(spool / "bin");
  fs::create_directories(spool / "etc");
  fs::copy_file(hook("hylafax-faxrcvd"), spool / "bin" / "bbs-faxrcvd");
  fs::copy_file(hook("FaxDispatch"), spool / "etc" / "FaxDispatch");
}

TEST(Hylafax, FaxDispatchAsFaxrcvdReadsIt) {
  struct Case {
    std::string sender, message, line1, line3;
  };
  const Case cases[] = {
      {"+1 415 965 7824", "", "FAX RECEIVED 12/25/26 13:51 FROM +1 415 965 7824",
       "Session 000000017 ended 14:02, 3 pages, no errors"},
      {"", "RSPREC error/got DCN", "FAX RECEIVED 12/25/26 13:51 FROM unknown",
       "Session 000000017 ended 14:02, 3 pages, error: RSPREC error/got DCN"},
      {hostileId, "", "FAX RECEIVED 12/25/26 13:51 FROM " + hostileShown,
       "Session 000000017 ended 14:02, 3 pages, no errors"},
  };
  std::string bash = bbstest::findProgram("bash");
  if (bash.empty()) GTEST_SKIP() << "faxrcvd is a bash script; there is no bash";
  for (const Case& c : cases) {
    FaxTree tree;
    path spool = tree.root / "hylafax";
    layOutHylafaxHook(spool);
    bbstest::RunOptions options = tree.options();
    options.workingDirectory = spool;
    bbstest::RunResult r =
        bbstest::runProgram(bash, {"-c", faxrcvdReading(), c.sender, c.message}, options);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.output + r.errors, "");
    ASSERT_EQ(tree.messages(), std::vector<std::string>{"1.MSG"}) << c.sender;
    EXPECT_NOTICE(
        notice(c.line1, "Pages: 3  Speed: 14400 bit/s  Line: ttyS0  File: recvq/fax00017.tif",
               c.line3),
        tree.message(1));
    EXPECT_FALSE(fs::exists(spool / "PWNED"));
  }
}

// The installed HylaFAX's own faxrcvd (Debian package hylafax-server) on a
// received fax made with libtiff's tools, in a spool directory of the
// test's: the notice comes from what faxinfo reads, and faxrcvd's mail
// still goes out (here, to a file).
TEST(Hylafax, TheInstalledFaxrcvd) {
  const path installed = "/var/spool/hylafax/bin";
  const path cache = "/etc/hylafax/setup.cache";
  const path templates = "/etc/hylafax/templates";
  std::string ppm2tiff = bbstest::findProgram("ppm2tiff");
  std::string tiffset = bbstest::findProgram("tiffset");
  if (!fs::exists(installed / "faxrcvd") || !fs::exists(cache) || !fs::exists(templates) ||
      !fs::exists("/usr/sbin/faxinfo") || ppm2tiff.empty() || tiffset.empty()) {
    GTEST_SKIP() << "HylaFAX (Debian package hylafax-server, set up) is not installed";
  }
  FaxTree tree;
  path spool = tree.root / "hylafax";
  layOutHylafaxHook(spool);
  for (const auto& entry : fs::directory_iterator(installed)) {
    fs::create_symlink(entry.path(), spool / "bin" / entry.path().filename());
  }
  fs::create_symlink(templates, spool / "etc" / "templates");
  fs::create_directories(spool / "recvq");
  fs::create_directories(spool / "tmp");
  path mail = tree.root / "mail.txt";
  writeFile(tree.root / "sendmail", "#!/bin/sh\ncat >> " + mail.string() + "\n");
  chmod((tree.root / "sendmail").c_str(), 0755);
  std::string setup = readFile(cache);
  setup += "SENDMAIL='" + (tree.root / "sendmail").string() + "'\n";
  // The cache sets its own PATH; the fixed clock goes first again.
  setup += "PATH=" + tree.clock().string() + ":$PATH\n";
  writeFile(spool / "etc" / "setup.cache", setup);

  // One page of G3 fax, as HylaFAX stores it, with the sender's id and the
  // time of reception in its tags.
  std::string page = "P4\n1728 4\n" + std::string(216 * 4, '\0');
  writeFile(tree.root / "page.pbm", page);
  path tiff = spool / "recvq" / "fax00017.tif";
  ASSERT_EQ(bbstest::runProgram(ppm2tiff, {"-c", "g3", "-R", "204x98",
                                           (tree.root / "page.pbm").string(), tiff.string()})
                .exitCode,
            0);
  for (const std::vector<std::string>& tag :
       {std::vector<std::string>{"-s", "270", hostileId, tiff.string()},
        std::vector<std::string>{"-s", "306", "2026:12:25 13:51:02", tiff.string()}}) {
    ASSERT_EQ(bbstest::runProgram(tiffset, tag).exitCode, 0);
  }

  bbstest::RunOptions options = tree.options({"TMPDIR=" + (spool / "tmp").string()});
  options.workingDirectory = spool;
  bbstest::RunResult r =
      bbstest::runProgram((spool / "bin" / "faxrcvd").string(),
                          {"recvq/fax00017.tif", "ttyS0", "000000017", ""}, options);
  EXPECT_EQ(r.exitCode, 0) << r.output << r.errors;
  ASSERT_EQ(tree.messages(), std::vector<std::string>{"1.MSG"}) << r.output << r.errors;
  // faxinfo tells the id up to its line end (the CR shows as "?"), and a
  // signal rate of 0 for a TIFF that no modem wrote.
  EXPECT_NOTICE(notice("FAX RECEIVED 12/25/26 13:51 FROM $(touch PWNED)`touch PWNED`?",
                       "Pages: 1  Speed: 0 bit/s  Line: ttyS0  File: recvq/fax00017.tif",
                       "Session 000000017 ended 14:02, 1 page, no errors"),
                tree.message(1));
  EXPECT_FALSE(fs::exists(spool / "PWNED"));
  EXPECT_NE(readFile(mail).find("Subject:"), std::string::npos);
}

}  // namespace
