// quorvel --check: the steps of a real run, one after the other, each given
// what the earlier ones read. A step that would end the run is noted and the
// check goes on with whatever does not depend on it; the display file is
// only looked at, never created.
#include "check.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "areaflags.h"
#include "areareport.h"
#include "check/filelines.h"
#include "controlfile.h"
#include "dropfile.h"
#include "homedirectory.h"
#include "rt/dosfile.h"
#include "rt/failure.h"
#include "rt/recordfile.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"

namespace quorvel {

namespace {

using Check = check::CheckRun;
using check::describeRecords;
using check::describeText;
using check::emit;
using check::finishCheck;
using check::noteStop;
using check::notRead;
using check::putCause;
using check::putSize;
using check::putStop;
using check::stopLine;

// A directory that file names are appended to directly must end with a
// backslash (or be empty, for the current directory).
void directoryLine(Check& c, std::string_view what, rt::ShortString directory) {
  put(c.line, what);
  put(c.line, ": ");
  putQuoted(c.line, directory.view());
  std::string_view d = directory.view();
  bool joined = !d.empty() && d.back() != '\\' && d.back() != '/' && d.back() != ':';
  if (joined) put(c.line, ": names are appended to it directly, so it should end with \"\\\"");
  if (d.empty()) put(c.line, " (the current directory)");
  emit(c, joined);
}

struct Caller {
  std::optional<std::int16_t> userIndex;
  std::optional<AccessFlags> flags;
  std::optional<std::int16_t> securityLevel;
  bool dropFileMissing = false;
};

void readCaller(Check& c, rt::ShortString dropDirectory, const std::optional<rt::ShortString>& home,
                std::optional<std::int16_t> conferences, std::optional<std::int16_t> areas,
                Caller& caller) {
  rt::ShortString dropName = rt::concat(dropDirectory.view(), dropFileName);
  check::FileFacts drop = describeText(c, "drop file", dropName.view());
  rt::StepStop stop;
  std::int16_t index = 0;
  if (rt::runStep([&] { index = readUserIndex(dropDirectory); }, stop)) {
    caller.userIndex = index;
    put(c.line, "user number (drop file line 1): ");
    putNumber(c.line, index + 1);
    emit(c);
  } else {
    caller.dropFileMissing = !stop.runError;
    stopLine(c, "drop file", dropName.view(), drop, stop);
  }

  if (!home || !conferences || !areas || !caller.userIndex) {
    notRead(c, rt::concat("user supplement file ", userFileName).view(),
            "it needs the home directory, both counts and the user number");
  } else {
    rt::ShortString usersName = rt::concat(home->view(), userFileName);
    check::FileFacts users =
        describeRecords(c, "user supplement file", usersName.view(), userWordSize);
    std::int32_t recordSize = userRecordSize(*conferences, *areas);
    AccessFlags flags;
    if (rt::runStep([&] { flags = readAreaFlags(dropDirectory, *home, *conferences, *areas); },
                    stop)) {
      caller.flags = flags;
      put(c.line, "the caller's area flags (record of ");
      putNumber(c.line, recordSize);
      put(c.line, " bytes at byte ");
      putNumber(c.line, std::int64_t{recordSize} * *caller.userIndex);
      put(c.line, "): ");
      int set = 0;
      for (int a = 1; a <= *areas; ++a) set += flags.areaFlags[a] ? 1 : 0;
      put(c.line, set == 0 ? "none set" : set == 1 ? "set for area " : "set for areas ");
      for (int a = 1, shown = 0; a <= *areas; ++a) {
        if (!flags.areaFlags[a]) continue;
        if (shown++ > 0) put(c.line, ", ");
        putNumber(c.line, a);
      }
      emit(c);
    } else {
      stopLine(c, "user supplement file", usersName.view(), users, stop);
    }
  }

  if (caller.dropFileMissing) {
    notRead(c, "security level", "there is no drop file");
    return;
  }
  std::int16_t level = 0;
  if (rt::runStep([&] { level = readSecurityLevel(dropDirectory); }, stop)) {
    caller.securityLevel = level;
    put(c.line, "security level (drop file line 4): ");
    putNumber(c.line, level);
    emit(c);
  } else {
    stopLine(c, "drop file", dropName.view(), drop, stop);
  }
}

// What creating the display file would do, found without creating it: the
// name's directories must resolve, an existing file must open for writing
// (a read-only file or a directory gives 5, as create would), and the
// directory must let the run make its temporary file (5 otherwise).
void checkDisplayFile(Check& c, rt::ShortString homeDirectory) {
  rt::ShortString name = displayFileName(homeDirectory);
  rt::StepStop stop;
  if (!rt::runStep([&] { requireWholeDisplayName(name); }, stop)) {
    put(c.line, "display file: ");
    putQuoted(c.line, name.view());
    put(c.line, ": the name is longer than ");
    putNumber(c.line, rt::longestName);
    put(c.line, " characters and would be cut");
    putStop(c, stop);
    emit(c, true);
    noteStop(c, stop.exitCode);
    return;
  }
  check::FileFacts facts = check::inspectFile(name.view());
  // The run's own create, which stops at the stage: the path, a read-only
  // entry or a directory, and a directory that takes no temporary file
  // beside it stop it with the run's report.
  rt::TextFile displayFile;
  bool staged = rt::runStep([&] { createDisplayFile(homeDirectory, displayFile); }, stop);
  rt::ForetoldStage foretold = rt::foretoldStage();
  // From the create on, the run holds the display file and, while it is
  // staged, its temporary's lock: the opens after it meet the limit on
  // open files there.
  std::uint16_t code = 0;
  if (staged) code = foretold.writeCode;
  if (code == 0 && staged) code = holdHandles(c, foretold.way == rt::InPlace::no ? 2 : 1);
  put(c.line, "display file: ");
  putNames(c.line, name.view());
  if (!staged) {
    put(c.line, ": cannot be written: ");
    putCause(c, static_cast<std::uint16_t>(stop.exitCode), name.view());
    putStop(c, stop);
    emit(c, true);
    noteStop(c, stop.exitCode);
    return;
  }
  if (code != 0) {
    put(c.line, ": cannot be written: ");
    putCause(c, code, name.view());
    // A device that takes no bytes (a full one) opens, and fails the first
    // write.
    bool atWrite = code == foretold.writeCode;
    put(c.line, c.stopped ? "; a real run would end with error "
                : atWrite ? "; a real run ends at its first write with error "
                          : "; a real run ends here with error ");
    putNumber(c.line, code);
    emit(c, true);
    noteStop(c, code);
    return;
  }
  if (facts.code == rt::err::fileNotFound) {
    put(c.line, ": would be created (its directory is there)");
  } else {
    put(c.line, ": would be replaced (");
    putSize(c, facts.size);
    put(c.line, " now, not read-only)");
  }
  // Which way: a new file put in its place by one rename, or written in
  // place, as a real run then warns.
  if (foretold.way == rt::InPlace::no) {
    put(c.line, facts.code == rt::err::fileNotFound ? "" : ", whole by one rename");
  } else if (foretold.way != rt::InPlace::device) {
    put(c.line, ", written in place: ");
    put(c.line, rt::dosInPlaceReason(foretold.way));
  }
  emit(c, putOtherSpellings(c, name.view()));
}

// The description as the report shows it: 40 bytes, a zero byte as a blank;
// the blanks at its end are left out here.
void putDescription(Check& c, const FileAreaRecord& area) {
  char text[40];
  std::size_t length = 0;
  for (std::size_t i = 0; i < sizeof text; ++i) {
    text[i] = area.description[i] == 0 ? ' ' : area.description[i];
    if (text[i] != ' ') length = i + 1;
  }
  putQuoted(c.line, {text, length});
}

void putSeen(Check& c, const FileAreaRecord& area, std::int32_t number, const Caller& caller,
             std::optional<bool>& seen) {
  if (area.accessMode == 1) {
    if (!caller.flags) {
      put(c.line, "seen or not: unknown (access mode 1, the caller's flags are not known)");
      return;
    }
    seen = isSeen(area, number, *caller.flags, 0);
    put(c.line, *seen ? "seen (access mode 1, the caller's flag is set)"
                      : "not seen (access mode 1, the caller's flag is not set)");
    return;
  }
  if (!caller.securityLevel) {
    put(c.line, "seen or not: unknown (the security level is not known)");
    return;
  }
  seen = isSeen(area, number, AccessFlags{}, *caller.securityLevel);
  put(c.line, *seen ? "seen (security level " : "not seen (security level ");
  putNumber(c.line, *caller.securityLevel);
  put(c.line, *seen ? " >= " : " < ");
  putNumber(c.line, area.minSecurity);
  put(c.line, ")");
}

struct Totals {
  std::int32_t areas = 0;
  std::int32_t files = 0;
  double megabytes = 0;  // the rows' values added unrounded, as the report does
};

// A tab in the name column of an entry: the column is 14 characters,
// whatever a tab looks like, so the size is read from a wrong place.
bool putTabbedNames(Check& c, const check::FileFacts& facts) {
  if (facts.tabbedNames == 0) return false;
  put(c.line, "; a tab in the name column (the first 14 characters) of line ");
  putNumber(c.line, facts.firstTabbedName);
  if (facts.tabbedNames > 1) {
    put(c.line, " and ");
    putNumber(c.line, facts.tabbedNames - 1);
    put(c.line, facts.tabbedNames == 2 ? " more" : " more lines");
  }
  put(c.line, ": the size is read after the 14th character, not after the tab");
  return true;
}

// The list of one area: read for every area, so that a list that fails
// shows, but it stops the real run only when the caller sees the area.
void checkList(Check& c, const FileAreaRecord& area, std::optional<bool> seen, Totals& totals) {
  std::string_view path = listPathOf(area);
  if (path.empty()) {
    put(c.line, "  list: none (an empty path counts 0 files)");
    emit(c);
    return;
  }
  rt::ShortString name = rt::shortString(path);
  check::FileFacts facts = check::inspectFile(name.view());
  put(c.line, "  list: ");
  putNames(c.line, name.view());
  put(c.line, ": ");
  // A pipe, socket or device is opened only where the run would open it:
  // for an area that this caller sees.
  if (facts.notDisk && seen.has_value() && !*seen) {
    put(c.line,
        "a pipe, socket or device, not opened: this caller does not see the area; a "
        "caller who does gets 0 files");
    emit(c, true);
    return;
  }
  ListCount count;
  rt::StepStop stop;
  if (!rt::runStep([&] { count = countList(name.view()); }, stop)) {
    putCause(c, static_cast<std::uint16_t>(stop.exitCode), name.view());
    (void)putTabbedNames(c, facts);  // perhaps why
    if (seen.value_or(false)) {
      putStop(c, stop);
      noteStop(c, stop.exitCode);
    } else {
      put(c.line, "; it would end a run of a caller who sees the area with ");
      put(c.line, rt::reportText(stop).view());
    }
    emit(c, true);
    return;
  }
  // A list that cannot be read shows 0 files: a problem where the caller
  // sees the area; of an area that this run does not show it is only told.
  if (count.unreadable != 0) {
    put(c.line, "cannot be read: ");
    putCause(c, count.unreadable, name.view());
    put(c.line, seen.value_or(true) ? "; the area shows 0 files"
                                    : "; a caller who sees the area gets 0 files");
    emit(c, seen.value_or(true));
    return;
  }
  double megabytes = count.listBytes / megabyte;
  putNumber(c.line, count.fileCount);
  put(c.line, count.fileCount == 1 ? " file, " : " files, ");
  putFixed(c.line, megabytes, 1);
  put(c.line, " MB; ");
  bool problem = false;
  if (facts.notDisk) {
    put(c.line, "a device or a pipe, not read through by the check");
  } else {
    putSize(c, facts.size);
    put(c.line, ", ");
    putNumber(c.line, facts.lines);
    put(c.line, facts.lines == 1 ? " line, " : " lines, ");
    problem = putLineEnds(c, facts);
    problem = putTabbedNames(c, facts) || problem;
  }
  problem = putOtherSpellings(c, name.view()) || problem;
  emit(c, problem);
  if (seen.value_or(false)) {
    totals.files += count.fileCount;
    totals.megabytes += megabytes;
  }
}

// The areas as the report goes through them: every record of the area file,
// in order, with whether the caller sees it and its list.
void checkAreas(Check& c, rt::ShortString homeDirectory, const Caller& caller) {
  rt::RecordFile areas;
  rt::StepStop stop;
  rt::ShortString name = rt::concat(homeDirectory.view(), reportAreaFileName);
  if (!rt::runStep([&] { openAreaFile(homeDirectory, areas); }, stop)) {
    stopLine(c, "area file", name.view(), check::inspectFile(name.view()), stop);
    return;
  }
  Totals totals;
  std::int32_t number = 0;
  bool more = true;
  while (more) {
    FileAreaRecord area;
    bool read = rt::runStep([&] { more = readNextArea(areas, area); }, stop);
    if (!read) {
      stopLine(c, "area file", name.view(), check::inspectFile(name.view()), stop);
      return;
    }
    if (!more) break;
    ++number;
    put(c.line, "area ");
    putNumber(c.line, number);
    put(c.line, " ");
    putDescription(c, area);
    put(c.line, ": ");
    std::optional<bool> seen;
    putSeen(c, area, number, caller, seen);
    emit(c);
    if (seen.value_or(false)) ++totals.areas;
    checkList(c, area, seen, totals);
  }
  rt::unchecked::close(areas);
  rt::pendingError = 0;
  put(c.line, "totals of the areas seen: ");
  putNumber(c.line, totals.areas);
  put(c.line, totals.areas == 1 ? " area, " : " areas, ");
  putNumber(c.line, totals.files);
  put(c.line, totals.files == 1 ? " file, " : " files, ");
  putFixed(c.line, totals.megabytes, 1);
  put(c.line, " MB");
  emit(c);
}

}  // namespace

void runCheck(std::string_view controlFileName) {
  Check c;
  check::startCheck(c, "quorvel");

  rt::TextFile controlFile;
  rt::ShortString dropDirectory;
  rt::StepStop stop;
  check::FileFacts control = describeInput(c, "control file", controlFileName);
  if (!rt::runStep([&] { dropDirectory = openControlFile(controlFileName, controlFile); }, stop)) {
    stopLine(c, "control file", controlFileName, control, stop);
    notRead(c, "everything else", "the control file names the drop directory");
    finishCheck(c);
  }
  directoryLine(c, "drop directory (control line 1)", dropDirectory);

  std::optional<rt::ShortString> home;
  rt::ShortString systemName = rt::concat(dropDirectory.view(), systemFileName);
  check::FileFacts system = describeRecords(c, "system file", systemName.view(), systemRecordSize);
  rt::ShortString homeText;
  if (rt::runStep([&] { homeText = readHomeDirectory(dropDirectory); }, stop)) {
    home = homeText;
    rt::ShortString what = rt::concat(rt::concat("home directory (", systemFileName).view(), ")");
    directoryLine(c, what.view(), homeText);
  } else {
    stopLine(c, "system file", systemName.view(), system, stop);
  }

  std::optional<std::int16_t> conferences;
  std::optional<std::int16_t> areas;
  if (home) {
    rt::ShortString name = rt::concat(home->view(), conferenceFileName);
    check::FileFacts facts =
        describeRecords(c, "conference file", name.view(), conferenceRecordSize);
    std::int16_t count = 0;
    if (rt::runStep([&] { count = countConferences(*home); }, stop)) {
      conferences = count;
      put(c.line, "conferences: ");
      putNumber(c.line, count);
      emit(c);
    } else {
      stopLine(c, "conference file", name.view(), facts, stop);
    }
    name = rt::concat(home->view(), areaFileName);
    facts = describeRecords(c, "area file", name.view(), areaRecordSize);
    if (rt::runStep([&] { count = countFileAreas(*home); }, stop)) {
      areas = count;
      put(c.line, "file areas: ");
      putNumber(c.line, count);
      emit(c);
    } else {
      stopLine(c, "area file", name.view(), facts, stop);
    }
  } else {
    rt::ShortString both = rt::concat(rt::concat(conferenceFileName, " and ").view(), areaFileName);
    notRead(c, both.view(), "the home directory is not known");
  }

  Caller caller;
  readCaller(c, dropDirectory, home, conferences, areas, caller);

  if (home) {
    checkDisplayFile(c, *home);
  } else {
    notRead(c, "display file", "the home directory is not known");
  }

  rt::ShortString prefix;
  if (rt::runStep([&] { prefix = readDisplayPrefix(controlFile); }, stop)) {
    put(c.line, "display file's first text (control line 4): ");
    putQuoted(c.line, prefix.view());
    emit(c);
  } else {
    stopLine(c, "control file", controlFileName, control, stop);
  }

  if (home) {
    checkAreas(c, *home, caller);
  } else {
    notRead(c, "areas", "the home directory is not known");
  }

  if (!rt::runStep([&] { closeControlFile(controlFile); }, stop)) {
    stopLine(c, "control file", controlFileName, control, stop);
  }
  finishCheck(c);
}

}  // namespace quorvel
