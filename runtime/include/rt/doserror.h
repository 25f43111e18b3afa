// Error numbers: the codes that pendingError holds and the run-time error
// report shows. The DOS file layer returns the first group (and any other
// DOS code its host table maps to); the text and record files raise the
// I/O group; the program's own checks raise the run-time group. Nothing
// here depends on how a failure is reported, so the host layer can use it.
#pragma once

#include <cstdint>

namespace rt::err {

// DOS error numbers.
inline constexpr std::uint16_t fileNotFound = 2;
inline constexpr std::uint16_t pathNotFound = 3;
inline constexpr std::uint16_t tooManyOpenFiles = 4;
inline constexpr std::uint16_t accessDenied = 5;
// Opened with OpenMode::readOnlyFile, the name is a pipe, socket or device
// (DOS's "invalid access code").
inline constexpr std::uint16_t notAFile = 12;
inline constexpr std::uint16_t fileExists = 80;

// I/O errors.
inline constexpr std::uint16_t readFailure = 100;
inline constexpr std::uint16_t writeFailure = 101;
inline constexpr std::uint16_t fileNotOpen = 103;
inline constexpr std::uint16_t notOpenForReading = 104;
inline constexpr std::uint16_t notOpenForWriting = 105;
inline constexpr std::uint16_t badNumericFormat = 106;

// Run-time errors.
inline constexpr std::uint16_t divisionByZero = 200;
inline constexpr std::uint16_t rangeError = 201;
inline constexpr std::uint16_t floatingOverflow = 205;
inline constexpr std::uint16_t arithmeticOverflow = 215;

}  // namespace rt::err
