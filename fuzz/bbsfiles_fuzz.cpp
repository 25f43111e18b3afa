// quorvel's readers of the BBS's files, run in the program's order on a BBS
// tree in the scratch directory made from the input: the home directory
// from SYSDAT2.DAT, the conference and file-area counts, the caller's area
// flags from USERS.SUP at the place the drop file gives, the security level,
// and the report's choice and rows of the areas seen. Each step must give
// what the layouts and reading rules give, or end the run with the code
// they give (100 short record, 106 bad number, 201 out of range).
//
// Input: 4 bytes of counts (conferences, file areas, each with flags for
// near the 999 limit and for a partial last record), then length-prefixed
// parts: the drop file, SYSDAT2.DAT, the head of USERS.SUP, its length in
// words beyond that head, then up to 8 file-area records (44 bytes each:
// minSecurity, accessMode, 40 description bytes; the last bit of the
// description's last byte chooses the list: none, or a fixed list of 2 files).
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "areaflags.h"
#include "arealayout.h"
#include "areareport.h"
#include "display.h"
#include "dropfile.h"
#include "harness.h"
#include "homedirectory.h"
#include "rt/shortstring.h"
#include "rt/textfile.h"
#include "textmodel.h"

namespace {

using fuzz::expectEqual;

// A list of two files, 2100 bytes.
constexpr std::string_view fixedList =
    "FIRST.ZIP     100  01-01-95  one\r\n continued\r\nSECOND.ZIP    2000\r\n";
constexpr double fixedListBytes = 2100;

struct Input {
  const std::uint8_t* p;
  std::size_t left;

