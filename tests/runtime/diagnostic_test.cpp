// Lines for people on standard error: the program's name, the parts, one
// line whatever the parts hold.
#include <string>

#include "bbstest.h"
#include "rt/diagnostic.h"

namespace {

std::string written(std::initializer_list<std::string_view> parts) {
  std::string saved(rt::programName());
  bool muted = rt::diagnosticsMuted();
  rt::setProgramName("test");
  rt::muteDiagnostics(false);
  testing::internal::CaptureStderr();
  rt::writeDiagnostic(parts);
  std::string line = testing::internal::GetCapturedStderr();
  rt::muteDiagnostics(muted);
  rt::setProgramName(saved);
  return line;
}

// Control characters and DEL show as "?", so that a name read from a file
// cannot move the cursor or split the line; the bytes from 128 up stay.
TEST(Diagnostic, ControlCharactersShowAsQuestionMarks) {
  EXPECT_EQ(written({"a\x01\x1F", " \x7F\x80\xFF", "\n\r\tz"}), "test: a?? ?\x80\xFF???z\n");
}

// A failure's line may name a host path twice (the file, and the directory
// missing on its way): it is written whole.
TEST(Diagnostic, TwoLongHostPathsFitWhole) {
  std::string file(4095, 'f'), directory(4095, 'd');
  EXPECT_EQ(written({"NAME (", file, "): path not found: no directory ", directory, " (end)"}),
            "test: NAME (" + file + "): path not found: no directory " + directory + " (end)\n");
}

}  // namespace
