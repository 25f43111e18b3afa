// The files that pass between the BBS's batch file and the bridge, in the
// spool directory that both see: what their names and contents mean.
//
//   STEM.NEW  the batch file writes the control file's name here ...
//   STEM.REQ  ... and renames it: a request, waiting
//   STEM.RUN  the bridge has taken the request (renamed it), and runs quorvel
//   STEM.ANS  the answer being written ...
//   STEM.COM  ... and renamed: a DOS program that ends with quorvel's exit
//             code, which the batch file runs to set ERRORLEVEL
//
// STEM is a DOS name of one to eight characters, one for each node (the
// batch file makes it from the node number), so that every node waits for
// its own answer.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dosbridge {

enum class RequestState { waiting, taken };

struct RequestName {
  std::string stem;
  RequestState state = RequestState::waiting;
  bool lowerCase = false;  // the extension was in small letters: so are the others
};

// The request that a directory entry is, if it is one: STEM.REQ or
// STEM.RUN in either case, STEM a DOS name.
[[nodiscard]] std::optional<RequestName> requestName(std::string_view fileName);

// The names of the same node's files, in the request's case.
[[nodiscard]] std::string waitingName(const RequestName& request);
[[nodiscard]] std::string takenName(const RequestName& request);
[[nodiscard]] std::string answerName(const RequestName& request);
[[nodiscard]] std::string unfinishedAnswerName(const RequestName& request);

// Requests longer than this are refused unread.
constexpr std::size_t requestMax = 512;

// The control file a request names: its first line, without the blanks
// around it. Nothing when the line is empty or holds control characters.
[[nodiscard]] std::optional<std::string> requestedControlFile(std::string_view contents);

// The control file of the list that a requested name is, or nullptr: the
// names match without regard to the case of ASCII letters, and "/" and "\"
// are the same separator.
[[nodiscard]] const std::string* allowedControlFile(std::string_view requested,
                                                    std::span<const std::string> allowed);

// The answer: a DOS .COM program of five bytes, "mov ax,4Cxxh; int 21h",
// which ends with exit code xx.
[[nodiscard]] std::array<char, 5> answerProgram(unsigned char exitCode);

}  // namespace dosbridge