  std::uint8_t byte() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::string_view bytes(std::size_t n) {
    n = n < left ? n : left;
    std::string_view s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

// A record count: small, or near the limit of 999; maybe a partial record.
struct Records {
  int whole = 0;
  int partial = 0;  // bytes of a last, partial record
};

Records records(std::uint8_t count, std::uint8_t flags, int small) {
  Records r;
  r.whole = (flags & 0x80) != 0 ? 998 + count % 3 : count % small;
  if ((flags & 0x40) != 0) r.partial = (flags & 0x3F) + 1;
  return r;
}

// What counting gives: the count, or 201 past 999 records, or 100 at a
// partial record.
int countOutcome(const Records& r, int& count) {
  count = r.whole;
  if (r.whole > 999 || (r.whole == 999 && r.partial > 0)) return 201;
  return r.partial > 0 ? 100 : 0;
}

std::int16_t wordAt(std::string_view bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                   static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Runs one step, compares how it ended; true when the run goes on.
template <typename F>
bool step(const char* what, int expectedExit, F&& f) {
  int leaked = 0;
  fuzz::Outcome outcome = fuzz::guarded(f, &leaked);
  static const bool trace = std::getenv("FUZZ_TRACE") != nullptr;
  if (trace)
    std::fprintf(stderr, "%s: %s %d\n", what, outcome.returned ? "returned" : "ended",
                 outcome.exitCode);
  if (outcome.returned != (expectedExit == 0)) {
    std::fprintf(stderr, "step %s: ", what);
    fuzz::fail("the step ends as the model says", expectedExit, outcome.exitCode);
  }
  if (!outcome.returned) {
    expectEqual(what, expectedExit, outcome.exitCode);
    return false;
  }
  expectEqual("every file of the step is closed", 0, leaked);
  return true;
}

void checkHomeDirectory(std::string_view system) {
  fuzz::writeScratch("SYS/SYSDAT2.DAT", system);
  std::string expected;
  for (std::size_t i = 0; i < system.size() && i < 81; ++i) {
    char c = system[i];
    if (c == 0 || c == '\r' || c == 26) break;
    expected += c;
  }
  rt::ShortString got;
  if (step("readHomeDirectory", system.size() < 81 ? 100 : 0,
           [&] { got = quorvel::readHomeDirectory(rt::shortString(fuzz::scratch() + "SYS/")); })) {
    fuzz::expectBytes("home directory", expected, got.view());
  }
}

// A number of the drop file, narrowed as the readers do: 106 for a bad
// number, 201 outside [lowest, 32767].
int dropNumber(fuzz::TextModel& m, std::int32_t lowest, std::int32_t& value) {
  value = m.readInteger();
  if (m.pending != 0) return m.pending;
  m.skipLine();
  return value < lowest || value > 32767 ? 201 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::startHarness();
  for (const char* d : {"SYS", "MWORK", "DISPLAY"}) mkdir((fuzz::scratch() + d).c_str(), 0755);
  fuzz::writeScratch("L", fixedList);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  std::uint8_t c0 = in.byte(), c1 = in.byte(), a0 = in.byte(), a1 = in.byte();
  Records conferenceRecords = records(c0, c1, 256);
  Records areaRecords = records(a0, a1, 9);
  std::string_view drop = in.bytes(in.byte());
  std::string_view system = in.bytes(in.byte());
  std::string_view usersHead = in.bytes(in.word());
  std::uint32_t usersWords = in.word();
  std::string areas;
  for (int n = 0; n < areaRecords.whole && n < 8; ++n) {
    std::string record(arealayout::recordSize, '\0');
    std::string_view fields = in.bytes(44);
    record.replace(0, 4, fields.substr(0, fields.size() < 4 ? fields.size() : 4));
    if (fields.size() > 4) {
      record.replace(arealayout::descriptionAt, fields.size() - 4, fields.substr(4));
    }
    if ((record[45] & 1) != 0) {
      std::string path = fuzz::scratch() + "L";
      record.replace(arealayout::listPathAt, path.size(), path);
    }
    areas += record;
  }

  checkHomeDirectory(system);

  rt::ShortString dropDirectory = rt::shortString(fuzz::scratch());
  rt::ShortString homeDirectory = rt::shortString(fuzz::scratch());
  fuzz::writeScratch("VARNIK.SYS", drop);
  fuzz::writeScratch("MWORK/MCONF.DAT", "");
  fuzz::resizeScratch("MWORK/MCONF.DAT",
                      conferenceRecords.whole * 256ull + conferenceRecords.partial);
  fuzz::writeScratch("MWORK/FAREA.DAT", areas);
  fuzz::resizeScratch("MWORK/FAREA.DAT", areaRecords.whole * std::uint64_t{arealayout::recordSize} +
                                             areaRecords.partial);
  fuzz::writeScratch("MWORK/USERS.SUP", usersHead);
  std::uint64_t usersSize = usersHead.size() + 2ull * usersWords;
  fuzz::resizeScratch("MWORK/USERS.SUP", usersSize);
  areas.resize(static_cast<std::size_t>(areaRecords.whole) * arealayout::recordSize, '\0');

  int conferences = 0, areaCount = 0;
  std::int16_t gotCount = 0;
  if (!step("countConferences", countOutcome(conferenceRecords, conferences),
            [&] { gotCount = quorvel::countConferences(homeDirectory); })) {
    return 0;
  }
  expectEqual("conferences", conferences, gotCount);
  if (!step("countFileAreas", countOutcome(areaRecords, areaCount),
            [&] { gotCount = quorvel::countFileAreas(homeDirectory); })) {
    return 0;
  }
  expectEqual("file areas", areaCount, gotCount);

  // The caller's record: the user number from the drop file, then the
  // conference groups and one word per area, all of which must be there.
  fuzz::TextModel dropModel{drop};
  std::int32_t userNumber = 0;
  int exit = dropNumber(dropModel, 1, userNumber);
  std::vector<bool> flags(static_cast<std::size_t>(areaCount) + 1, false);
  if (exit == 0) {
    std::uint64_t at = (10ull * conferences + 2ull * areaCount) * (userNumber - 1);
    std::uint64_t need = 10ull * conferences + 2ull * areaCount;
    if (at + need > usersSize) {
      exit = 100;
    } else {
      // The file is its head, then zero bytes.
      auto byteAt = [&](std::uint64_t i) -> unsigned {
        return i < usersHead.size() ? static_cast<unsigned char>(usersHead[i]) : 0u;
      };
      for (int a = 1; a <= areaCount; ++a) {
        std::uint64_t word = at + 10ull * conferences + 2ull * (a - 1);
        flags[a] = (byteAt(word) | byteAt(word + 1) << 8) == 1;
      }
    }
  }
  quorvel::AccessFlags accessFlags;
  if (!step("readAreaFlags", exit, [&] {
        accessFlags = quorvel::readAreaFlags(dropDirectory, homeDirectory,
                                             static_cast<std::int16_t>(conferences),
                                             static_cast<std::int16_t>(areaCount));
      })) {
    return 0;
  }
  for (int a = 1; a <= quorvel::maxAreas; ++a) {
    expectEqual("area flag", a <= areaCount && flags[a], accessFlags.areaFlags[a]);
  }

  dropModel = fuzz::TextModel{drop};
  for (int line = 1; line <= 3; ++line) dropModel.skipLine();
  std::int32_t level = 0;
  std::int16_t gotLevel = 0;
  if (!step("readSecurityLevel", dropNumber(dropModel, -32768, level),
            [&] { gotLevel = quorvel::readSecurityLevel(dropDirectory); })) {
    return 0;
  }
  expectEqual("security level", level, gotLevel);

  // The report: a row for each area seen, numbered by its record.
  std::string expected = fuzz::displayHeader;
  long files = 0;
  double mb = 0;
  for (int n = 1; n <= areaCount; ++n) {
    std::string_view record =
        std::string_view(areas).substr((n - 1) * arealayout::recordSize, arealayout::recordSize);
    bool seen = wordAt(record, arealayout::accessModeAt) == 1
                    ? flags[n]
                    : level >= wordAt(record, arealayout::minSecurityAt);
    if (!seen) continue;
    std::string description(record.substr(arealayout::descriptionAt, 40));
    for (char& ch : description) ch = ch == 0 ? ' ' : ch;
    bool listed = record[arealayout::listPathAt] != 0;
    double areaMb = listed ? fixedListBytes / 1048560.0 : 0.0;
    expected += fuzz::displayRow(n, description, listed ? 2 : 0, areaMb);
    files += listed ? 2 : 0;
    mb += areaMb;
  }
  expected += fuzz::displayFooter(files, mb);
  rt::TextFile displayFile;
  if (!step("writeAreaReport", 0, [&] {
        rt::assign(displayFile, fuzz::scratch() + "DISPLAY/DIRSALL.BBS");
        rt::create(displayFile);
        quorvel::writeAreaReport(homeDirectory, accessFlags, gotLevel, displayFile);
      })) {
    return 0;
  }
  fuzz::expectBytes("display file", expected, fuzz::readScratch("DISPLAY/DIRSALL.BBS"));
  return 0;
}
