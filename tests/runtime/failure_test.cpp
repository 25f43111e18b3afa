// The run-time error report, exit codes, the command line, the standard
// streams and the user interrupt, seen from outside the process.
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bbstest.h"

namespace {

using bbstest::runProgram;

const std::regex reportPattern("Runtime error (\\d{3}) at ([0-9A-F]{4}):([0-9A-F]{4})\\.\r\n");

TEST(RunError, MissingFileReports002WithExitCode2) {
  bbstest::TempDir dir;
  auto r = runProgram(RUNTIME_CHILD_EXE, {"missing"}, {.workingDirectory = dir.path});
  EXPECT_EQ(r.exitCode, 2);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(r.output, m, reportPattern)) << r.output;
  EXPECT_EQ(m[1], "002");
  // The cause in words on standard error: the DOS name, the host path
  // (from the current directory) and the report's number.
  std::regex cause(
      "runtime_child: NO_SUCH\\.TXT \\(.*NO_SUCH\\.TXT\\): file not found "
      "\\(run-time error 002\\)\n");
  EXPECT_TRUE(std::regex_match(r.errors, cause)) << r.errors;
  EXPECT_NE(r.errors.find(bbstest::fs::path(dir.path).filename().string()), std::string::npos)
      << r.errors;
}

TEST(RunError, BadNumberReports106AndNamesTheCallSite) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "N.TXT", "12a\r\n");
  auto r = runProgram(RUNTIME_CHILD_EXE, {"badnumber", "N.TXT"}, {.workingDirectory = dir.path});
  EXPECT_EQ(r.exitCode, 106);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(r.output, m, reportPattern)) << r.output;
  EXPECT_EQ(m[1], "106");
  EXPECT_EQ(m[2], "0000");  // the test program has no module number
  EXPECT_NE(m[3], "0000");  // but the line of the failing call
}

TEST(RunError, BufferedOutputComesBeforeTheReport) {
  auto r = runProgram(RUNTIME_CHILD_EXE, {"fail"});
  EXPECT_EQ(r.exitCode, 201);
  ASSERT_GT(r.output.size(), 6u);
  EXPECT_EQ(r.output.substr(0, 6), "before");
  EXPECT_TRUE(std::regex_match(r.output.substr(6), reportPattern)) << r.output;
}

// Tests and fuzzers end a run through the hook instead of the process exit.
TEST(RunError, TerminateHookGetsTheExitCodeAfterTheReport) {
  auto r = runProgram(RUNTIME_CHILD_EXE, {"terminatehook"});
  EXPECT_EQ(r.exitCode, 201);
  EXPECT_TRUE(std::regex_match(r.output, reportPattern)) << r.output;
  EXPECT_NE(r.errors.find("hook 201\n"), std::string::npos) << r.errors;
}

// A record file of empty name is standard input, and its failure says so.
TEST(RunError, RecordReadFromStandardInputNamesIt) {
  auto r = runProgram(RUNTIME_CHILD_EXE, {"record"}, {.standardInput = "ab"});
  EXPECT_EQ(r.exitCode, 100);
  EXPECT_EQ(r.errors,
            "runtime_child: standard input: read failure: the file ends inside a record "
            "(run-time error 100)\n");
  // atEnd and close after the close: the failure names standard input too.
  for (const char* operation : {"atend", "close"}) {
    SCOPED_TRACE(operation);
    r = runProgram(RUNTIME_CHILD_EXE, {"recordclosed", operation}, {.standardInput = "abcd"});
    EXPECT_EQ(r.exitCode, 103);
    EXPECT_EQ(r.errors, "runtime_child: standard input: file not open (run-time error 103)\n");
  }
}

TEST(Runtime, StandardInputStaysOpenAfterClose) {
  auto r = runProgram(RUNTIME_CHILD_EXE, {"echo"}, {.standardInput = "first\r\nsecond\r\n"});
  EXPECT_EQ(r.exitCode, 0);
  // What the first file had read ahead goes on to the second one.
  EXPECT_EQ(r.output, "first\r\nsecond\r\n");
}

