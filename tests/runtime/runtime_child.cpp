// A small program on the runtime, started by the runtime tests to see the
// report, the exit code and the standard streams from outside.
#include <cstring>
#include <thread>

#include "rt/program.h"
#include "rt/recordfile.h"
#include "rt/textfile.h"

namespace {

void missingFile() {
  rt::TextFile f;
  rt::assign(f, "NO_SUCH.TXT");
  rt::openRead(f);
}

void badNumber() {
  rt::TextFile f;
  rt::assign(f, rt::programArgument(2).view());
  rt::openRead(f);
  (void)rt::readInteger(f);  // ends the run with 106: the report is the point
}

// Copies standard input to standard output line by line, twice opened.
void echoInput() {
  rt::TextFile in;
  rt::assign(in, "");
  rt::openRead(in);
  rt::ShortString first = rt::readLine(in, 255);
  rt::close(in);
  rt::openRead(in);
  rt::ShortString second = rt::readLine(in, 255);
  rt::writeString(rt::standardOutput, first.view());
  rt::writeLineEnd(rt::standardOutput);
  rt::writeString(rt::standardOutput, second.view());
  rt::writeLineEnd(rt::standardOutput);
}

// Characters up to a CR read from standard input, which is then closed; the
// next file on standard input starts at the LF of that CR LF.
void echoAfterCr() {
  rt::TextFile in;
  rt::assign(in, "");
  rt::openRead(in);
  while (rt::readChar(in) != '\r') {
  }
  rt::close(in);
  rt::openRead(in);
  rt::ShortString rest = rt::readLine(in, 255);
  rt::writeString(rt::standardOutput, rest.view());
  rt::writeLineEnd(rt::standardOutput);
}

// Copies the lines of standard input to standard output, to its end.
void copyLines() {
  rt::TextFile in;
  rt::assign(in, "");
  rt::openRead(in);
  while (!rt::atEnd(in)) {
    rt::writeString(rt::standardOutput, rt::readLine(in, 255).view());
    rt::writeLineEnd(rt::standardOutput);
  }
  rt::close(in);
}

// Buffered standard output must come out before the report.
void writeThenFail() {
  rt::writeString(rt::standardOutput, "before");
  rt::RunError(201);
}

void arguments() {
  for (int n = 1; n <= 4; ++n) {
    rt::writeString(rt::standardOutput, "[");
    rt::writeString(rt::standardOutput, rt::programArgument(n).view());
    rt::writeString(rt::standardOutput, "]");
  }
}

// The terminate hook sees the exit code after the report; one that returns
// still ends the process with that code.
void terminateThroughHook() {
  rt::setTerminateHook([](int exitCode) {
    char text[] = "hook 000\n";
    text[5] = static_cast<char>('0' + exitCode / 100);
    text[6] = static_cast<char>('0' + exitCode / 10 % 10);
    text[7] = static_cast<char>('0' + exitCode % 10);
    rt::dosWriteStandardError(text, sizeof text - 1);
  });
  rt::RunError(201);
}

// A record read from standard input, where a whole record is missing.
void recordFromInput() {
  rt::RecordFile f;
  rt::assign(f, "");
  rt::openRecords(f, 4);
  char record[4];
  rt::readRecord(f, record);
}

// A record file of standard input used again after its close: atEnd
// (argument "atend") or close fails with 103.
void recordAfterClose() {
  rt::RecordFile f;
  rt::assign(f, "");
  rt::openRecords(f, 4);
  rt::close(f);
  if (rt::programArgument(2).view() == "atend") (void)rt::atEnd(f);
  rt::close(f);
}

void waitForInterrupt() {
  rt::writeString(rt::standardOutput, "waiting");
  rt::writeLineEnd(rt::standardOutput);
  rt::close(rt::standardOutput);
  std::this_thread::sleep_for(std::chrono::seconds(20));
}

}  // namespace

int main(int argc, char** argv) {
  rt::startRuntime(argc, argv);
  rt::ShortString which = rt::programArgument(1);
  if (which.view() == "missing") missingFile();
  if (which.view() == "badnumber") badNumber();
  if (which.view() == "echo") echoInput();
  if (which.view() == "echoaftercr") echoAfterCr();
  if (which.view() == "copy") copyLines();
  if (which.view() == "fail") writeThenFail();
  if (which.view() == "args") arguments();
  if (which.view() == "interrupt") waitForInterrupt();
  if (which.view() == "terminatehook") terminateThroughHook();
  if (which.view() == "record") recordFromInput();
  if (which.view() == "recordclosed") recordAfterClose();
  rt::halt(0);
}
