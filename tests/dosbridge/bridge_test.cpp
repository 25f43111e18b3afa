// The bridge serves the requests in its spool directory with --once, as
// the BBS's user: each node gets its own answer with quorvel's exit code,
// requests it may not run are refused and told in the log, a request taken
// before the bridge stopped is served first, and nothing but the answers is
// left in the spool.
#include <string>
#include <vector>

#include "bridgetest.h"

namespace {

using namespace bridgetest;

TEST(Bridge, RunsTheListedControlFileAndAnswersWithItsExitCode) {
  SampleBbs bbs;
  bbs.request("NODE1.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  Served served = serveOnce(bbs);
  EXPECT_EQ(served.exitCode, 0) << served.log;
  // The log is compared whole, so any further line the bridge wrote would fail the test too.
  EXPECT_EQ(served.log, "dosbridge: NODE1: C:\\BBS\\QUORVEL.CTL: exit code 0\n");
  // The answer alone is left: the request file must be gone, under its first name and under the
  // one it has while it is served.
  EXPECT_EQ(bbstest::entries(bbs.spool()), std::vector<std::string>{"NODE1.COM"});
  EXPECT_EQ(bbs.answer("NODE1.COM"), 0);
  // The emulator reads the answer, also when it runs as the same user only.
  fs::perms mode = fs::status(bbs.spool() / "NODE1.COM").permissions();
  EXPECT_NE(mode & fs::perms::owner_read, fs::perms::none);
  // One mask for both bits: the check fails if either of them is set.
  EXPECT_EQ(mode & (fs::perms::owner_exec | fs::perms::sticky_bit), fs::perms::none);
  EXPECT_BYTES(directDisplayFile(), readFile(bbs.display()));
}

TEST(Bridge, EachNodeGetsItsOwnAnswerOneAfterAnother) {
  SampleBbs bbs;
  // Node 2's control file names a drop directory without VARNIK.SYS (exit
  // code 9); node 3's is the sample's, asked for in small letters and with
  // "/"; node 4's names a control file that is not there (run-time error 2).
  writeFile(bbs.bbs() / "NODE2.CTL", "C:\\BBS\\NODE2\\\r\n\r\n\r\n\r\n");
  fs::create_directories(bbs.bbs() / "NODE2");
  // With SYSDAT2.DAT in place, VARNIK.SYS is the file that node 2's directory lacks, which is what
  // exit code 9 stands for here.
  fs::copy_file(bbs.bbs() / "SYSDAT2.DAT", bbs.bbs() / "NODE2" / "SYSDAT2.DAT");
  giveToNobody(bbs.bbs());
  bbs.request("NODE2.REQ", "C:\\BBS\\NODE2.CTL\r\n");
  bbs.request("NODE3.REQ", "c:/bbs/quorvel.ctl\r\n");
  bbs.request("NODE4.REQ", "C:\\BBS\\NODE4.CTL\r\n");
  // NODE4.CTL is listed although no such file exists. Unlisted, it would be refused with 5;
  // listed, it reaches quorvel, whose own error 2 becomes the answer.
  Served served =
      serveOnce(bbs, {"C:\\BBS\\QUORVEL.CTL", "C:\\BBS\\NODE2.CTL", "C:\\BBS\\NODE4.CTL"});
  EXPECT_EQ(served.exitCode, 0) << served.log;
  EXPECT_EQ(bbs.answer("NODE2.COM"), 9);
  EXPECT_EQ(bbs.answer("NODE3.COM"), 0);
  EXPECT_EQ(bbs.answer("NODE4.COM"), 2);
  // One run with --once serves all three requests; a node whose quorvel fails does not keep the
  // next from its turn.
  EXPECT_EQ(bbstest::entries(bbs.spool()),
            (std::vector<std::string>{"NODE2.COM", "NODE3.COM", "NODE4.COM"}));
  // quorvel is run with the listed name, not the request's spelling.
  EXPECT_NE(served.log.find("dosbridge: NODE3: C:\\BBS\\QUORVEL.CTL: exit code 0\n"),
            std::string::npos)
      << served.log;
  EXPECT_BYTES(directDisplayFile(), readFile(bbs.display()));
}

TEST(Bridge, OldestRequestFirst) {
  SampleBbs bbs;
  bbs.request("NODEB.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  bbs.request("NODEA.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  bbs.request("NODEC.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  // Read once, so that NODEA and NODEC below get exactly the same time.
  auto at = fs::file_time_type::clock::now();
  fs::last_write_time(bbs.spool() / "NODEB.REQ", at - std::chrono::seconds(30));
  fs::last_write_time(bbs.spool() / "NODEA.REQ", at - std::chrono::seconds(20));
  // NODEB is the oldest and goes first, against the order of the names. For the equal times of
  // NODEA and NODEC the expected log has A before C.
  fs::last_write_time(bbs.spool() / "NODEC.REQ", at - std::chrono::seconds(20));
  Served served = serveOnce(bbs);
  EXPECT_EQ(served.log,
            "dosbridge: NODEB: C:\\BBS\\QUORVEL.CTL: exit code 0\n"
            "dosbridge: NODEA: C:\\BBS\\QUORVEL.CTL: exit code 0\n"
            "dosbridge: NODEC: C:\\BBS\\QUORVEL.CTL: exit code 0\n");
}

TEST(Bridge, RefusesWhatItMayNotRunAndSaysWhy) {
  // Each request is refused with exit code 5 and a line in the log; quorvel
  // never runs (no display file); the request goes and the answer stays.
  struct Case {
    // The bytes of the request file, and below them the end of the log line, after "refused: ".
    const char* contents;
    const char* log;
  };
  // The second name would lead to the listed file if ".." were resolved, and is refused all the
  // same, although case and slashes may differ from the list. In the last one an escape character
  // follows a listed name: the request then counts as naming nothing, and the expected log line
  // does not repeat its bytes.
  const Case cases[] = {
      {"C:\\BBS\\OTHER.CTL\r\n", "C:\\BBS\\OTHER.CTL is not one of the control files it may run"},
      {"C:\\BBS\\..\\BBS\\QUORVEL.CTL\r\n",
       "C:\\BBS\\..\\BBS\\QUORVEL.CTL is not one of the control files it may run"},
      {"/etc/passwd\r\n", "/etc/passwd is not one of the control files it may run"},
      {"ECHO is off.\r\n", "ECHO is off. is not one of the control files it may run"},
      {"\r\n", "the request names no control file"},
      {"C:\\BBS\\QUORVEL.CTL\x1B[2J\r\n", "the request names no control file"},
  };
  for (const Case& c : cases) {
    // A new BBS for each case, so that an answer or a display file can come from this request
    // alone.
    SampleBbs bbs;
    bbs.request("NODE1.REQ", c.contents);
    Served served = serveOnce(bbs);
    // A refusal is the node's answer, not a failure of the bridge, which still ends with 0.
    EXPECT_EQ(served.exitCode, 0);
    EXPECT_EQ(served.log, std::string("dosbridge: NODE1: refused: ") + c.log + "\n");
    EXPECT_EQ(bbstest::entries(bbs.spool()), std::vector<std::string>{"NODE1.COM"});
    EXPECT_EQ(bbs.answer("NODE1.COM"), 5) << c.contents;
    EXPECT_FALSE(fs::exists(bbs.display())) << c.contents;
  }
}

TEST(Bridge, ARequestOf512BytesIsRead) {
  SampleBbs bbs;
  std::string first = "C:\\BBS\\QUORVEL.CTL\r\n";
  // The name and its line end take 20 bytes, and 492 line feeds fill the request up to exactly
  // 512. The lines after the first do not disturb it; the next test has the first length that is
  // refused, 513.
  bbs.request("NODE1.REQ", first + std::string(512 - first.size(), '\n'));
  Served served = serveOnce(bbs);
  EXPECT_EQ(served.log, "dosbridge: NODE1: C:\\BBS\\QUORVEL.CTL: exit code 0\n");
  EXPECT_EQ(bbs.answer("NODE1.COM"), 0);
}

TEST(Bridge, RefusesRequestsThatAreNoPlainSmallFiles) {
  SampleBbs bbs;
  bbs.request("NODE1.REQ", std::string(513, 'C'));
  // The link leads to a control file that exists and is listed, so it is the link itself that gets
  // the request refused.
  fs::create_symlink(bbs.bbs() / "QUORVEL.CTL", bbs.spool() / "NODE2.REQ");
  // Nothing ever writes to this FIFO: a bridge that opened it for reading in the ordinary,
  // blocking way would hang here and the test would not end.
  mkfifo((bbs.spool() / "NODE3.REQ").c_str(), 0644);
  fs::create_directory(bbs.spool() / "NODE4.REQ");
  giveToNobody(bbs.spool());
  // A good request among the bad ones shows that the bridge goes on after a refusal.
  bbs.request("NODE5.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  Served served = serveOnce(bbs);
  EXPECT_EQ(served.exitCode, 0);
  // Each line is looked for by itself, because the requests are made in quick succession and the
  // test does not fix their order.
  for (const char* line : {"dosbridge: NODE1: refused: the request is longer than 512 bytes\n",
                           "dosbridge: NODE2: refused: the request is not a readable file\n",
                           "dosbridge: NODE3: refused: the request is not a plain file\n",
                           "dosbridge: NODE4.REQ: a directory, not a request; left alone\n",
                           "dosbridge: NODE5: C:\\BBS\\QUORVEL.CTL: exit code 0\n"}) {
    EXPECT_NE(served.log.find(line), std::string::npos) << line << served.log;
  }
  for (const char* node : {"NODE1.COM", "NODE2.COM", "NODE3.COM"}) {
    EXPECT_EQ(bbs.answer(node), 5) << node;
  }
  EXPECT_EQ(bbs.answer("NODE5.COM"), 0);
  // The directory NODE4.REQ is still there and has no NODE4.COM: unlike the other three it is not
  // answered, just told in the log.
  EXPECT_EQ(
      bbstest::entries(bbs.spool()),
      (std::vector<std::string>{"NODE1.COM", "NODE2.COM", "NODE3.COM", "NODE4.REQ", "NODE5.COM"}));
  // The link's target is untouched.
  EXPECT_EQ(readFile(bbs.bbs() / "QUORVEL.CTL"),
            readFile(path(PROJECT_SOURCE_DIR) / "examples" / "bbs" / "BBS" / "QUORVEL.CTL"));
}

TEST(Bridge, ARequestTakenBeforeItStoppedIsServedFirst) {
  // NODE1.RUN: the bridge stopped while serving it. NODE2's answer is an old
  // one of a node that went down; its new request must not find it.
  SampleBbs bbs;
  bbs.request("NODE2.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  bbs.request("NODE2.COM", std::string("\xB8\x07\x4C\xCD\x21", 5));
  bbs.request("NODE1.RUN", "C:\\BBS\\QUORVEL.CTL\r\n");
  // An answer it was writing when it stopped.
  bbs.request("NODE1.ANS", std::string("\xB8\x07", 2));
  auto at = fs::file_time_type::clock::now();
  // Makes NODE2's request older than NODE1.RUN, so by age alone it would go first. The log below
  // shows that the interrupted request still comes before it.
  fs::last_write_time(bbs.spool() / "NODE2.REQ", at - std::chrono::seconds(30));
  Served served = serveOnce(bbs);
  EXPECT_EQ(served.log,
            "dosbridge: NODE1: C:\\BBS\\QUORVEL.CTL: exit code 0\n"
            "dosbridge: NODE2: C:\\BBS\\QUORVEL.CTL: exit code 0\n");
  EXPECT_EQ(bbs.answer("NODE1.COM"), 0);
  EXPECT_EQ(bbs.answer("NODE2.COM"), 0);
  // Neither NODE1.RUN nor the half-written NODE1.ANS may be left over.
  EXPECT_EQ(bbstest::entries(bbs.spool()), (std::vector<std::string>{"NODE1.COM", "NODE2.COM"}));
}

// A stand-in for quorvel that writes what the spool holds while it runs
// (and, with a marker, waits for the marker to go), then runs quorvel.
path watchingQuorvel(const SampleBbs& bbs, bool wait = false) {
  path program = bbs.root / "watching-quorvel";
  // The listing goes to a file outside the spool, so it does not show up in itself. It is
  // appended, so a second run of quorvel would add lines and be noticed.
  std::string script = "#!/bin/sh\nls " + bbs.spool().string() + " >> " +
                       (bbs.root / "while-running.txt").string() + "\n";
  if (wait) {
    // Touching the marker tells the test that the script is running; the loop then holds it until
    // the test removes the marker.
    script += "touch " + (bbs.root / "running").string() + "\nwhile [ -e " +
              (bbs.root / "running").string() + " ]; do sleep 0.05; done\n";
  }
  // With exec, quorvel takes the place of the shell, so the bridge gets its exit code directly;
  // "$@" hands the arguments on unchanged.
  writeFile(program, script + "exec " + QUORVEL_EXE + " \"$@\"\n");
  chmod(program.c_str(), 0755);
  giveToNobody(bbs.root.path);
  return program;
}

TEST(Bridge, WhileQuorvelRunsTheRequestIsTakenAndNoOldAnswerIsThere) {
  SampleBbs bbs;
  bbs.request("NODE1.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  bbs.request("NODE1.COM", std::string("\xB8\x07\x4C\xCD\x21", 5));
  Served served = serveOnce(bbs, {"C:\\BBS\\QUORVEL.CTL"}, watchingQuorvel(bbs).string());
  EXPECT_EQ(served.exitCode, 0) << served.log;
  // By the time quorvel starts, NODE1.REQ has become NODE1.RUN and the old NODE1.COM is gone, so a
  // waiting node cannot take the old answer for its new one.
  EXPECT_EQ(readFile(bbs.root / "while-running.txt"), "NODE1.RUN\n");
  EXPECT_EQ(bbs.answer("NODE1.COM"), 0);
}

TEST(Bridge, AStopWaitsForTheRunningQuorvelAndServesNoMore) {
  SampleBbs bbs;
  bbs.request("NODE1.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  bbs.request("NODE2.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  // NODE1 must be the request being served when the signal comes, so it is made clearly the older
  // one.
  fs::last_write_time(bbs.spool() / "NODE1.REQ",
                      fs::file_time_type::clock::now() - std::chrono::seconds(30));
  path program = watchingQuorvel(bbs, true);
  Started s = startBridge(
      bbs, {"--quorvel", program.string(), bbs.spool().string(), "C:\\BBS\\QUORVEL.CTL"});
  ASSERT_TRUE(appears(bbs.root / "running"));
  kill(s.pid, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  fs::remove(bbs.root / "running");
  EXPECT_EQ(waitFor(s), 0);
  EXPECT_EQ(withoutSampleWarning(readFile(s.errors)),
            "dosbridge: NODE1: C:\\BBS\\QUORVEL.CTL: exit code 0\n");
  EXPECT_EQ(bbs.answer("NODE1.COM"), 0);
  // NODE2's request keeps its .REQ name: it was not even taken, and a later bridge can serve it.
  EXPECT_EQ(bbstest::entries(bbs.spool()), (std::vector<std::string>{"NODE1.COM", "NODE2.REQ"}));
}

TEST(Bridge, ARequestItCannotTakeIsToldOnce) {
  SampleBbs bbs;
  bbs.request("NODE1.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  // Without write permission on the directory its files can be read but not renamed or removed, so
  // the request cannot be taken.
  chmod(bbs.spool().c_str(), 0555);
  Started s =
      startBridge(bbs, {"--quorvel", QUORVEL_EXE, bbs.spool().string(), "C:\\BBS\\QUORVEL.CTL"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // several looks
  kill(s.pid, SIGTERM);
  EXPECT_EQ(waitFor(s), 0);
  chmod(bbs.spool().c_str(), 0755);
  // Compared whole: the several looks at the same request must give one line between them.
  EXPECT_EQ(readFile(s.errors),
            "dosbridge: NODE1.REQ: cannot take the request: Permission denied\n");
  EXPECT_EQ(bbstest::entries(bbs.spool()), std::vector<std::string>{"NODE1.REQ"});
}

TEST(Bridge, KeepsNoFilesOpenBetweenLooks) {
  SampleBbs bbs;
  Started s =
      startBridge(bbs, {"--quorvel", QUORVEL_EXE, bbs.spool().string(), "C:\\BBS\\QUORVEL.CTL"});
  // Five requests are served one after another, so that a descriptor left open by each would add
  // up.
  for (int node = 1; node <= 5; ++node) {
    std::string stem = "NODE" + std::to_string(node);
    // Written under a name that is not a request's and then renamed, so the bridge cannot meet a
    // half-written request.
    bbs.request(stem + ".NEW", "C:\\BBS\\QUORVEL.CTL\r\n");
    fs::rename(bbs.spool() / (stem + ".NEW"), bbs.spool() / (stem + ".REQ"));
    EXPECT_TRUE(appears(bbs.spool() / (stem + ".COM"))) << stem;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // more looks
  // Standard input, output and error only, between two looks (a look that
  // is under way has the spool directory open: a few tries).
  const std::vector<std::string> standard = {"0", "1", "2"};
  std::vector<std::string> open;
  // Stops at the first look that finds the three standard descriptors, and gives up after 50
  // tries, at least 350 milliseconds.
  for (int i = 0; i < 50 && open != standard; ++i) {
    // On Linux this directory has one entry for each open descriptor of the process, named by its
    // number.
    open = bbstest::entries("/proc/" + std::to_string(s.pid) + "/fd");
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
  }
  kill(s.pid, SIGTERM);
  EXPECT_EQ(waitFor(s), 0);
  EXPECT_EQ(open, standard);
}

TEST(Bridge, QuorvelThatCannotStartAnswersTwo) {
  SampleBbs bbs;
  bbs.request("NODE1.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  Served served = serveOnce(bbs, {"C:\\BBS\\QUORVEL.CTL"}, (bbs.root / "no-such-quorvel").string());
  EXPECT_EQ(served.exitCode, 0);
  // The log line gives the cause in place of an exit code, and the node still gets an answer, so
  // it is not left waiting.
  EXPECT_EQ(served.log, "dosbridge: NODE1: cannot start " +
                            (bbs.root / "no-such-quorvel").string() +
                            ": No such file or directory\n");
  EXPECT_EQ(bbs.answer("NODE1.COM"), 2);
}

TEST(Bridge, NeverRunsAsRoot) {
  if (!runAsRoot()) GTEST_SKIP() << "the test does not run as root";
  SampleBbs bbs;
  bbs.request("NODE1.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  // Taken before the start, to show at the end that the refused bridge changed nothing: the
  // request is neither taken nor answered.
  auto before = bbstest::snapshot(bbs.drive());
  Started s = startBridge(bbs, {"--once", bbs.spool().string(), "C:\\BBS\\QUORVEL.CTL"}, true);
  EXPECT_EQ(waitFor(s), 1);
  EXPECT_EQ(readFile(s.errors),
            "dosbridge: refusing to run as root; run it as the BBS's user (User= in its unit)\n");
  // Removed before the second snapshot, so that this output cannot count as a change.
  fs::remove(s.errors);
  EXPECT_EQ(bbstest::snapshot(bbs.drive()), before);
}

TEST(Bridge, UsageErrors) {
  SampleBbs bbs;
  struct Case {
    std::vector<std::string> arguments;
    const char* line;
  };
  // Each case has one mistake. The last one names a spool directory and a control file, so that
  // nothing but the option can be at fault.
  const Case cases[] = {
      {{}, "dosbridge: the spool directory is missing\n"},
      {{bbs.spool().string()}, "dosbridge: no control file given: it would refuse every request\n"},
      {{"--quorvel"}, "dosbridge: --quorvel needs the program to run\n"},
      {{"--bogus", bbs.spool().string(), "X.CTL"}, "dosbridge: unknown option --bogus\n"},
  };
  for (const Case& c : cases) {
    Started s = startBridge(bbs, c.arguments);
    EXPECT_EQ(waitFor(s), 2);
    EXPECT_EQ(readFile(s.errors), std::string(c.line) +
                                      "usage: dosbridge [--once] [--quorvel PROGRAM] "
                                      "SPOOL-DIRECTORY CONTROL-FILE...\n");
  }
  // A spool directory that is not there is no usage error: the exit code is 1, not 2, and no usage
  // line follows.
  Started missing = startBridge(bbs, {"--once", (bbs.root / "NOSPOOL").string(), "X.CTL"});
  EXPECT_EQ(waitFor(missing), 1);
  EXPECT_EQ(readFile(missing.errors), "dosbridge: " + (bbs.root / "NOSPOOL").string() +
                                          ": cannot read the spool directory: No such file or "
                                          "directory\n");
}

// --help and --version as the other programs answer them.
TEST(Bridge, HelpAndVersion) {
  bbstest::RunResult help = bbstest::runProgram(DOSBRIDGE_EXE, {"--help"}, {});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("  -V, --version "), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("\nReport bugs to: maintainers@bbs-dos-tools.example\n"),
            std::string::npos);
  EXPECT_EQ(bbstest::runProgram(DOSBRIDGE_EXE, {"-h"}, {}).output, help.output);
  for (const char* request : {"--version", "-V"}) {
    SCOPED_TRACE(request);
    bbstest::RunResult version = bbstest::runProgram(DOSBRIDGE_EXE, {request}, {});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, bbstest::versionAnswer("dosbridge", "\n"));
  }
}

TEST(Bridge, WatchesUntilTerminated) {
  // A new bridge for each signal, started without --once, so it runs until the signal ends it.
  for (int stop : {SIGTERM, SIGINT}) {
    SampleBbs bbs;
    Started s =
        startBridge(bbs, {"--quorvel", QUORVEL_EXE, bbs.spool().string(), "C:\\BBS\\QUORVEL.CTL"});
    // The batch file's way: written under another name, then renamed.
    for (const char* node : {"NODE1", "NODE2"}) {
      bbs.request(std::string(node) + ".NEW", "C:\\BBS\\QUORVEL.CTL\r\n");
      fs::rename(bbs.spool() / (std::string(node) + ".NEW"),
                 bbs.spool() / (std::string(node) + ".REQ"));
      // Waiting for this answer before the next request is made fixes the order of the two log
      // lines checked below.
      EXPECT_TRUE(appears(bbs.spool() / (std::string(node) + ".COM"))) << node;
    }
    kill(s.pid, stop);
    EXPECT_EQ(waitFor(s), 0) << stop;
    EXPECT_EQ(bbs.answer("NODE1.COM"), 0);
    EXPECT_EQ(bbs.answer("NODE2.COM"), 0);
    EXPECT_EQ(withoutSampleWarning(readFile(s.errors)),
              "dosbridge: NODE1: C:\\BBS\\QUORVEL.CTL: exit code 0\n"
              "dosbridge: NODE2: C:\\BBS\\QUORVEL.CTL: exit code 0\n");
  }
}

TEST(Bridge, EndsWhenTheSpoolDirectoryGoes) {
  SampleBbs bbs;
  Started s =
      startBridge(bbs, {"--quorvel", QUORVEL_EXE, bbs.spool().string(), "C:\\BBS\\QUORVEL.CTL"});
  // The bridge may not have had its first look yet. That does no harm: a spool missing from the
  // start gives the same message and exit code, so no wait is needed.
  fs::rename(bbs.spool(), bbs.root / "GONE");
  EXPECT_EQ(waitFor(s), 1);
  EXPECT_EQ(readFile(s.errors), "dosbridge: " + bbs.spool().string() +
                                    ": cannot read the spool directory: No such file or "
                                    "directory\n");
}

TEST(Bridge, QuorvelEndedByASignalAnswers255) {
  SampleBbs bbs;
  path killed = bbs.root / "killed-quorvel";
  // The shell kills itself, $$ being its own process number. SIGKILL cannot be caught, so there is
  // no exit code to pass on, and the bridge answers 255 instead.
  writeFile(killed, "#!/bin/sh\nkill -KILL $$\n");
  chmod(killed.c_str(), 0755);
  bbs.request("NODE1.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  Served served = serveOnce(bbs, {"C:\\BBS\\QUORVEL.CTL"}, killed.string());
  EXPECT_EQ(served.exitCode, 0);
  EXPECT_EQ(served.log,
            "dosbridge: NODE1: C:\\BBS\\QUORVEL.CTL: ended by signal 9, exit code 255\n");
  EXPECT_EQ(bbs.answer("NODE1.COM"), 255);
}

TEST(Bridge, HelpVersionAndTheEndOfOptions) {
  SampleBbs bbs;
  for (const char* help : {"--help", "-h"}) {
    Started s = startBridge(bbs, {help});
    EXPECT_EQ(waitFor(s), 0);
    std::string text = readFile(s.errors);
    // rfind with position 0 looks at the very start of the text, so this checks how the help
    // begins.
    EXPECT_EQ(text.rfind("usage: dosbridge [--once] [--quorvel PROGRAM] SPOOL-DIRECTORY "
                         "CONTROL-FILE...\n\nWatches SPOOL-DIRECTORY",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("2 bad usage.\n"), std::string::npos) << text;
  }
  for (const char* version : {"--version", "-V"}) {
    Started s = startBridge(bbs, {version});
    EXPECT_EQ(waitFor(s), 0);
    EXPECT_EQ(readFile(s.errors), bbstest::versionAnswer("dosbridge", "\n"));
  }
  // After "--" a name that begins with "-" is the spool directory (here
  // one in the bridge's current directory, the BBS's).
  path dashed = bbs.bbs() / "-spool";
  fs::create_directory(dashed);
  giveToNobody(dashed);
  writeFile(dashed / "NODE1.REQ", "C:\\BBS\\QUORVEL.CTL\r\n");
  // Called again because the request was written after the first call.
  giveToNobody(dashed);
  // Without "--" the name "-spool" would be read as an option, and an unknown one is a usage
  // error.
  Started s = startBridge(
      bbs, {"--once", "--quorvel", QUORVEL_EXE, "--", "-spool", "C:\\BBS\\QUORVEL.CTL"});
  EXPECT_EQ(waitFor(s), 0) << readFile(s.errors);
  EXPECT_EQ(bbstest::entries(dashed), std::vector<std::string>{"NODE1.COM"});
}

}  // namespace
