// The settings as a check tells them: the file, its problems, and where
// each setting in force comes from.
#include "settingslines.h"

#include <span>

#include "rt/settings.h"

namespace check {

// Each line is built up in c.line and sent by emit before the next begins: first the file's state,
// then its listed problems, a count of those not listed, and last the settings in force.
void describeSettings(CheckRun& c) {
  const rt::SettingsFileFacts& facts = rt::settingsFile();
  put(c.line, "settings file: ");
  bool problem = false;
  // An empty path means no file applies; facts.named then tells a variable set to nothing from one
  // not set at all.
  if (facts.path[0] == '\0') {
    put(c.line, facts.named ? "none (BBS_DOS_TOOLS_CONF is empty)"
                            : "none (BBS_DOS_TOOLS_CONF is not set, and this host has no default)");
  } else {
    putShown(c.line, facts.path);
    put(c.line, facts.named ? " (BBS_DOS_TOOLS_CONF): " : " (the default): ");
    switch (facts.state) {
      case rt::SettingsFileState::none:
        break;
      case rt::SettingsFileState::missing:
        put(c.line, facts.named ? "not found" : "not found, so none");
        // A missing file is a problem only if the variable named it; a missing default just means
        // no settings.
        problem = facts.named;
        break;
      case rt::SettingsFileState::refused:
        put(c.line, "not read: ");
        putShown(c.line, facts.why);
        problem = true;
        break;
      case rt::SettingsFileState::read:
        putNumber(c.line, facts.settings);
        put(c.line, facts.settings == 1 ? " setting" : " settings");
        break;
    }
  }
  emit(c, problem);
  std::span<const rt::SettingsProblem> listed = rt::settingsProblems();
  for (const rt::SettingsProblem& kept : listed) {
    putShown(c.line, facts.path);
    put(c.line, ":");
    putNumber(c.line, kept.line);
    put(c.line, ": ");
    putShown(c.line, kept.text);
    emit(c, true);
  }
  // facts.problems can exceed the list: 12 counted with 10 listed gives "2 more lines with a
  // warning". The cast keeps the subtraction signed.
  if (int more = facts.problems - static_cast<int>(listed.size()); more > 0) {
    putShown(c.line, facts.path);
    put(c.line, ": ");
    putNumber(c.line, more);
    put(c.line, more == 1 ? " more line with a warning" : " more lines with a warning");
    emit(c, true);
  }
  for (const char* name : rt::settingNames()) {
    rt::SettingOrigin origin = rt::settingOrigin(name);
    if (origin.source == rt::SettingSource::unset) continue;
    put(c.line, "setting ");
    put(c.line, name);
    put(c.line, "=");
    putShown(c.line, rt::settingValue(name));
    if (origin.source == rt::SettingSource::environment) {
      put(c.line, ": from the environment");
      // A nonzero line here means the file sets this name too, and the environment's value wins
      // over it: ": from the environment, over PATH:7".
      if (origin.line != 0) {
        put(c.line, ", over ");
        putShown(c.line, facts.path);
        put(c.line, ":");
        putNumber(c.line, origin.line);
      }
    } else {
      put(c.line, ": from ");
      putShown(c.line, facts.path);
      put(c.line, ":");
      putNumber(c.line, origin.line);
    }
    emit(c);
  }
}

}  // namespace check
