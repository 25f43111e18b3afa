// A file list is scanned in words of 64 bytes: a character 26 and a lone CR
// are found wherever they fall, at the last byte of a word or the first of
// the next one as anywhere else, in the list's last word or in a whole one,
// and after a line read one character at a time. One area for each place.
#include <string>
#include <vector>

#include "bbstree.h"

namespace quorveltest {
namespace {

// A line that starts with a blank and counts nothing, of length bytes with
// its CR LF (at least 3).
std::string skipped(std::size_t length) {
  return " " + std::string(length - 3, 'x') + "\r\n";
}

struct Place {
  std::string description;
  std::string list;
  const char* files;
  const char* megabytes;
};

TEST(ListWindow, EndMarkAndLoneCrAtTheWordEnds) {
  const std::string entry = "BEFORE.ZIP    1048560";    // 21 characters, then its line end
  const std::string tabbed = "\tTABBED.ZIP   1048560";  // read one character at a time
  const std::string next = listEntry("NEXT.ZIP", 1048560);
  std::vector<Place> places;
  for (std::size_t at : {62u, 63u, 64u, 65u, 127u, 128u, 129u, 6399u, 6400u, 6401u}) {
    // The place in the last, partial word of the list, or in a whole word
    // with more lines after it.
    for (const std::string& after : {std::string(), skipped(128) + skipped(128)}) {
      const std::string where = " at " + std::to_string(at) + (after.empty() ? "" : ", more");
      // A 26 at the start of a line: the list ends there.
      places.push_back({"26 first" + where,
                        entry + "\r\n" + skipped(at - entry.size() - 2) + "\x1A" + next + after,
                        "   1", "  1.0"});
      // A 26 in the name column is an ordinary character.
      places.push_back({"26 in the name" + where,
                        skipped(at - 2) +
                            "AB\x1A"
                            "DEFGH.ZIP   1048560\r\n" +
                            next + after,
                        "   2", "  2.0"});
      // A lone CR ends its line, and the entry after it counts.
      places.push_back({"lone CR" + where, skipped(at - entry.size()) + entry + "\r" + next + after,
                        "   2", "  2.0"});
      // A CR LF with its CR there, the LF after it.
      places.push_back({"CR LF" + where, skipped(at - entry.size()) + entry + "\r\n" + next + after,
                        "   2", "  2.0"});
      // The same after a line with a tab, which is read one character at a
      // time and skipped to its CR LF.
      places.push_back({"tab, CR LF" + where,
                        skipped(at - tabbed.size()) + tabbed + "\r\n" + next + after, "   2",
                        "  2.0"});
    }
  }

  Bbs bbs;
  std::vector<Area> areas;
  std::string expected = header;
  int number = 0;
  for (const Place& p : places) {
    const std::string name = "L" + std::to_string(++number) + ".LST";
    areas.push_back({0, 0, p.description, "C:\\BBS\\" + name});
    bbs.writeList("BBS/" + name, p.list);
    expected += row(number, p.description, p.files, p.megabytes);
  }
  bbs.setAreas(areas);
  bbstest::RunResult r = bbs.run();
  EXPECT_EQ(r.exitCode, 0) << r.output << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_BYTES(expected + footer(" 180", "180.0"), bbs.display());
}

}  // namespace
}  // namespace quorveltest