// A file on standard input closed between the CR and the LF of a line end:
// the next one starts with that LF, the end of a CR LF, not a lone LF.
TEST(Runtime, CrLfSplitBetweenTwoFilesOnStandardInput) {
  auto r = runProgram(RUNTIME_CHILD_EXE, {"echoaftercr"},
                      {.standardInput = "ab\r\nxy\r\n", .removeEnvironment = {"DOS_LINE_ENDS"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "\nxy\r\n");
  EXPECT_EQ(r.errors, "");
}

// Under DOS_LINE_ENDS=any an LF gets a CR unless the character before it
// is one, also when that character came alone in a read of its own: here a
// pipe whose writer gives "a\r", "b" and "\nc\n", each once the one before
// has been read.
TEST(Runtime, LfAfterACharacterReadAloneFromAPipe) {
#ifdef _WIN32
  GTEST_SKIP() << "the test holds the pipe's other end (POSIX)";
#else
  bbstest::TempDir dir;
  bbstest::Launch launch;
  launch.output = dir / "output";
  launch.inputPipe = true;
  launch.extraEnvironment = {"DOS_LINE_ENDS=any"};
  launch.timeout = 20;
  bbstest::Started started = bbstest::start(RUNTIME_CHILD_EXE, {"copy"}, launch);
  for (std::string piece : {"a\r", "b", "\nc\n"}) {
    ASSERT_EQ(write(started.input, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    // Until the child has read it: the pipe is empty again.
    int left = 1;
    for (int tries = 0; left > 0 && tries < 10000; ++tries) {
      ASSERT_EQ(ioctl(started.input, FIONREAD, &left), 0);
      if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(left, 0) << "not read: " << bbstest::showControls(piece);
  }
  close(started.input);
  EXPECT_EQ(bbstest::wait(started), 0);
  EXPECT_EQ(bbstest::readFile(launch.output), "a\r\nb\r\nc\r\n");
#endif
}

// Messages name the program by its file name, cut to 31 characters.
TEST(RunError, ProgramNameIsTheFileNameCutTo31Characters) {
#ifdef _WIN32
  GTEST_SKIP() << "the test starts the program through a symbolic link";
#else
  struct Case {
    std::string started, shown;
  };
  const Case cases[] = {
      {"a-program-started-under-a-name-of-44-letters", "a-program-started-under-a-name-"},
      // DOS's extension goes, unless nothing would be left of the name.
      {"CHILD.EXE", "CHILD"},
      {".EXE", ".EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.started);
    bbstest::TempDir dir;
    bbstest::fs::create_symlink(RUNTIME_CHILD_EXE, dir / c.started);
    auto r = runProgram((dir / c.started).string(), {"missing"}, {.workingDirectory = dir.path});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errors.substr(0, c.shown.size() + 2), c.shown + ": ") << r.errors;
  }
#endif
}

// The command line as DOS passes it keeps its first 127 characters.
TEST(Runtime, CommandLineKeeps127Characters) {
  auto r = runProgram(RUNTIME_CHILD_EXE, {"args", std::string(200, 'x')});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "[args][" + std::string(122, 'x') + "][][]");
}

TEST(Runtime, ArgumentsAreBlankSeparatedRuns) {
  auto r = runProgram(RUNTIME_CHILD_EXE, {"args", "a b", "\tc", ""});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "[args][a][b][c]");
}

#ifdef _WIN32
// Ctrl-Break, sent on a console that the child shares, to the child's own
// process group (which keeps it away from this process).
TEST(Runtime, InterruptEndsWith255AndNoReport) {
  AllocConsole();  // fails harmlessly when there is one already
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::string line = std::string("\"") + RUNTIME_CHILD_EXE + "\" interrupt";
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                             nullptr, nullptr, &startup, &child));
  CloseHandle(writeEnd);
  char buf[64];
  DWORD n = 0;
  ASSERT_TRUE(
      ReadFile(readEnd, buf, sizeof buf, &n, nullptr));  // "waiting": the handler is in place
  bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.dwProcessId) != 0;
  if (sent && WaitForSingleObject(child.hProcess, 10000) != WAIT_OBJECT_0) sent = false;
  if (!sent) TerminateProcess(child.hProcess, 1);
  std::string rest;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) rest.append(buf, n);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  CloseHandle(readEnd);
  if (!sent) GTEST_SKIP() << "this console does not pass Ctrl-Break on to other processes";
  EXPECT_EQ(code, 255u);
  EXPECT_EQ(rest, "");
}
#else
TEST(Runtime, InterruptEndsWith255AndNoReport) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<std::string> command = bbstest::commandLine(RUNTIME_CHILD_EXE, {"interrupt"});
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    ::close(fds[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ::close(fds[1]);
  char buf[64];
  ssize_t n = read(fds[0], buf, sizeof buf);  // "waiting": the handler is in place
  ASSERT_GT(n, 0);
  kill(pid, SIGINT);
  std::string rest;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) rest.append(buf, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  ::close(fds[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(rest, "");
}
#endif

}  // namespace
