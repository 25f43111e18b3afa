// What every fuzz target shares: the run-time services started once, a
// scratch directory, and a way back from a reader that ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

namespace fuzz {

// Makes a scratch directory, sends standard output (run-time error reports)
// to /dev/null and starts the run-time services. Run once, from
// LLVMFuzzerInitialize.
void startHarness();

// The scratch directory, with a trailing "/"; short, so DOS names built on
// it stay far below 79 characters.
const std::string& scratch();

// Writes bytes to a file of the scratch directory (created or cut).
void writeScratch(const char* name, std::string_view bytes);
// Sets a file's length: zeros after what it held, no bytes written.
void resizeScratch(const char* name, std::uint64_t length);
std::string readScratch(const char* name);

// How a guarded call ended.
struct Outcome {
  bool returned = false;  // the call came back
  int exitCode = 0;       // otherwise the code RunError or halt ended it with
};

// Runs call as a program step: a RunError or halt inside it comes back as
// its exit code. Before the call pendingError is 0 and the standard streams
// are open; after it, descriptors left open by the call are closed (a step
// that ends the program leaves its files open). leaked tells how many a
// call that returned had left open.
Outcome guarded(void (*call)(void* context), void* context, int* leaked = nullptr);

template <typename F>
Outcome guarded(F&& f, int* leaked = nullptr) {
  using Call = std::remove_reference_t<F>;
  return guarded([](void* c) { (*static_cast<Call*>(c))(); }, &f, leaked);
}

// A failed property: prints it and aborts, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, long expected, long actual) {
  std::fprintf(stderr, "property failed: %s (expected %ld, got %ld)\n", what, expected, actual);
  std::abort();
}

inline void expectEqual(const char* what, long expected, long actual) {
  if (expected != actual) fail(what, expected, actual);
}

void expectBytes(const char* what, std::string_view expected, std::string_view actual);

}  // namespace fuzz
