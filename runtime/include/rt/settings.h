// The DOS_* settings in the environment that take one of a few words.
//
// The rule for all of them: unset or empty means the default; a value that
// is none of the accepted words (in any case) gets one warning line on
// standard error, naming the variable, the value and the accepted words,
// and the default is used.
#pragma once

#include <span>

namespace rt {

// The index in `accepted` of the variable's value, matched without regard
// to case; `fallback` when it is unset, empty or not accepted. With warn,
// a value that is not accepted gets its warning (accepted[fallback] is
// named as what is used).
[[nodiscard]] int choiceSetting(const char* variable, std::span<const char* const> accepted,
                                int fallback, bool warn);

// Checks every such setting once (startRuntime): DOS_NAME_CASE.
void checkSettings();

}  // namespace rt
