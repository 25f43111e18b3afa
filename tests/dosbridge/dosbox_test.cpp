// The batch file QUORVEL.BAT inside real DOSBox (Debian package dosbox,
// headless), with the bridge on the host: the display file that the batch
// file gets is the one a direct run writes, and quorvel's exit code is the
// batch file's ERRORLEVEL, also with two emulated nodes asking at once.
// Skipped when DOSBox is not installed.
#include <string>
#include <vector>

#include "bridgetest.h"

namespace {

using namespace bridgetest;

// D:\LEVEL.BAT NAME writes the ERRORLEVEL it is called with, in decimal,
// to D:\NAME ("IF ERRORLEVEL n" holds for n and above). DOSBox opens a
// line's output file before it tests the line's IF, so each level has its
// own label and one line that writes.
std::string levelBatch() {
  std::string batch = "@ECHO OFF\r\n";
  for (int n = 255; n >= 0; --n) {
    batch += "IF ERRORLEVEL " + std::to_string(n) + " GOTO L" + std::to_string(n) + "\r\n";
  }
  for (int n = 255; n >= 0; --n) {
    batch += ":L" + std::to_string(n) + "\r\nECHO " + std::to_string(n) + ">D:\\%1\r\nGOTO END\r\n";
  }
  return batch + ":END\r\n";
}

// A DOSBox configuration without sound, whose start-up batch mounts the
// BBS's drive as C: (and as `current` too, when that is another letter) and
// the output directory as D:, runs the commands in \BBS on the drive
// `current` and ends DOSBox.
std::string dosboxConfig(const path& drive, const path& out, const std::vector<std::string>& run,
                         char current = 'C') {
  std::string config =
      "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n"
      "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[autoexec]\n"
      "MOUNT C " +
      drive.string() + "\nMOUNT D " + out.string() + "\n";
  if (current != 'C') config += std::string("MOUNT ") + current + " " + drive.string() + "\n";
  config += std::string(1, current) + ":\nCD \\BBS\n";
  for (const std::string& line : run) config += line + "\n";
  return config + "EXIT\n";
}

struct Dosbox {
  bbstest::Started process;
  path log;
};

// Starts DOSBox with the configuration, headless (SDL's dummy video and
// audio drivers), its home directory in `out`, for at most 60 seconds.
Dosbox startDosbox(const std::string& dosbox, const path& out, const std::string& config) {
  Dosbox d;
  path conf = out / "dosbox.conf";
  writeFile(conf, config);
  writeFile(out / "LEVEL.BAT", levelBatch());
  d.log = out / "dosbox.log";
  bbstest::Launch launch;
  launch.workingDirectory = out;
  launch.extraEnvironment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                             "HOME=" + out.string()};
  launch.output = d.log;
  launch.errors = d.log;
  d.process = bbstest::start(bbstest::findProgram("timeout"),
                             {"60", dosbox, "-conf", conf.string(), "-noconsole"}, launch);
  return d;
}

int waitFor(const Dosbox& d) {
  return bbstest::wait(d.process);
}

std::string level(const path& out, const char* name) {
  std::error_code missing;
  return fs::exists(out / name, missing) ? readFile(out / name) : "(not written)";
}

class DosboxBridge : public ::testing::Test {
 protected:
  std::string dosbox;
  void SetUp() override {
    if (bbstest::underEmulator()) GTEST_SKIP() << "DOSBox runs on the build machine only";
    dosbox = bbstest::findProgram("dosbox");
    if (dosbox.empty()) GTEST_SKIP() << "DOSBox is not installed (Debian package dosbox)";
    if (bbstest::findProgram("timeout").empty()) GTEST_SKIP() << "timeout is not installed";
  }
};

