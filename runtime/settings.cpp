// The settings: the environment first, then the settings file, which is
// read whole into a fixed buffer once and parsed in place.
#include "rt/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "dosname.h"
#include "rt/diagnostic.h"

namespace rt {

namespace {

// Looks up settings by name and tells where a value came from; a non-empty environment variable
// wins over the same name in the settings file. The first query that needs the file loads it:
// loadFile picks the path and has the text read into fileText, parseText cuts it into lines, and
// parseLine records accepted values as pointers into that buffer. The results sit in loaded until
// forgetSettings clears them, after which the next such query reads the file again. A bad line
// costs a warning, not the rest of the file.
constexpr const char* knownNames[] = {
    "DOS_DRIVE_A", "DOS_DRIVE_B",   "DOS_DRIVE_C",   "DOS_DRIVE_D",          "DOS_DRIVE_E",
    "DOS_DRIVE_F", "DOS_DRIVE_G",   "DOS_DRIVE_H",   "DOS_DRIVE_I",          "DOS_DRIVE_J",
    "DOS_DRIVE_K", "DOS_DRIVE_L",   "DOS_DRIVE_M",   "DOS_DRIVE_N",          "DOS_DRIVE_O",
    "DOS_DRIVE_P", "DOS_DRIVE_Q",   "DOS_DRIVE_R",   "DOS_DRIVE_S",          "DOS_DRIVE_T",
    "DOS_DRIVE_U", "DOS_DRIVE_V",   "DOS_DRIVE_W",   "DOS_DRIVE_X",          "DOS_DRIVE_Y",
    "DOS_DRIVE_Z", "DOS_NAME_CASE", "DOS_LINE_ENDS", "PELLUCID_OWN_ADDRESS",
};
constexpr std::size_t knownCount = std::size(knownNames);

// The order matters: choiceSetting returns the position of the matching word, so "LOWER" gives 1,
// and checkSettings falls back on position 0.
constexpr const char* nameCaseWords[] = {"asis", "lower", "upper"};

// A setting as the file gives it: the value (in fileText), and its line.
struct FileSetting {
  const char* value = "";
  int line = 0;  // 0: the file does not set it
};

struct Loaded {
  bool done = false;
  SettingsFileFacts facts;
  char path[hostPathMax] = {};
  // Indexed like knownNames, by the result of indexOf.
  FileSetting settings[knownCount];
  SettingsProblem problems[settingsProblemsKept];  // the first ones, for a dry run
};

Loaded loaded;
char fileText[settingsFileMax + 1];  // one more for the zero after a last value

// Takes a length because a name in the file has no zero after it. The match is exact, case
// included; -1 means the name is unknown.
int indexOf(const char* name, std::size_t length) {
  for (std::size_t i = 0; i < knownCount; ++i) {
    if (std::strlen(knownNames[i]) == length && std::memcmp(knownNames[i], name, length) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int indexOf(const char* name) {
  return indexOf(name, std::strlen(name));
}

// A variable that is set but empty counts as not set, so the file's value can still apply.
const char* environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A line's problem: one warning now, and kept for a dry run.
void noteProblem(int line, std::initializer_list<std::string_view> parts) {
  // The slot is picked before the count goes up. The count goes on past the last slot, so later
  // problems are still warned about and counted, just not kept.
  SettingsProblem* kept = loaded.facts.problems < static_cast<int>(settingsProblemsKept)
                              ? &loaded.problems[loaded.facts.problems]
                              : nullptr;
  ++loaded.facts.problems;
  char text[sizeof SettingsProblem::text];
  std::size_t n = 0;
  for (std::string_view part : parts) {
    for (char c : part) {
      // Text that does not fit is cut, with one byte held back for the zero.
      if (n + 1 < sizeof text) text[n++] = c;
    }
  }
  text[n] = '\0';
  if (kept != nullptr) {
    kept->line = line;
    std::memcpy(kept->text, text, n + 1);
  }
  // Room for the longest int, "-2147483648": 11 characters and the zero.
  char number[12];
  std::snprintf(number, sizeof number, "%d", line);
  writeDiagnostic({"warning: ", loaded.path, ":", number, ": ", text});
}

// At most 64 characters of a name from the file, for a warning.
std::string_view shownName(std::string_view name) {
  return name.substr(0, 64);
}

// Takes one line without its line end. For example, DOS_NAME_CASE = "lower" splits at the first
// equals sign, loses the blanks around both halves and then the quotes, and stores lower.
void parseLine(char* start, std::size_t length, int line) {
  std::string_view text = trimmed({start, length});
  // Only a # that starts the line makes a comment; one after a value belongs to the value.
  if (text.empty() || text.front() == '#') return;
  // Values are handed out as zero-terminated strings, so a zero byte inside one would cut it short
  // unnoticed.
  if (text.find('\0') != std::string_view::npos) {
    noteProblem(line, {"holds a zero byte; line ignored"});
    return;
  }
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    noteProblem(line, {"not NAME=VALUE; line ignored"});
    return;
  }
  std::string_view name = trimmed(text.substr(0, equals));
  std::string_view value = trimmed(text.substr(equals + 1));
  // Takes off one matching pair, and blanks inside it survive. The size check keeps a lone quote
  // from counting as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  int index = indexOf(name.data(), name.size());
  if (index < 0) {
    if (name.empty()) {
      noteProblem(line, {"no name before \"=\"; line ignored"});
    } else if (name == settingsFileVariable) {
      noteProblem(line, {name, " is read from the environment only; line ignored"});
    } else {
      noteProblem(line, {"unknown setting ", shownName(name), "; line ignored"});
    }
    return;
  }
  FileSetting& setting = loaded.settings[index];
  // A line number other than 0 means an earlier line set this name. The later line replaces it,
  // even with an empty value, which settingValue then treats as not set.
  if (setting.line != 0) {
    char first[12];
    std::snprintf(first, sizeof first, "%d", setting.line);
    noteProblem(line, {name, " is set again (first on line ", first, "); this line counts"});
  }
  // The value ends where a quote, a blank or the line end was: it is cut
  // there in place. value lies inside fileText, which has a byte to spare.
  char* end = const_cast<char*>(value.data()) + value.size();
  *end = '\0';
  setting.value = value.data();
  setting.line = line;
  // Counts accepted lines, so a name set twice adds two.
  ++loaded.facts.settings;
}

// Lines end in LF, with or without a CR before it.
void parseText(std::size_t size) {
  std::size_t start = 0;
  int line = 0;
  while (start < size) {
    ++line;
    std::size_t end = start;
    while (end < size && fileText[end] != '\n') ++end;
    // Fixed before a CR is dropped and before parseLine may write a zero over the LF. In
    // "A=1\r\nB=2" the first line ends at 3 and the next starts at 5; the last line ends at 8, the
    // size, and 9 stops the loop.
    std::size_t next = end + 1;
    if (end > start && fileText[end - 1] == '\r') --end;
    parseLine(fileText + start, end - start, line);
    start = next;
  }
}

// Internal to this translation unit, so the platform's include at the end has to define it.
SettingsFileState hostReadSettingsFile(const char* path, char* data, std::size_t size,
                                       std::size_t& got, char (&why)[settingsReasonSize]);

void loadFile() {
  SettingsFileFacts& facts = loaded.facts;
  // Asked of getenv directly, not through environmentValue: a variable set to nothing must stay
  // distinct from an unset one. Empty means no file is read, while unset means the default path.
  const char* named = std::getenv(settingsFileVariable);
  const char* path = named != nullptr ? named : settingsDefaultPath();
  facts.named = named != nullptr;
  if (path == nullptr || path[0] == '\0') return;
  std::size_t length = std::strlen(path);
  if (length >= sizeof loaded.path) length = sizeof loaded.path - 1;
  std::memcpy(loaded.path, path, length);
  loaded.path[length] = '\0';
  facts.path = loaded.path;

  std::size_t size = 0;
  // Is offered one byte less than fileText holds, so that parseLine can end a value that runs up
  // to the last byte read.
  facts.state = hostReadSettingsFile(loaded.path, fileText, settingsFileMax, size, facts.why);
  if (facts.state == SettingsFileState::missing) {
    // A default that is not there is the usual case; a named one is a slip.
    if (facts.named) writeDiagnostic({"warning: ", loaded.path, ": settings file not found"});
    return;
  }
  if (facts.state == SettingsFileState::refused) {
    writeDiagnostic({"warning: ", loaded.path, ": settings file not read: ", facts.why});
    return;
  }
  parseText(size);
}

}  // namespace

std::span<const char* const> settingNames() {
  return knownNames;
}

void loadSettings() {
  if (loaded.done) return;
  // Set before the load, so a missing or refused file is not tried again, and a query made during
  // the load returns at once.
  loaded.done = true;
  loadFile();
}

// The values point into fileText, so a pointer that settingValue gave out earlier must not be used
// once the file is read again.
void forgetSettings() {
  loaded = Loaded{};
}

const SettingsFileFacts& settingsFile() {
  loadSettings();
  return loaded.facts;
}

// The environment is asked first and for any name, which can spare the load; the file answers only
// for known names. Returns nullptr when neither gives a non-empty value.
const char* settingValue(const char* name) {
  if (const char* value = environmentValue(name)) return value;
  loadSettings();
  int index = indexOf(name);
  if (index < 0) return nullptr;
  const FileSetting& setting = loaded.settings[index];
  return setting.line != 0 && setting.value[0] != '\0' ? setting.value : nullptr;
}

// With the environment as source, the line still tells where the file sets the same name, or 0 if
// it does not, so a caller can see that a file line is overridden.
SettingOrigin settingOrigin(const char* name) {
  loadSettings();
  int index = indexOf(name);
  const FileSetting* file = index < 0 ? nullptr : &loaded.settings[index];
  int line = file != nullptr ? file->line : 0;
  if (environmentValue(name) != nullptr) return {SettingSource::environment, line};
  if (line != 0 && file->value[0] != '\0') return {SettingSource::file, line};
  return {};
}

// The view points into the caller's text, which must outlive it. It reads like "path:12: " for a
// value from the file and is empty otherwise.
std::string_view settingPlace(const char* name, char (&text)[settingPlaceSize]) {
  SettingOrigin origin = settingOrigin(name);
  if (origin.source != SettingSource::file) return {};
  int n = std::snprintf(text, sizeof text, "%s:%d: ", loaded.path, origin.line);
  return {text, n < 0 ? 0 : static_cast<std::size_t>(n)};
}

// Returns a position in accepted, matched without regard to case. An unset variable gives the
// fallback without a warning. With warn set, fallback must itself be a position in accepted, since
// the warning prints that word.
int choiceSetting(const char* variable, std::span<const char* const> accepted, int fallback,
                  bool warn) {
  const char* value = settingValue(variable);
  if (value == nullptr) return fallback;
  std::size_t length = std::strlen(value);
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    if (sameNameIgnoringCase(value, length, accepted[i], std::strlen(accepted[i]))) {
      return static_cast<int>(i);
    }
  }
  if (warn) {
    char words[128];
    std::size_t n = 0;
    // Joins the accepted words as "asis, lower, upper", cut at 127 characters.
    for (std::size_t i = 0; i < accepted.size(); ++i) {
      for (const char* p = i == 0 ? "" : ", "; *p != '\0' && n + 1 < sizeof words; ++p) {
        words[n++] = *p;
      }
      for (const char* p = accepted[i]; *p != '\0' && n + 1 < sizeof words; ++p) words[n++] = *p;
    }
    words[n] = '\0';
    char place[settingPlaceSize];
    writeDiagnostic({"warning: ", settingPlace(variable, place), variable, "=", value,
                     " is not one of ", words, "; using ",
                     accepted[static_cast<std::size_t>(fallback)]});
  }
  return fallback;
}

// Loads now, so that warnings about the file appear at program start instead of at the first
// lookup.
void checkSettings() {
  loadSettings();
  // For the warning now; the value is read where names are made.
  (void)choiceSetting("DOS_NAME_CASE", nameCaseWords, 0, true);
}

// The problem count can exceed the slots, so the span stops at the slots: with room for eight and
// ten found, it would hold the first eight.
std::span<const SettingsProblem> settingsProblems() {
  loadSettings();
  std::size_t kept = static_cast<std::size_t>(loaded.facts.problems);
  return {loaded.problems, kept < settingsProblemsKept ? kept : settingsProblemsKept};
}

}  // namespace rt

#ifdef _WIN32
#include "windows/settings.inc"
#else
#include "posix/settings.inc"
#endif
