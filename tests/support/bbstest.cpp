// Test support, the part that is the same on every host; temporary
// directories and child processes are in bbstest_posix.cpp and
// bbstest_windows.cpp.
#include "bbstest.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bbstest {

// Builds the files and records that tests feed to the programs, reads results back, and composes
// the texts they are compared with. Input goes through writeFile, putWord and putBytes; results
// return through readFile, entries and snapshot; reportAt, crLfLines and versionAnswer give
// expected output, and hexDiff and showControls make a mismatch readable. A missing file or an
// unfound call comes back as a descriptive text rather than an exception, so the comparison fails
// and shows the reason. writeFile throws instead, since a test cannot go on without its input.
TempDir::~TempDir() {
  std::error_code ec;
  // Read-only files and directories made by a test must not stop the cleanup.
  // A symbolic link is left alone: changing its mode would change its target
  // (a test's link to /dev/null made the system's /dev/null executable).
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    // Must come before the increment, which is what opens a directory to descend into it: one
    // without read permission could not be entered otherwise.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path, ec);
}

void writeFile(const fs::path& file, std::string_view bytes) {
  if (file.has_parent_path()) fs::create_directories(file.parent_path());
  // Binary mode keeps Windows from turning LF into CR LF, which would break byte-exact
  // comparisons.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeSettingsFile(const fs::path& file, std::string_view text) {
  writeFile(file, text);
  // Set explicitly because the umask decides a new file's mode: under 002 it would be 0664,
  // writable by the group.
  fs::permissions(file, fs::perms(0644));
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A caller that looks only at size() gets the length of this marker, not 0.
  if (!in) return "<missing file " + file.string() + ">";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(directory)) {
    names.push_back(e.path().filename().string());
  }
  // Directory iteration has no specified order, so sorting is what makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

void putWord(std::string& record, std::size_t offset, std::uint16_t value) {
  // Grows the record with zero bytes when needed: a word at offset 4 of an empty record makes it 6
  // bytes long. A record that is long enough keeps its size.
  if (record.size() < offset + 2) record.resize(offset + 2, '\0');
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

void putBytes(std::string& record, std::size_t offset, std::string_view bytes) {
  if (record.size() < offset + bytes.size()) record.resize(offset + bytes.size(), '\0');
  // Replaces as many bytes as it inserts, so fields at later offsets do not move.
  record.replace(offset, bytes.size(), bytes);
}

std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    // Keys separated by "/" on every host: "BBS/DISPLAY/DIRSALL.BBS".
    std::string rel = fs::relative(entry.path(), directory).generic_string();
    // Directories get an entry too, so that one created or removed shows up even when it is empty.
    files[rel] = entry.is_directory() ? "<dir>" : readFile(entry.path());
  }
  return files;
}

std::string reportAt(int code, std::string_view module, const fs::path& source,
                     std::initializer_list<std::string_view> call) {
  std::vector<std::string> lines;
  std::istringstream text(readFile(source));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  auto trouble = [&](std::string_view what, std::string_view part) {
    return "(" + std::string(what) + " \"" + std::string(part) + "\" in " + source.string() + ")";
  };
  std::size_t found = 0;  // 1-based; the line of the last text found
  bool first = true;
  for (std::string_view part : call) {
    std::size_t at = 0;
    int count = 0;
    for (std::size_t i = found; i < lines.size(); ++i) {
      if (lines[i].find(part) == std::string::npos) continue;
      if (count++ == 0) at = i + 1;
      // The first text is searched through the whole file so that a second match is counted and
      // reported as ambiguous; later texts take the nearest match.
      if (!first) break;
    }
    if (count == 0) return trouble("no line holds", part);
    if (count > 1) return trouble("several lines hold", part);
    found = at;
    first = false;
  }
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %03d at %.*s:%04X.\r\n", code,
                static_cast<int>(module.size()), module.data(), static_cast<unsigned>(found));
  return report;
}

namespace {

void dumpRow(std::ostringstream& s, std::string_view bytes, std::size_t at) {
  char line[32];
  std::snprintf(line, sizeof line, "%08zx ", at);
  s << line;
  for (std::size_t i = at; i < at + 16; ++i) {
    if (i < bytes.size()) {
      // Without the cast, a byte above 127 would be negative where char is signed and print as
      // ffffff80 instead of 80.
      std::snprintf(line, sizeof line, " %02x", static_cast<unsigned char>(bytes[i]));
      s << line;
    } else {
      // Fills the place of an absent byte, so that the text column of a short last row still lines
      // up.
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
  // When one text is a prefix of the other, this stops at the shorter length, which is then the
  // offset reported.
  while (first < expected.size() && first < actual.size() && expected[first] == actual[first]) {
    ++first;
  }
  std::ostringstream s;
  s << "bytes differ at offset " << first << " (expected " << expected.size() << " bytes, got "
    << actual.size() << ")\n";
  std::size_t from = first / 16 * 16;
  // Starts two rows before the row with the difference, or at 0. A difference at 100 lies in the
  // row at 96, so the dump runs from 64 and covers at most six rows, to 159.
  from = from >= 32 ? from - 32 : 0;
  for (auto [label, bytes] : {std::pair{"expected", expected}, std::pair{"actual", actual}}) {
    s << label << ":\n";
    for (std::size_t at = from; at < bytes.size() && at < from + 96; at += 16)
      dumpRow(s, bytes, at);
  }
  return s.str();
}

std::string showControls(std::string_view text) {
  std::string s;
  // Unsigned, so that bytes from 128 up pass through unchanged; as negative values they would fall
  // into the branch for control characters.
  for (unsigned char c : text) {
    if (c == 13)
      s += "<CR>";
    else if (c == 10)
      s += "<LF>";
    else if (c == 26)
      s += "<26>";
    else if (c < 32)
      s += "<" + std::to_string(c) + ">";
    else
      s += static_cast<char>(c);
  }
  return s;
}

std::string crLfLines(const std::vector<std::string>& each) {
  std::string text;
  for (const std::string& line : each) text += line + "\r\n";
  return text;
}

std::string versionAnswer(const std::string& program, const std::string& lineEnd) {
  std::string text = program + " " + BBS_PACKAGE_VERSION + lineEnd;
  for (const char* line : {
           "Copyright (C) 2026 the quorvel and pellucid developers.",
           "License: MIT (the file LICENSE; /usr/share/doc/bbs-dos-tools/copyright).",
           "This is free software: you are free to change and redistribute it.",
           "There is NO WARRANTY, to the extent permitted by law.",
       }) {
    text += line + lineEnd;
  }
  return text;
}

void expectHelpParts(const std::string& help, const std::string& program) {
  for (const std::string& part : std::vector<std::string>{
           "usage: " + program + " ", "\nOptions", "  -h, --help ", "  -V, --version ",
           "\nSettings (environment variables):", "  DOS_DRIVE_X=", "  BBS_DOS_TOOLS_CONF=FILE ",
           "/etc/bbs-dos-tools.conf", "\nExit status: 0 ",
           "\nReport bugs to: maintainers@bbs-dos-tools.example"}) {
    // EXPECT rather than ASSERT, so that one run names every part that is absent. Parts beginning
    // with a line feed must also stand at the start of a line.
    EXPECT_NE(help.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << help;
  }
}

std::string rootShown(std::string text, const fs::path& root) {
  const std::string from = root.string();
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    // The search resumes at the replacement, so root must not be empty: an empty text is found at
    // every position and the loop would not end.
    text.replace(at, from.size(), "ROOT");
  }
  return text;
}

}  // namespace bbstest
