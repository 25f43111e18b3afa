// The lines of a check about the files a run reads, as found: names, size,
// lines or records, line ends, and other spellings of the name.
#pragma once

#include <cstdint>
#include <string_view>

#include "check/checkrun.h"
#include "check/filefacts.h"

namespace check {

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

// The line-end style, and true for a problem: a lone LF, which DOS text
// reads as an ordinary character unless DOS_LINE_ENDS=any.
bool putLineEnds(CheckRun& c, const FileFacts& facts);

// "; also present as NAME2 in its directory: a run uses NAME1" when the
// file's name matches more entries than one without regard to case (the
// run takes one of them), and true then; nothing and false otherwise.
bool putOtherSpellings(CheckRun& c, std::string_view dosName);

}  // namespace check
