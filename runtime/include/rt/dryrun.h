// Dry runs (--check): a program's reading steps run one after the other as
// in a real run, and a step that would end the program hands back how the
// real run would end instead. What the steps write on standardOutput is kept
// aside; the check's own lines go to a text file of their own on the
// process's standard output. Files can be described by reading them through,
// which changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace rt {

// How a step ended that did not return: the exit code that the real run
// would end with and, for a run-time error, the site of the failing call.
struct StepStop {
  int exitCode = 0;
  bool runError = false;
  Site site;
};

// Runs step; false, with the stop filled in, when it would have ended the
// program. The code left pending by a stop is cleared, and the files the
// step opened and did not close are closed, so that the next step starts as
// a real run's would: with the handles a real run has. A file that such a
// step left open is closed then; closing it again does nothing.
template <typename Step>
[[nodiscard]] bool runStep(Step&& step, StepStop& stop) {
  std::uint32_t mark = dosOpenMark();
  try {
    step();
    return true;
  } catch (const StepStop& stopped) {
    stop = stopped;
    dosCloseSince(mark);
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
  // Lines that do not start with a blank and hold a tab in their first 14
  // characters (the name column of a file list), and the first of them.
  std::uint32_t tabbedNames = 0;
  std::uint32_t firstTabbedName = 0;
  bool notDisk = false;  // a device or a pipe: opened, not read through
};

// Reads the file that a DOS name gives (cut at 79 characters, as assign
// does); the name must not be empty.
FileFacts inspectFile(std::string_view dosName);

// The line-end style in words: "CR LF", "LF only", "CR only", "no line
// end", or "mixed (...)" with the counts. Writes into text, returns its view.
std::string_view lineEndStyle(const FileFacts& facts, char (&text)[96]);

// True when a name would be read differently from its CR LF twin: it holds
// an LF that no CR comes before.
inline bool hasLoneLf(const FileFacts& facts) {
  return facts.loneLf != 0;
}

// One line of a check's output, built in a fixed buffer.
struct CheckLine {
  char text[2048];
  std::size_t length = 0;
};

void put(CheckLine& line, std::string_view text);
void putNumber(CheckLine& line, std::int64_t value);
// A text from a file: control characters as ^X, bytes 127 and above as
// \xNN, so that it cannot move the cursor. putQuoted puts double quotes
// around it.
void putShown(CheckLine& line, std::string_view text);
void putQuoted(CheckLine& line, std::string_view text);
void putFixed(CheckLine& line, double value, int decimals);
// "DOSNAME (HOSTPATH)", or the DOS name alone when it resolves to no path,
// as the diagnostics on standard error name files.
void putNames(CheckLine& line, std::string_view dosName, const FileFacts& facts);

// Writes the line with "! " before it for a problem and "  " otherwise, and
// a line end; clears it.
void writeCheckLine(TextFile& out, CheckLine& line, bool problem);

// One check: its output, the line being built, and how the real run would
// end.
struct CheckRun {
  TextFile out;  // the process's standard output
  CheckLine line;
  bool stopped = false;  // a step would have ended the real run
  int exitCode = 0;      // the real run's: that of the first step that ends it
  int problems = 0;      // lines marked "!"
  // Handles held from where the run creates its output file on, as the
  // run holds that file and its temporary's lock (holdHandles).
  HostFile held[2];
};

// Holds count (at most 2) more handles of the process for the rest of the
// check, as the run holds the files it creates from here on, so that every
// later open meets the limit where the run's would: 0, or the code that the
// run's create would end with (4 when no handle is left; then none is held).
[[nodiscard]] std::uint16_t holdHandles(CheckRun& c, int count);

// Starts the dry run: from here on RunError and halt throw a StepStop, what
// is written on standardOutput is kept (keptOutput), not shown, and the
// diagnostics on standard error are muted. The check's own lines go to
// c.out, the first one naming the program.
void startDryRun(CheckRun& c, std::string_view program);

// Writes the line built in c.line, marked "!" for a problem.
void emit(CheckRun& c, bool problem = false);

// A step would end the real run with the exit code; the first one counts.
void noteStop(CheckRun& c, int exitCode);

// The cause in words, as the diagnostics give it, and the number: "file not
// found (2)".
void putCause(CheckRun& c, std::uint16_t code, std::string_view dosName);
void putSize(CheckRun& c, std::uint32_t size);

// "; a real run ends here with Runtime error 002 at 0012:0021." (or "would
// end here" after an earlier stop), or for a halt, the text the step showed
// and its exit code.
void putStop(CheckRun& c, const StepStop& stop);

// The line of a step that stopped: what it was reading, why, and how the
// real run ends; notes the stop.
void stopLine(CheckRun& c, std::string_view what, std::string_view dosName, const FileFacts& facts,
              const StepStop& stop);

// "; also present as NAME2 in its directory: a run uses NAME1" when the
// file's name matches more entries than one without regard to case (the
// run takes one of them), and true then; nothing and false otherwise.
bool putOtherSpellings(CheckRun& c, std::string_view dosName, const FileFacts& facts);

// The line-end style, and true for a problem: a lone LF, which DOS text
// reads as an ordinary character unless DOS_LINE_ENDS=any.
bool putLineEnds(CheckRun& c, const FileFacts& facts);

// A text file as found: names, size, lines and line-end style; a lone LF
// marks it as a problem, since DOS text reads it as an ordinary character.
// A file that cannot be read gets no line: the step that opens it tells why.
FileFacts describeText(CheckRun& c, std::string_view what, std::string_view dosName);

// The file a program reads first, as describeText gives it, or for an empty
// name "WHAT: standard input".
FileFacts describeInput(CheckRun& c, std::string_view what, std::string_view dosName);

// A record file as found: names, size and whole records.
FileFacts describeRecords(CheckRun& c, std::string_view what, std::string_view dosName,
                          std::uint32_t recordSize);

// "WHAT: not read: WHY", for a step that needs what an earlier one lacked.
void notRead(CheckRun& c, std::string_view what, std::string_view why);

// Writes the result line and ends the program with the real run's exit code.
[[noreturn]] void finishCheck(CheckRun& c);

}  // namespace rt
