// The programs' settings: DOS_DRIVE_A to DOS_DRIVE_Z, DOS_NAME_CASE,
// DOS_LINE_ENDS and PELLUCID_OWN_ADDRESS, each taken from the environment
// or, when the environment does not set it, from the settings file.
//
// The settings file is the host file that BBS_DOS_TOOLS_CONF names, else
// the system-wide default (settingsDefaultPath: /etc/bbs-dos-tools.conf on
// POSIX; Windows has none). BBS_DOS_TOOLS_CONF set to the empty text reads
// no file. The file holds NAME=VALUE lines with the names above; blank
// lines and lines beginning with "#" are skipped, blanks around the name
// and the value are dropped, and a value in matching double or single
// quotes is taken without them. A later line of the same name wins.
//
// Warnings, one line each on standard error, when the file is loaded: a
// line that is not NAME=VALUE, an unknown name or a repeated one, naming
// the file and the line ("warning: /etc/bbs-dos-tools.conf:7: ..."); a file
// named by BBS_DOS_TOOLS_CONF that cannot be read. A missing default file is
// no warning. A file that others than its owner (and root) could change
// (writable by group or others, or with a directory on its way that they
// could change) is not read at all, with a warning: it would let them
// redirect the drives of every program that reads it.
//
// An empty value, in the environment or in the file, counts as not set.
//
// The word settings take one of a few words: unset or empty means the
// default; a value that is none of the accepted words (in any case) gets one
// warning line on standard error, naming the setting, the value and the
// accepted words (and the file and line it came from), and the default is
// used.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace rt {

// The environment variable that names the settings file.
inline constexpr const char* settingsFileVariable = "BBS_DOS_TOOLS_CONF";

// The default settings file, or nullptr when the host has none.
[[nodiscard]] const char* settingsDefaultPath();

// The names that the settings file may set, in the order a dry run lists them.
[[nodiscard]] std::span<const char* const> settingNames();

// The value of a setting: the environment's when it is set and not empty,
// else the settings file's, else nullptr. The file is loaded on first use.
[[nodiscard]] const char* settingValue(const char* name);

enum class SettingSource : unsigned char { unset, environment, file };

// Where the value of settingValue(name) comes from. line is the settings
// file's line of the value (for environment: the line whose value the
// environment overrides, 0 when the file does not set it).
struct SettingOrigin {
  SettingSource source = SettingSource::unset;
  int line = 0;
};
[[nodiscard]] SettingOrigin settingOrigin(const char* name);

// "FILE:LINE: " when the value of the setting comes from the settings file,
// the empty text otherwise: the start of a warning about the value.
inline constexpr std::size_t settingPlaceSize = 4200;
[[nodiscard]] std::string_view settingPlace(const char* name, char (&text)[settingPlaceSize]);

// What became of the settings file.
enum class SettingsFileState : unsigned char {
  none,     // no file to read: BBS_DOS_TOOLS_CONF is empty, or no default
  missing,  // the file does not exist
  read,     // read; its settings count
  refused,  // not read: why says why
};

inline constexpr std::size_t settingsReasonSize = 4200;

struct SettingsFileFacts {
  const char* path = "";  // the host path, "" for none
  bool named = false;     // named by BBS_DOS_TOOLS_CONF rather than the default
  SettingsFileState state = SettingsFileState::none;
  char why[settingsReasonSize] = {};  // refused: the reason
  int settings = 0;                   // read: the lines that set a value
  int problems = 0;                   // read: the lines that got a warning
};

// Loads the settings file if it is not loaded yet (startRuntime does it,
// so that its warnings come first). Fixed storage: the file is read whole
// into a buffer of settingsFileMax bytes; a longer file is refused.
inline constexpr std::size_t settingsFileMax = 16 * 1024;
void loadSettings();
[[nodiscard]] const SettingsFileFacts& settingsFile();

// Forgets the loaded file, so that the next use reads it again (tests).
void forgetSettings();

// The index in `accepted` of the setting's value, matched without regard to
// case; `fallback` when it is unset, empty or not accepted. With warn, a
// value that is not accepted gets its warning (accepted[fallback] is named
// as what is used).
[[nodiscard]] int choiceSetting(const char* variable, std::span<const char* const> accepted,
                                int fallback, bool warn);

// Loads the settings file and checks every word setting once
// (startRuntime): DOS_NAME_CASE.
void checkSettings();

// The lines of the settings file that got a warning, with the warning's
// text (without the file and line), for a dry run to list again: the first
// settingsProblemsKept of them (settingsFile().problems counts them all).
struct SettingsProblem {
  int line = 0;
  char text[200] = {};
};
inline constexpr std::size_t settingsProblemsKept = 16;
[[nodiscard]] std::span<const SettingsProblem> settingsProblems();

}  // namespace rt
