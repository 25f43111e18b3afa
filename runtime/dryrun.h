// Dry runs (--check): a program's reading steps run one after the other as
// in a real run, and a step that would end the program hands back how the
// real run would end instead. What the steps write on standardOutput is kept
// aside; the check's own lines go to a text file of their own on the
// process's standard output. Files can be described by reading them through,
// which changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure.h"
#include "shortstring.h"
#include "textfile.h"

namespace rt {

// How a step ended that did not return: the exit code that the real run
// would end with and, for a run-time error, the site of the failing call.
struct StepStop {
  int exitCode = 0;
  bool runError = false;
  Site site;
};

// Starts the dry run: from here on RunError and halt throw a StepStop, and
// what is written on standardOutput is kept (keptOutput), not shown. `out`
// is bound to the process's standard output for the check's own lines.
void startDryRun(TextFile& out);

// Runs step; false, with the stop filled in, when it would have ended the
// program. The code left pending by a stop is cleared, so that the next step
// starts as a real run's would.
template <typename Step>
bool runStep(Step&& step, StepStop& stop) {
  try {
    step();
    return true;
  } catch (const StepStop& stopped) {
    stop = stopped;
    pendingError = 0;
    return false;
  }
}

// The text that standardOutput got since the last clearKeptOutput, its
// first 255 characters.
std::string_view keptOutput();
void clearKeptOutput();

// The report a real run writes for a run-time error, without its line end:
// "Runtime error 002 at 0012:0021.".
ShortString reportText(const StepStop& stop);

// Ends the dry run: closes out and ends the program with the exit code.
[[noreturn]] void endDryRun(TextFile& out, int exitCode);

// What a file holds, found by opening it read-only and reading it through.
struct FileFacts {
  static constexpr std::size_t pathSize = 1024;
  std::uint16_t pathCode = 0;  // what resolving the name gave: 0, or a DOS error
  char hostPath[pathSize] = {};
  std::uint16_t code = 0;  // 0: read through; else the error of opening or reading
  std::uint32_t size = 0;
  // Text: what lies before the first character 26 (the end of the text).
  std::uint32_t lines = 0;
  std::uint32_t crLf = 0;    // CR LF pairs
  std::uint32_t loneLf = 0;  // LF with no CR before it
  std::uint32_t loneCr = 0;  // CR with no LF after it
  bool endMark = false;      // a character 26 stands before the physical end
};

// Reads the file that a DOS name gives (cut at 79 characters, as assign
// does); the name must not be empty.
FileFacts inspectFile(std::string_view dosName);

// The line-end style in words: "CR LF", "LF only", "CR only", "no line
// end", or "mixed (...)" with the counts. Writes into text, returns its view.
std::string_view lineEndStyle(const FileFacts& facts, char (&text)[96]);

// True when a name would be read differently from its CR LF twin: it holds
// an LF that no CR comes before.
inline bool hasLoneLf(const FileFacts& facts) { return facts.loneLf != 0; }

// A DOS error number in words, and for a missing path on a drive letter
// that no DOS_DRIVE_X maps, what to set: "drive C: is not mapped (set
// DOS_DRIVE_C to its host directory)".
std::string_view causeInWords(std::uint16_t code, std::string_view dosName, char (&text)[96]);

// One line of a check's output, built in a fixed buffer.
struct CheckLine {
  char text[2048];
  std::size_t length = 0;
};

void put(CheckLine& line, std::string_view text);
void putNumber(CheckLine& line, std::int64_t value);
// A text from a file, in double quotes: control characters as ^X, bytes
// 127 and above as \xNN, so that it cannot move the cursor.
void putQuoted(CheckLine& line, std::string_view text);
void putFixed(CheckLine& line, double value, int decimals);
// "DOSNAME (HOSTPATH)", or the DOS name and the failure when it resolves to
// none.
void putNames(CheckLine& line, std::string_view dosName, const FileFacts& facts);

// Writes the line with "! " before it for a problem and "  " otherwise, and
// a line end; clears it.
void writeCheckLine(TextFile& out, CheckLine& line, bool problem);

}  // namespace rt
