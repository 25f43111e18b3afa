#include "bbstest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace bbstest {

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "bbstest-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files and directories made by a test must not stop the cleanup.
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path, ec);
}

void writeFile(const fs::path& file, std::string_view bytes) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "<missing file " + file.string() + ">";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void putWord(std::string& record, std::size_t offset, std::uint16_t value) {
  if (record.size() < offset + 2) record.resize(offset + 2, '\0');
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

void putBytes(std::string& record, std::size_t offset, std::string_view bytes) {
  if (record.size() < offset + bytes.size()) record.resize(offset + bytes.size(), '\0');
  record.replace(offset, bytes.size(), bytes);
}

namespace {

void drain(int fd, std::string& into) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) into.append(buf, static_cast<std::size_t>(n));
}

std::vector<char*> buildEnvironment(const RunOptions& options, std::vector<std::string>& store) {
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const auto& r : options.removeEnvironment) drop = drop || r == name;
    for (const auto& x : options.extraEnvironment) drop = drop || x.substr(0, x.find('=')) == name;
    if (!drop) store.push_back(entry);
  }
  for (const auto& x : options.extraEnvironment) store.push_back(x);
  std::vector<char*> env;
  for (auto& s : store) env.push_back(s.data());
  env.push_back(nullptr);
  return env;
}

}  // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options) {
  int in[2], out[2], errs[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(errs) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  std::vector<char*> env = buildEnvironment(options, envStore);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!options.inheritInput) dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(errs[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], errs[0], errs[1]}) ::close(fd);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
      _exit(127);
    execve(program.c_str(), argv.data(), env.data());
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(errs[1]);
  // Feed the input in the background of the poll loop so large inputs work.
  signal(SIGPIPE, SIG_IGN);
  std::size_t fed = 0;
  int inFd = in[1];
  if (options.standardInput.empty()) {
    ::close(inFd);
    inFd = -1;
  } else {
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  RunResult result;
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {errs[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    poll(fds, inFd >= 0 ? 3 : 2, -1);
    if (fds[0].revents != 0) {
      std::size_t before = result.output.size();
      drain(out[0], result.output);
      if (result.output.size() == before) outOpen = false, fds[0].fd = -1;
    }
    if (fds[1].revents != 0) {
      std::size_t before = result.errors.size();
      drain(errs[0], result.errors);
      if (result.errors.size() == before) errOpen = false;
    }
    if (inFd >= 0 && fds[2].revents != 0) {
      ssize_t n =
          write(inFd, options.standardInput.data() + fed, options.standardInput.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n < 0 || fed == options.standardInput.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    if (!outOpen) out[0] = -1;
    if (!errOpen) errs[0] = -1;
  }
  if (inFd >= 0) ::close(inFd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    std::string rel = fs::relative(entry.path(), directory).string();
    files[rel] = entry.is_directory() ? "<dir>" : readFile(entry.path());
  }
  return files;
}

namespace {

void dumpRow(std::ostringstream& s, std::string_view bytes, std::size_t at) {
  char line[32];
  std::snprintf(line, sizeof line, "%08zx ", at);
  s << line;
  for (std::size_t i = at; i < at + 16; ++i) {
    if (i < bytes.size()) {
      std::snprintf(line, sizeof line, " %02x", static_cast<unsigned char>(bytes[i]));
      s << line;
    } else {
      s << "   ";
    }
  }
  s << "  |";
  for (std::size_t i = at; i < at + 16 && i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    s << (c >= 32 && c < 127 ? static_cast<char>(c) : '.');
  }
  s << "|\n";
}

}  // namespace

std::string hexDiff(std::string_view expected, std::string_view actual) {
  if (expected == actual) return "";
  std::size_t first = 0;
  while (first < expected.size() && first < actual.size() && expected[first] == actual[first]) {
    ++first;
  }
  std::ostringstream s;
  s << "bytes differ at offset " << first << " (expected " << expected.size() << " bytes, got "
    << actual.size() << ")\n";
  std::size_t from = first / 16 * 16;
  from = from >= 32 ? from - 32 : 0;
  for (auto [label, bytes] : {std::pair{"expected", expected}, std::pair{"actual", actual}}) {
    s << label << ":\n";
    for (std::size_t at = from; at < bytes.size() && at < from + 96; at += 16)
      dumpRow(s, bytes, at);
  }
  return s.str();
}

}  // namespace bbstest
