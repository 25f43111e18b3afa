// A check's course: its first lines, one line per item, the stops of the
// steps as the real run would end there, and the result line.
#include "check/checkrun.h"

#include "check_modules.h"
#include "rt/failure.h"
#include "rt/failurecause.h"
#include "rt/modulenumbers.h"
#include "rt/program.h"
#include "settingslines.h"

namespace check {

namespace {

// Writes the line with "! " before it for a problem and "  " otherwise, and
// a line end; clears it.
void writeCheckLine(rt::TextFile& out, CheckLine& line, bool problem) {
  rt::unchecked::writeString(out, problem ? "! " : "  ");
  rt::unchecked::writeString(out, {line.text, line.length});
  rt::unchecked::writeLineEnd(out);
  rt::pendingError = 0;
  line.length = 0;
}

}  // namespace

void startCheck(CheckRun& c, std::string_view program) {
  rt::addLibraryModules(modules);
  rt::assign(c.out, "");
  rt::unchecked::create(c.out);
  rt::startDryRun();
  put(c.line, program);
  put(c.line, " --check: what a run would read, in its order; nothing is written");
  emit(c);
  describeSettings(c);
}

void emit(CheckRun& c, bool problem) {
  if (problem) ++c.problems;
  writeCheckLine(c.out, c.line, problem);
}

// The first stop decides the exit code: the real run ends there.
void noteStop(CheckRun& c, int exitCode) {
  if (c.stopped) return;
  c.stopped = true;
  c.exitCode = exitCode;
}

void putCause(CheckRun& c, std::uint16_t code, std::string_view dosName) {
  char text[shownPathMax + 96];
  std::size_t n = rt::describeCause(code, dosName, text, sizeof text);
  putShown(c.line, {text, n});
  put(c.line, " (");
  putNumber(c.line, code);
  put(c.line, ")");
}

void putSize(CheckRun& c, std::uint32_t size) {
  putNumber(c.line, size);
  put(c.line, size == 1 ? " byte" : " bytes");
}

// "; a real run ends here with Runtime error 002 at 0012:0021." or, for the
// drop-file message, with that message and exit code 9.
void putStop(CheckRun& c, const rt::StepStop& stop) {
  if (stop.runError) {
    put(c.line, c.stopped ? "; a real run would end here with " : "; a real run ends here with ");
    put(c.line, rt::reportText(stop).view());
    return;
  }
  std::string_view shown = rt::keptOutput();
  while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n')) shown.remove_suffix(1);
  put(c.line, "; a real run shows ");
  putQuoted(c.line, shown);
  put(c.line, " and ends with exit code ");
  putNumber(c.line, stop.exitCode);
}

// A step that stopped: what it was reading, why, and how the run ends.
void stopLine(CheckRun& c, std::string_view what, std::string_view dosName, const FileFacts& facts,
              const rt::StepStop& stop) {
  put(c.line, what);
  put(c.line, ": ");
  putNames(c.line, dosName);
  put(c.line, ": ");
  std::uint16_t code = static_cast<std::uint16_t>(stop.exitCode);
  if (!stop.runError && facts.code != 0) code = facts.code;  // why the probe failed
  if (stop.runError || facts.code != 0) putCause(c, code, dosName);
  putStop(c, stop);
  emit(c, true);
  noteStop(c, stop.exitCode);
  rt::clearKeptOutput();
}

void notRead(CheckRun& c, std::string_view what, std::string_view why) {
  put(c.line, what);
  put(c.line, ": not read: ");
  put(c.line, why);
  emit(c);
}

std::uint16_t holdHandles(CheckRun& c, int count) {
  constexpr int most = sizeof c.held / sizeof c.held[0];
  for (int i = 0; i < count && i < most; ++i) {
    if (std::uint16_t code = rt::dosHoldHandle(c.held[i]); code != 0) {
      for (int k = 0; k < i; ++k) (void)rt::dosClose(c.held[k]);
      return code;
    }
  }
  return 0;
}

void finishCheck(CheckRun& c) {
  if (c.stopped) {
    put(c.line, "result: a real run would end with exit code ");
    putNumber(c.line, c.exitCode);
  } else {
    put(c.line, "result: a real run would succeed (exit code 0)");
  }
  if (c.problems > 0) {
    put(c.line, "; ");
    putNumber(c.line, c.problems);
    put(c.line, c.problems == 1 ? " line above marked \"!\"" : " lines above marked \"!\"");
  }
  writeCheckLine(c.out, c.line, c.stopped || c.problems > 0);
  rt::endDryRun();
  rt::unchecked::close(c.out);
  rt::pendingError = 0;
  rt::halt(c.exitCode);
}

}  // namespace check
