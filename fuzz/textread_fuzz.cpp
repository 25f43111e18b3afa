// The text reading operations over arbitrary bytes, in any order and mix,
// against the reference reader. Input: a flag byte (bit 0: read the bytes
// through a pipe as standard input instead of a disk file; bit 1: use the
// checked forms; bit 2: DOS_LINE_ENDS=any; bit 3: the bytes come after a run
// of 65,520 + (flag byte >> 4) letters, so that they straddle the end of a
// disk file's 64 KB read-ahead block), the number n of operation bytes, n
// operation bytes, then the file's bytes. An operation byte: bits 0-3 the
// operation (modulo 10), bits 4-7 the maximum or count (from a table).
// Closing and opening again starts a disk file over, while on standard input
// the next file goes on where the last one stopped. After every read, the
// line ends that the file recorded are those of the bytes it passed over.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "harness.h"
#include "rt/failure.h"
#include "rt/textfile.h"
#include "textmodel.h"

namespace {

using fuzz::expectBytes;
using fuzz::expectEqual;
using fuzz::TextModel;

constexpr int maxima[16] = {1, 2, 3, 5, 13, 14, 40, 79, 80, 126, 127, 128, 129, 200, 254, 255};

enum Op {
  readLine,
  readString,
  readChar,
  readInteger,
  atEnd,
  skipLine,
  readCharArray,
  ioResult,
  skipChars,
  reopen,
  opCount
};

rt::TextFile file;

struct Run {
  TextModel model;
  bool standard = false;  // the bytes come through a pipe as standard input
  bool checked = false;
  std::string_view ops;
};

// Unchecked: the code is the model's. Checked: a code would have ended the run.
void expectPending(const Run& run) {
  if (!run.checked) {
    expectEqual("pendingError", run.model.pending, rt::pendingError);
  } else if (run.model.pending != 0) {
    fuzz::fail("a checked read that fails ends the run", run.model.pending, rt::pendingError);
  }
}

void compareLine(const char* what, const std::string& expected, const rt::ShortString& s,
                 int maximum) {
  if (s.length > maximum)
    fuzz::fail("a line read is no longer than its maximum", maximum, s.length);
  for (std::size_t i = 0; i < s.length; ++i) {
    if (s.chars[i] == TextModel::cr || s.chars[i] == TextModel::eof) {
      fuzz::fail("a line read holds no CR and no 26", 0, s.chars[i]);
    }
  }
  expectBytes(what, expected, s.view());
}

void doOp(Run& run, int op, int maximum) {
  TextModel& m = run.model;
  bool c = run.checked;
  switch (op) {
    case readLine: {
      std::string expected = m.readLine(maximum);
      compareLine("readLine", expected,
                  c ? rt::readLine(file, maximum) : rt::unchecked::readLine(file, maximum),
                  maximum);
      break;
    }
    case readString: {
      std::string expected = m.readString(maximum);
      compareLine("readString", expected,
                  c ? rt::readString(file, maximum) : rt::unchecked::readString(file, maximum),
                  maximum);
      break;
    }
    case readChar: {
      char expected = m.readChar();
      char got = c ? rt::readChar(file) : rt::unchecked::readChar(file);
      expectEqual("readChar", static_cast<unsigned char>(expected),
                  static_cast<unsigned char>(got));
      break;
    }
    case readInteger: {
      std::int32_t expected = m.readInteger();
      // The checked form ends the run here when the token is rejected.
      std::int32_t got = c ? rt::readInteger(file) : rt::unchecked::readInteger(file);
      expectEqual("readInteger", expected, got);
      break;
    }
    case atEnd: {
      bool expected = m.atEnd();
      expectEqual("atEnd", expected, c ? rt::atEnd(file) : rt::unchecked::atEnd(file));
      break;
    }
    case skipLine:
      m.skipLine();
      c ? rt::skipLine(file) : rt::unchecked::skipLine(file);
      break;
    case readCharArray: {
      int arrayMaximum = maximum - 1;  // 0 to 254
      std::string expected = m.readString(arrayMaximum);
      // Exactly maximum + 1 bytes, so a write beyond them is caught.
      std::size_t size = static_cast<std::size_t>(arrayMaximum) + 1;
      std::unique_ptr<char[]> array(new char[size]);
      std::memset(array.get(), '\x55', size);
      c ? rt::readCharArray(file, array.get(), arrayMaximum)
        : rt::unchecked::readCharArray(file, array.get(), arrayMaximum);
      expectBytes("readCharArray", expected, {array.get(), expected.size()});
      expectEqual("readCharArray ends in a zero byte", 0, array[expected.size()]);
      for (std::size_t i = expected.size() + 1; i < size; ++i) {
        expectEqual("readCharArray leaves the rest of the array", 0x55, array[i]);
      }
      break;
    }
    case ioResult:
      expectEqual("ioResult", m.ioResult(), rt::ioResult());
      break;
    case skipChars:
      m.skipChars(maximum);
      c ? rt::skipChars(file, maximum) : rt::unchecked::skipChars(file, maximum);
      break;
    case reopen: {
      m.recordLineEnds();
      expectEqual("line ends recorded at the close, CR LF", m.crLf, file.lineEnds.crLf);
      expectEqual("line ends recorded at the close, lone LF", m.loneLf, file.lineEnds.loneLf);
      if (!run.standard) m.pos = 0;
      std::uint16_t pending = rt::pendingError;
      c ? rt::close(file) : rt::unchecked::close(file);
      c ? rt::openRead(file) : rt::unchecked::openRead(file);
      m.open();
      expectEqual("close and open keep the pending code", pending, rt::pendingError);
      break;
    }
  }
  expectPending(run);
  // Every read records the line ends it passed over before it returns.
  if (file.mode == rt::FileMode::reading) {
    m.recordLineEnds();
    expectEqual("line ends recorded, CR LF", m.crLf, file.lineEnds.crLf);
    expectEqual("line ends recorded, lone LF", m.loneLf, file.lineEnds.loneLf);
  }
}

// At the physical end every read yields its empty value, call after call,
// and nothing is recorded.
void checkPhysicalEnd(Run& run) {
  if (!run.model.physicalEnd() || run.model.pending != 0) return;
  for (int i = 0; i < 2; ++i) {
    expectEqual("readLine at the physical end", 0, rt::unchecked::readLine(file, 255).length);
    expectEqual("readChar at the physical end", 26, rt::unchecked::readChar(file));
    expectEqual("readInteger at the physical end", 0, rt::unchecked::readInteger(file));
    expectEqual("atEnd at the physical end", true, rt::unchecked::atEnd(file));
    rt::unchecked::skipLine(file);
  }
  expectEqual("no code at the physical end", 0, rt::pendingError);
}

void runOps(void* context) {
  Run& run = *static_cast<Run*>(context);
  rt::openRead(file);
  for (unsigned char b : run.ops) {
    doOp(run, (b & 15) % opCount, maxima[b >> 4]);
    checkPhysicalEnd(run);
  }
  // The position: what is left is read character by character.
  expectEqual("the code left pending", run.model.ioResult(), rt::ioResult());
  std::size_t left = run.model.bytes.size() - run.model.pos;
  for (std::size_t i = 0; i < left + 2; ++i) {
    expectEqual("the characters left", static_cast<unsigned char>(run.model.readChar()),
                static_cast<unsigned char>(rt::unchecked::readChar(file)));
  }
  rt::close(file);
}

// Puts the bytes into a pipe that becomes standard input.
bool feedStandardInput(std::string_view bytes) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return false;
  if (bytes.size() > 65536 && fcntl(p[1], F_SETPIPE_SZ, static_cast<int>(bytes.size())) < 0) {
    close(p[0]);
    close(p[1]);
    return false;
  }
  bool whole = write(p[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(p[1]);
  dup2(p[0], 0);
  close(p[0]);
  return whole;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned flags = data[0];
  std::size_t count = data[1];
  if (size < 2 + count) return 0;
  Run run;
  run.checked = (flags & 2) != 0;
  run.ops = input.substr(2, count);
  run.model.bytes = input.substr(2 + count);
  static std::string padded;
  if ((flags & 8) != 0) {
    padded.assign(65520 + (flags >> 4), 'x');
    padded.append(run.model.bytes);
    run.model.bytes = padded;
  }
  bool any = (flags & 4) != 0;
  rt::setLineEndRule(any ? rt::LineEndRule::any : rt::LineEndRule::dos);
  std::string_view written = run.model.bytes;
  // Under DOS_LINE_ENDS=any the file is read as its CR LF twin.
  static std::string twin;
  if (any) {
    twin = fuzz::crLfTwin(written);
    run.model.bytes = twin;
  }

  if ((flags & 1) != 0 && feedStandardInput(written)) {
    run.standard = true;
    rt::assign(file, "");
  } else {
    fuzz::writeScratch("IN.TXT", written);
    rt::assign(file, fuzz::scratch() + "IN.TXT");
  }
  int leaked = 0;
  fuzz::Outcome outcome = fuzz::guarded(runOps, &run, &leaked);
  if (outcome.returned) {
    expectEqual("files left open", 0, leaked);
  } else {
    // Only a rejected number ends a checked run, at the operation that read it.
    expectEqual("a checked run ends only through a rejected number", 106, outcome.exitCode);
    expectEqual("the rejection is the model's", 106, run.model.pending);
    if (!run.checked) fuzz::fail("an unchecked run ended", 0, outcome.exitCode);
  }
  return 0;
}
