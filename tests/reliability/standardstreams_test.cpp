// The standard streams as a Linux shell may leave them: standard output
// closed, full or a pipe whose reader has gone, a file-size limit that
// would raise SIGXFSZ, and a terminal as standard input. The Console's
// text is only shown, so none of these stops the run; a run-time error
// still sets its exit code and says why on standard error.

// The launcher is POSIX only.
#ifndef _WIN32
#include "sample.h"

namespace reliability {
namespace {

namespace fs = bbstest::fs;

const char* const brokenOutputs[] = {"closed", "full", "broken"};

TEST(StandardOutput, ConsoleLostDisplayFileWritten) {
  BrokenOutputs outputs;
  for (const char* how : brokenOutputs) {
    if (outputs.lacks(how)) continue;
    SCOPED_TRACE(how);
    QuorvelTree tree;
    bbstest::RunResult r = runQuorvel(tree, {.wrapper = limitrun(outputs.option(how))});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_BYTES(QuorvelTree::expectedDisplay(), bbstest::readFile(tree.display()));
  }
  if (!outputs.why.empty()) GTEST_SKIP() << "no full device: " << outputs.why;
}

// The drop-file message is lost with the banner; exit code 9 and its line
// on standard error stay.
TEST(StandardOutput, DropFileMessageLostExitCodeKept) {
  BrokenOutputs outputs;
  for (const char* how : brokenOutputs) {
    if (outputs.lacks(how)) continue;
    SCOPED_TRACE(how);
    QuorvelTree tree;
    fs::remove(tree.bbs() / "VARNIK.SYS");
    bbstest::RunResult r = runQuorvel(tree, {.wrapper = limitrun(outputs.option(how))});
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_NE(r.errors.find("VARNIK.SYS): file not found (exit code 9)"), std::string::npos)
        << r.errors;
    EXPECT_EQ(bbstest::readFile(tree.display()), "OLD DISPLAY FILE\r\n");
  }
  if (!outputs.why.empty()) GTEST_SKIP() << "no full device: " << outputs.why;
}

// A report that standard output does not take: the exit code and the line
// on standard error tell all the same.
TEST(StandardOutput, ReportLostExitCodeAndCauseKept) {
  SKIP_UNDER_WINE(bbstest::wineCannot::posixPaths);
  BrokenOutputs outputs;
  for (const char* how : brokenOutputs) {
    if (outputs.lacks(how)) continue;
    SCOPED_TRACE(how);
    QuorvelTree tree;
    fs::remove(tree.mwork("MCONF.DAT"));
    bbstest::RunResult q = runQuorvel(tree, {.wrapper = limitrun(outputs.option(how))});
    EXPECT_EQ(q.exitCode, 2);
    EXPECT_EQ(q.errors, "quorvel: C:\\BBS\\MWORK\\MCONF.DAT (" +
                            (tree.mwork("MCONF.DAT")).generic_string() +
                            "): file not found (run-time error 002)\n");

    PellucidTree notice;
    fs::remove(notice.log());
    bbstest::RunResult p = runPellucid(notice, {.wrapper = limitrun(outputs.option(how))});
    EXPECT_EQ(p.exitCode, 2);
    EXPECT_NE(p.errors.find("C:\\FAX\\FAX.LOG ("), std::string::npos) << p.errors;
    EXPECT_NE(p.errors.find("): file not found (run-time error 002)\n"), std::string::npos);
  }
  if (!outputs.why.empty()) GTEST_SKIP() << "no full device: " << outputs.why;
}

// ulimit -f in a shell leaves SIGXFSZ at its default, which would kill the
// program mid-write: the write fails with 101 and the report instead.
TEST(FileSizeLimit, FailsTheWriteWith101) {
  SKIP_UNDER_WINE(bbstest::wineCannot::fileSizeLimit);
  QuorvelTree tree;
  bbstest::RunResult q = runQuorvel(tree, {.wrapper = limitrun({"--fsize-signal", "200"})});
  EXPECT_EQ(q.signal, 0);
  EXPECT_REPORT(q, 101);
  EXPECT_EQ(bbstest::readFile(tree.display()).size(), 200u);
  EXPECT_NE(q.errors.find("C:\\BBS\\DISPLAY\\DIRSALL.BBS ("), std::string::npos) << q.errors;
  EXPECT_NE(q.errors.find("): write failure: the disk is full or the file-size limit is reached "
                          "(run-time error 101)\n"),
            std::string::npos)
      << q.errors;

  PellucidTree notice;
  bbstest::RunResult p = runPellucid(notice, {.wrapper = limitrun({"--fsize-signal", "200"})});
  EXPECT_EQ(p.signal, 0);
  EXPECT_REPORT(p, 101);
  std::string message = bbstest::readFile(notice.netmail() / "3.MSG");
  ASSERT_EQ(message.size(), 200u);
  EXPECT_EQ(message.substr(190), PellucidTree::expectedText().substr(0, 10));
}

// Without an argument on a terminal, the program says where it reads from
// before it waits; what is typed is read as a file would be.
TEST(StandardInput, TerminalIsAnnounced) {
  SKIP_UNDER_WINE(bbstest::wineCannot::terminal);
  QuorvelTree tree;
  bbstest::RunResult q =
      run(QUORVEL_EXE, {}, tree.options(),
          {.wrapper = limitrun({"--stdin-terminal", "C:\\BBS\\\r\nNODE 1\r\n\r\nHELLO\r\n"})});
  EXPECT_EQ(q.exitCode, 0) << q.output << q.errors;
  EXPECT_EQ(q.errors,
            "quorvel: no control file named: reading it from the terminal (end it with Ctrl-D; "
            "see quorvel --help)\n");
  EXPECT_BYTES(QuorvelTree::expectedDisplay(), bbstest::readFile(tree.display()));

  PellucidTree notice;
  bbstest::RunResult p =
      run(PELLUCID_EXE, {}, notice.options(),
          {.wrapper = limitrun({"--stdin-terminal",
                                "C:\\FAX\\FAX.LOG\r\nC:\\NETMAIL\r\nJohn Sysop\r\n"
                                "1:2400/10 257\r\n"})});
  EXPECT_EQ(p.exitCode, 0) << p.output << p.errors;
  EXPECT_EQ(p.errors,
            "pellucid: no configuration file named: reading it from the terminal (end it with "
            "Ctrl-D; see pellucid --help)\n");
  EXPECT_EQ(bbstest::readFile(notice.netmail() / "3.MSG").substr(190),
            PellucidTree::expectedText());
}

// Standard input that is no terminal (here a pipe) gets no such line.
TEST(StandardInput, PipeIsNotAnnounced) {
  QuorvelTree tree;
  bbstest::RunOptions options = tree.options();
  options.standardInput = "C:\\BBS\\\r\nNODE 1\r\n\r\nHELLO\r\n";
  bbstest::RunResult q = run(QUORVEL_EXE, {}, options);
  EXPECT_EQ(q.exitCode, 0) << q.output;
  EXPECT_EQ(q.errors, "");
}

}  // namespace
}  // namespace reliability
#endif
