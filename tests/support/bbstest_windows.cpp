// Test support on Windows: temporary directories, environment changes and
// child processes through CreateProcess and pipes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "bbstest.h"

namespace bbstest {

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "bbstest-%08x", static_cast<unsigned>(random()));
    fs::path candidate = fs::temp_directory_path() / name;
    if (fs::create_directory(candidate)) {
      path = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

bool underWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string makeSparseFile(const fs::path&, std::uint64_t, const std::vector<FilePiece>&) {
  return "the tests make sparse files on POSIX hosts only";
}

std::string makeDeviceNode(const fs::path&, const std::string&) {
  return "the tests make device nodes on POSIX hosts only";
}

// Wine runs the programs as Windows would: no emulator stands in between.
bool underEmulator() {
  return false;
}

std::vector<std::string> commandLine(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  std::vector<std::string> command{program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

void setEnvironment(const std::string& name, const std::string& value) {
  // _putenv_s keeps the C run time's copy (getenv) and the process's in step.
  _putenv_s(name.c_str(), value.c_str());
}

void unsetEnvironment(const std::string& name) {
  _putenv_s(name.c_str(), "");
}

namespace {

// One argument as the C run time of the child splits the command line:
// quotes around blanks, backslashes doubled only before a quote.
void appendArgument(std::string& line, const std::string& argument) {
  if (!line.empty()) line += ' ';
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

bool sameName(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                        b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string nameOf(const std::string& entry) {
  // Entries such as "=C:=C:\dir" start with "=": the name goes to the next one.
  return entry.substr(0, entry.find('=', 1));
}

// The environment block for the child: ours, less the removed and replaced
// names (Windows names match in any case), plus the extra entries.
std::string buildEnvironment(const Launch& options) {
  std::string block;
  char* strings = GetEnvironmentStringsA();
  for (const char* e = strings; e != nullptr && *e != '\0'; e += std::strlen(e) + 1) {
    std::string entry = e;
    std::string name = nameOf(entry);
    bool drop = false;
    for (const auto& r : options.removeEnvironment) drop = drop || sameName(r, name);
    for (const auto& x : options.extraEnvironment) drop = drop || sameName(nameOf(x), name);
    if (!drop) block.append(entry).push_back('\0');
  }
  if (strings != nullptr) FreeEnvironmentStringsA(strings);
  for (const auto& x : options.extraEnvironment) block.append(x).push_back('\0');
  block.push_back('\0');
  return block;
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A pipe whose `childEnd` end is inherited by the next child.
Pipe makePipe(bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe p;
  if (!CreatePipe(&p.read, &p.write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(childReads ? p.write : p.read, HANDLE_FLAG_INHERIT, 0);
  return p;
}

void closeHandle(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  h = nullptr;
}

void readAll(HANDLE from, std::string* into) {
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0) into->append(buf, n);
}

// Children inherit every inheritable handle: while one child is started, no
// other thread may have its pipe ends open for inheritance.
std::mutex startingChild;

}  // namespace

namespace {

// The fields of a launch that only a POSIX host can give.
void refusePosixOnly(const Launch& launch) {
  if (launch.timeout > 0 || launch.nofile > 0 || launch.fsize >= 0 || !launch.fault.empty() ||
      launch.uid >= 0 || !launch.wrapper.empty()) {
    throw std::runtime_error("limits, the fault library, users and wrappers are POSIX only");
  }
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const Launch& options) {
  refusePosixOnly(options);
  std::string commandLine;
  appendArgument(commandLine, program);
  for (const auto& a : arguments) appendArgument(commandLine, a);
  std::string environment = buildEnvironment(options);
  std::string directory = options.workingDirectory.string();

  Pipe in, out, errs;
  PROCESS_INFORMATION process{};
  {
    std::lock_guard<std::mutex> lock(startingChild);
    out = makePipe(false);
    errs = makePipe(false);
    HANDLE childInput = nullptr;
    if (options.inheritInput) {
      SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
      childInput = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
      HANDLE own = GetStdHandle(STD_INPUT_HANDLE);
      HANDLE copy = nullptr;
      if (own != nullptr && own != INVALID_HANDLE_VALUE &&
          DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                          DUPLICATE_SAME_ACCESS)) {
        closeHandle(childInput);
        childInput = copy;
      }
    } else {
      in = makePipe(true);
      childInput = in.read;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = out.write;
    startup.hStdError = errs.write;
    // Under wine, with many processes starting at once, a start now and then
    // fails inside wine itself (error 1359, an internal error): it is tried
    // again, up to three times. A program that is not there is not.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int tries = 0; tries < 3 && !started; ++tries) {
      if (tries > 0) Sleep(200);
      started =
          CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, environment.data(),
                         directory.empty() ? nullptr : directory.c_str(), &startup, &process);
      error = started ? 0 : GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) break;
    }
    closeHandle(childInput);
    in.read = nullptr;
    closeHandle(out.write);
    closeHandle(errs.write);
    if (!started) {
      closeHandle(in.write);
      closeHandle(out.read);
      closeHandle(errs.read);
      throw std::runtime_error("cannot start " + program + " (error " + std::to_string(error) +
                               ")");
    }
  }
  CloseHandle(process.hThread);

  RunResult result;
  // Input, output and errors each on their own thread, so that none of the
  // pipes fills up while another is waited for.
  std::thread feeder([&] {
    const std::string& input = options.standardInput;
    std::size_t fed = 0;
    while (fed < input.size()) {
      DWORD n = 0;
      DWORD part = static_cast<DWORD>(std::min<std::size_t>(input.size() - fed, 1 << 16));
      if (!WriteFile(in.write, input.data() + fed, part, &n, nullptr)) break;
      fed += n;
    }
    closeHandle(in.write);
  });
  std::thread errorReader(readAll, errs.read, &result.errors);
  readAll(out.read, &result.output);
  errorReader.join();
  feeder.join();
  closeHandle(out.read);
  closeHandle(errs.read);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  result.exitCode = static_cast<int>(code);
  return result;
}

Started start(const std::string&, const std::vector<std::string>&, const Launch&) {
  throw std::runtime_error("programs are started without waiting on POSIX hosts only");
}

int wait(Started) {
  return -1;
}

std::string findProgram(const std::string&) {
  return "";
}

}  // namespace bbstest