TEST_F(DosboxBridge, TheBatchFileGetsTheDisplayFileAndTheExitCode) {
  SampleBbs bbs;
  bbstest::TempDir out;
  Started bridge =
      startBridge(bbs, {"--quorvel", QUORVEL_EXE, bbs.spool().string(), "C:\\BBS\\QUORVEL.CTL"});
  // The display file, then a caller without a drop file (exit code 9),
  // then a control file that the bridge may not run (5).
  Dosbox d = startDosbox(
      dosbox, out.path,
      dosboxConfig(
          bbs.drive(), out.path,
          {"CALL C:\\BBS\\QUORVEL.BAT C:\\BBS\\QUORVEL.CTL 1", "CALL D:\\LEVEL.BAT LEVEL1.TXT",
           "COPY C:\\BBS\\DISPLAY\\DIRSALL.BBS D:\\DIRSALL.BBS",
           "REN C:\\BBS\\VARNIK.SYS VARNIK.OLD", "CALL C:\\BBS\\QUORVEL.BAT C:\\BBS\\QUORVEL.CTL 1",
           "CALL D:\\LEVEL.BAT LEVEL2.TXT", "CALL C:\\BBS\\QUORVEL.BAT C:\\BBS\\OTHER.CTL 1",
           "CALL D:\\LEVEL.BAT LEVEL3.TXT"}));
  int dosboxExit = waitFor(d);
  kill(bridge.pid, SIGTERM);
  EXPECT_EQ(waitFor(bridge), 0);
  std::string log = readFile(bridge.errors);
  ASSERT_EQ(dosboxExit, 0) << readFile(d.log) << log;
  EXPECT_EQ(level(out.path, "LEVEL1.TXT"), "0\r\n") << log;
  EXPECT_EQ(level(out.path, "LEVEL2.TXT"), "9\r\n") << log;
  EXPECT_EQ(level(out.path, "LEVEL3.TXT"), "5\r\n") << log;
  EXPECT_BYTES(directDisplayFile(), readFile(out / "DIRSALL.BBS"));
  EXPECT_EQ(bbstest::rootShown(log, bbs.root.path),
            "quorvel: warning: area 7: list C:\\BBS\\FILES\\WIN31.LST "
            "(ROOT/BBS/FILES/WIN31.LST): file not found; the area is shown with 0 files\n"
            "dosbridge: NODE1: C:\\BBS\\QUORVEL.CTL: exit code 0\n"
            "quorvel: C:\\BBS\\VARNIK.SYS (ROOT/BBS/VARNIK.SYS): file not found (exit code 9)\n"
            "dosbridge: NODE1: C:\\BBS\\QUORVEL.CTL: exit code 9\n"
            "dosbridge: NODE1: refused: C:\\BBS\\OTHER.CTL is not one of the control files it "
            "may run\n");
  EXPECT_EQ(bbstest::entries(bbs.spool()), std::vector<std::string>{"NODE1.COM"});
}

TEST_F(DosboxBridge, TwoNodesAtOnceEachGetTheirOwnAnswer) {
  // Node 2's control file names a drop directory without VARNIK.SYS. Node 2
  // runs on drive E: (the same directory): its spool is E:\BRIDGE.
  SampleBbs bbs;
  writeFile(bbs.bbs() / "NODE2.CTL", "C:\\BBS\\NODE2\\\r\n\r\n\r\n\r\n");
  fs::create_directories(bbs.bbs() / "NODE2");
  fs::copy_file(bbs.bbs() / "SYSDAT2.DAT", bbs.bbs() / "NODE2" / "SYSDAT2.DAT");
  giveToNobody(bbs.bbs());
  Started bridge = startBridge(bbs, {"--quorvel", QUORVEL_EXE, bbs.spool().string(),
                                     "C:\\BBS\\QUORVEL.CTL", "C:\\BBS\\NODE2.CTL"});
  bbstest::TempDir out1, out2;
  // Each node asks five times, so that their requests overlap.
  std::vector<std::string> node1, node2;
  for (int i = 1; i <= 5; ++i) {
    std::string n = std::to_string(i);
    node1.push_back("CALL C:\\BBS\\QUORVEL.BAT C:\\BBS\\QUORVEL.CTL 1");
    node1.push_back("CALL D:\\LEVEL.BAT LEVEL" + n + ".TXT");
    node2.push_back("CALL E:\\BBS\\QUORVEL.BAT C:\\BBS\\NODE2.CTL 2");
    node2.push_back("CALL D:\\LEVEL.BAT LEVEL" + n + ".TXT");
  }
  Dosbox d1 = startDosbox(dosbox, out1.path, dosboxConfig(bbs.drive(), out1.path, node1));
  Dosbox d2 = startDosbox(dosbox, out2.path, dosboxConfig(bbs.drive(), out2.path, node2, 'E'));
  int exit1 = waitFor(d1);
  int exit2 = waitFor(d2);
  kill(bridge.pid, SIGTERM);
  EXPECT_EQ(waitFor(bridge), 0);
  std::string log = readFile(bridge.errors);
  ASSERT_EQ(exit1, 0) << readFile(d1.log) << log;
  ASSERT_EQ(exit2, 0) << readFile(d2.log) << log;
  for (const char* name : {"LEVEL1.TXT", "LEVEL2.TXT", "LEVEL3.TXT", "LEVEL4.TXT", "LEVEL5.TXT"}) {
    EXPECT_EQ(level(out1.path, name), "0\r\n") << name << log;
    EXPECT_EQ(level(out2.path, name), "9\r\n") << name << log;
  }
  EXPECT_EQ(bbstest::entries(bbs.spool()), (std::vector<std::string>{"NODE1.COM", "NODE2.COM"}));
  EXPECT_BYTES(directDisplayFile(), readFile(bbs.display()));
}

}  // namespace
