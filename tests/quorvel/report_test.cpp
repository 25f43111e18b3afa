// The display file: which areas are shown, the row layout, the megabyte
// figures and totals, and how the file lists are counted.
#include <cstdio>
#include <string>
#include <vector>

#include "bbstree.h"
#include "rt/textfile.h"

namespace quorveltest {
namespace {

using namespace std::string_literals;

void expectDisplay(const Bbs& bbs, const std::string& expected) {
  bbstest::RunResult result = bbs.run();
  EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
  EXPECT_EQ(result.output, bannerText);
  EXPECT_EQ(result.errors, "");
  EXPECT_BYTES(expected, bbs.display());
}

// Caller at level 0. Areas keep their record numbers when others are hidden;
// with accessMode 1 only a flag word of exactly 1 shows the area, whatever
// minSecurity says; otherwise minSecurity decides, compared signed.
TEST(AreaReport, VisibilityByFlagOrSecurityLevel) {
  Bbs bbs;
  bbs.writeDrop("1\r\nJANE CALLER\r\nPORTLAND, OR\r\n0\r\n");
  bbs.setAreas(
      {
          {0, 0, "Level equals minSecurity", ""},
          {1, 0, "Needs level 1", ""},
          {-1, 0, "minSecurity FF FF", ""},
          {32767, 1, "Flagged, minSecurity too high", ""},
          {-32768, 1, "Not flagged, minSecurity low", ""},
          {0, 1, "Flag word 257", ""},
          {0, 1, "Flag word FFFF", ""},
          {0, 1, "Flag word 2", ""},
          {5, 2, "Flagged but accessMode 2", ""},
          {0, 257, "accessMode 257", ""},
          {0, 1, "Flag word 8001", ""},
      },
      {1, 1, 1, 1, 0, 257, 0xFFFF, 2, 1, 0, 0x8001});
  expectDisplay(bbs, header + row(1, "Level equals minSecurity", "   0", "  0.0") +
                         row(3, "minSecurity FF FF", "   0", "  0.0") +
                         row(4, "Flagged, minSecurity too high", "   0", "  0.0") +
                         row(10, "accessMode 257", "   0", "  0.0") + footer("   0", "  0.0"));
}

// Area 7 of nine: five letters then zero bytes, 12 entries of 3,145,680
// bytes in all. Zero bytes inside a description show as blanks and do not
// end it; the 41st byte is never shown.
TEST(AreaReport, RowLayoutAndDescriptions) {
  Bbs bbs;
  std::vector<Area> areas(6, Area{100, 0, "Hidden", ""});
  areas.push_back({10, 0, "UTILS", "C:\\BBS\\LISTS\\UTILS.LST"});
  areas.push_back({10, 0, "AB\0CD"s, ""});
  areas.push_back({10, 0, "0123456789abcdefghijABCDEFGHIJ0123456789X", ""});
  bbs.setAreas(areas);
  std::string list;
  for (int i = 1; i <= 12; ++i) list += listEntry("UTIL" + std::to_string(i) + ".ZIP", 262140);
  bbs.writeList("BBS/LISTS/UTILS.LST", list);

  std::string area7 = "@X0F" + blanks(11) + "7" + blanks(3) + "@X0B" + "UTILS" + blanks(35) +
                      blanks(3) + "@X0D" + "  12" + blanks(4) + "  3.0" + "\r\n";
  expectDisplay(bbs, header + area7 + row(8, "AB CD", "   0", "  0.0") +
                         row(9, "0123456789abcdefghijABCDEFGHIJ0123456789", "   0", "  0.0") +
                         footer("  12", "  3.0"));
}

// The divisor is 1048560, and the totals add the unrounded area figures.
TEST(AreaReport, MegabytesAndTotals) {
  struct Case {
    const char* name;
    std::vector<long> areaBytes;  // one list per area, one entry per area
    std::vector<std::string> shown;
    std::string totalFiles, totalShown;
  };
  const Case cases[] = {
      {"one megabyte and 330.1", {1048560, 346080000}, {"  1.0", "330.1"}, "   2", "331.1"},
      {"tenths that add up", {41943, 41943}, {"  0.0", "  0.0"}, "   2", "  0.1"},
      {"a thousand megabytes", {1048560000}, {"1000.0"}, "   1", "1000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    std::vector<Area> areas;
    std::string expected = header;
    for (std::size_t i = 0; i < c.areaBytes.size(); ++i) {
      std::string name = "AREA" + std::to_string(i + 1) + ".LST";
      areas.push_back({0, 0, "Area " + std::to_string(i + 1), "C:\\BBS\\" + name});
      bbs.writeList("BBS/" + name, listEntry("FILE.ZIP", c.areaBytes[i]));
      expected += row(static_cast<int>(i + 1), "Area " + std::to_string(i + 1), "   1", c.shown[i]);
    }
    bbs.setAreas(areas);
    expectDisplay(bbs, expected + footer(c.totalFiles, c.totalShown));
  }
}

// Every line that does not start with a blank is an entry; its first 14
// characters are the name column, taken as characters, so the CR LF of an
// empty line are two of them.
TEST(AreaReport, ListLines) {
  Bbs bbs;
  bbs.setAreas({
      {0, 0, "Odd lines", "C:\\BBS\\LISTS\\ODD.LST"},
      {0, 0, "Last entry without size", "C:\\BBS\\LISTS\\NOSIZE.LST"},
      {0, 0, "Last entry without line end", "C:\\BBS\\LISTS\\NOEND.LST"},
  });
  bbs.writeList("BBS/LISTS/ODD.LST",
                " INDENTED.ZIP 1048560 03-12-95 a blank first: no entry\r\n"
                "\tTABBED.ZIP   314568 03-12-95 a tab first: an entry\r\n"
                "FILENAME      512 03-12-95 eight letters, six blanks\r\n"
                "\r\n"
                "NEXTFILE.ZIP  419424 03-12-95 one entry with the empty line\r\n"
                "A\x1A            5242800 03-12-95 26 inside the name column\r\n"
                "\x1A"
                "AFTER.ZIP     1048560 03-12-95 after the end of the list\r\n");
  bbs.writeList("BBS/LISTS/NOSIZE.LST", "ONE.ZIP       1000\r\nLAST.ZIP");
  bbs.writeList("BBS/LISTS/NOEND.LST", "ONLY.ZIP      1048560");
  // 314568 + 512 + 419424 + 5242800 = 5977304 bytes: 5.70 megabytes.
  expectDisplay(bbs, header + row(1, "Odd lines", "   4", "  5.7") +
                         row(2, "Last entry without size", "   2", "  0.0") +
                         row(3, "Last entry without line end", "   1", "  1.0") +
                         footer("   7", "  6.7"));
}

// The size column in the forms the reader takes: decimal, or hexadecimal
// after "$" in either case. A size with any other character before the
// blank that ends it, or one that does not fit 32 bits, stops the run (106)
// at the reading of the size.
TEST(AreaReport, ListSizes) {
  struct Case {
    const char* size;
    const char* shown;  // nullptr: the run stops with 106
  };
  const Case cases[] = {
      {"$a", "  0.0"},          {"$a0000", "  0.6"},
      {"$A0000", "  0.6"},      {"$f0000", "  0.9"},
      {"$F0000", "  0.9"},      {"$1g", nullptr},
      {"$1G", nullptr},         {"$", nullptr},
      {"123:", nullptr},        {"123/", nullptr},
      {"123!", nullptr},        {"1048560", "  1.0"},
      {"2147483647", "2048.0"}, {"-2147483648", "-2048.0"},
      {"2147483648", nullptr},  {"-2147483649", nullptr},
      {"$100000000", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Bbs bbs;
    bbs.setAreas({{0, 0, "Uploads", "C:\\BBS\\UPLOADS.LST"}});
    bbs.writeList("BBS/UPLOADS.LST", "NEWFILE.ZIP   " + std::string(c.size) + "  03-12-95\r\n");
    if (c.shown != nullptr) {
      expectDisplay(bbs, header + row(1, "Uploads", "   1", c.shown) + footer("   1", c.shown));
      continue;
    }
    bbstest::RunResult result = bbs.run();
    EXPECT_EQ(result.exitCode, 106);
    EXPECT_EQ(result.output,
              bannerText + bbstest::reportAt(106, "0015",
                                             path(PROJECT_SOURCE_DIR) / "quorvel/areareport.cpp",
                                             {"rt::readNumberField(list, "}));
  }
}

// The reader takes a list in blocks: an entry whose name column or size
// lies across the end of a block is counted as any other. One area for each
// place of the entry, after a skipped line of 100 to 139 bytes.
TEST(AreaReport, EntryAcrossTheReadBlocks) {
  Bbs bbs;
  std::vector<Area> areas;
  std::string expected = header;
  int number = 0;
  for (std::size_t start = 100; start < 140; ++start) {
    std::string name = "L" + std::to_string(start) + ".LST";
    areas.push_back({0, 0, "Entry at byte " + std::to_string(start), "C:\\BBS\\" + name});
    bbs.writeList("BBS/" + name,
                  " " + std::string(start - 3, 'x') + "\r\n" + listEntry("NEWFILE.ZIP", 1048560));
    expected += row(++number, "Entry at byte " + std::to_string(start), "   1", "  1.0");
  }
  bbs.setAreas(areas);
  expectDisplay(bbs, expected + footer("  40", " 40.0"));
}

// A list as the counter meets it in its read blocks of 64 KB, whose lines
// it finds through marks kept 64 bytes to a word: entries whose line ends
// lie at every place of a word and around the ends of the blocks, lines
// longer than a word, and sizes in each form that it takes in place or
// leaves to the reads one by one (eight blanks before the digits, eight
// digits, the line end right after them).
struct ListMaker {
  std::string text;
  long files = 0;
  double bytes = 0;

  // An entry of length characters with its CR LF (room for the size).
  void entry(std::size_t length, long size, std::size_t blanksBefore) {
    std::string line = "FILE" + std::to_string(files % 1000) + ".ZIP";
    line.resize(14, ' ');
    line += std::string(blanksBefore, ' ') + std::to_string(size);
    if (line.size() + 2 < length) line += ' ';
    line.resize(length - 2, 'd');
    text += line + "\r\n";
    ++files;
    bytes += static_cast<double>(size);
  }
  // A line that counts nothing (three characters at least).
  void skipped(std::size_t length) { text += " " + std::string(length - 3, 'x') + "\r\n"; }
  // Skipped lines up to offset, at least 3 characters on.
  void fillTo(std::size_t offset) {
    while (text.size() + 200 < offset) skipped(100);
    skipped(offset - text.size());
  }
  double megabytes() const { return bytes / 1048560.0; }  // a megabyte of 1048560 bytes
};

// Megabytes as the display file shows them, five characters wide.
std::string shownMegabytes(double megabytes) {
  char text[352];
  std::string shown(text, static_cast<std::size_t>(rt::formatFixed(megabytes, 1, text)));
  return std::string(shown.size() < 5 ? 5 - shown.size() : 0, ' ') + shown;
}

TEST(AreaReport, LinesAtTheEdgesOfWordsAndReadBlocks) {
  std::vector<ListMaker> lists;
  // Line ends at every place of a word, lines of up to 210 characters.
  ListMaker words;
  const long sizes[] = {7, 42, 512, 9999, 65536, 314568, 1048560, 99999999};
  for (int i = 0; words.text.size() < 3 * 65536 + 5000; ++i) {
    long size = sizes[i % 8];
    std::size_t digits = std::to_string(size).size();
    std::size_t blanksBefore = i % 3 == 0 ? 8 - digits : i % 3 == 1 ? 0 : 8;
    std::size_t least = 14 + blanksBefore + digits + 2;
    words.entry(i % 4 == 3 ? least : least + static_cast<std::size_t>(i * 37 % 190), size,
                blanksBefore);
    if (i % 5 == 0) words.skipped(3 + static_cast<std::size_t>(i % 70));
  }
  lists.push_back(words);
  // An entry's CR LF, or a skipped line's, at each place around the end of
  // the first and the second block, entries before and after.
  for (std::size_t blockEnd : {std::size_t{65536}, std::size_t{131072}}) {
    for (std::size_t cr = blockEnd - 3; cr <= blockEnd + 1; ++cr) {
      for (bool skippedThere : {false, true}) {
        ListMaker list;
        for (int i = 0; i < 20; ++i) list.entry(40, 1000 + i, 4);
        list.fillTo(cr - 38);
        if (skippedThere) {
          list.skipped(40);
        } else {
          list.entry(40, 123456, 2);
        }
        for (int i = 0; i < 20; ++i) list.entry(20 + static_cast<std::size_t>(i), 2000 + i, 0);
        lists.push_back(list);
      }
    }
  }
  Bbs bbs;
  std::vector<Area> areas;
  std::string expected = header;
  long files = 0;
  double megabytes = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::string name = "L" + std::to_string(i) + ".LST";
    areas.push_back({0, 0, "List " + std::to_string(i), "C:\\BBS\\" + name});
    bbs.writeList("BBS/" + name, lists[i].text);
    char count[16];
    std::snprintf(count, sizeof count, "%4ld", lists[i].files);
    expected += row(static_cast<long>(i) + 1, "List " + std::to_string(i), count,
                    shownMegabytes(lists[i].megabytes()));
    files += lists[i].files;
    megabytes += lists[i].megabytes();
  }
  bbs.setAreas(areas);
  char count[16];
  std::snprintf(count, sizeof count, "%4ld", files);
  expectDisplay(bbs, expected + footer(count, shownMegabytes(megabytes)));
}

// A list of more than 32767 entries is counted in full; the count then
// needs a fifth column and pushes the rest of its line to the right.
TEST(AreaReport, ListOfMoreThan32767Entries) {
  Bbs bbs;
  bbs.setAreas({{0, 0, "CD-ROM catalogue", "C:\\BBS\\LISTS\\CDROM.LST"}});
  std::string list;
  for (int i = 0; i < 40000; ++i) list += "FILE.ZIP      26214\r\n";
  bbs.writeList("BBS/LISTS/CDROM.LST", list);
  // 40000 x 26214 = 1,048,560,000 bytes: 1000.0 megabytes.
  expectDisplay(bbs,
                header + row(1, "CD-ROM catalogue", "40000", "1000.0") + footer("40000", "1000.0"));
}

// No row at all: the rule and totals follow the header directly.
TEST(AreaReport, NoAreaSeen) {
  struct Case {
    const char* name;
    int conferences;
    std::vector<Area> areas;
  };
  const Case cases[] = {
      {"every area hidden", 3, {{11, 0, "Sysop only", ""}, {0, 1, "Flagged only", ""}}},
      {"no file areas", 3, {}},
      {"no conferences and no file areas", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    bbs.writeConferences(c.conferences);
    bbs.setAreas(c.areas);
    expectDisplay(bbs, header + footer("   0", "  0.0"));
  }
}

// Line 4 of the control file starts the display file, with no line end.
TEST(AreaReport, DisplayPrefix) {
  struct Case {
    const char* name;
    std::string control;
    std::string prefix;
    bool standardInput;
  };
  const std::string lines = "C:\\BBS\\\r\nNODE 1\r\n\r\n";
  const Case cases[] = {
      {"colour code and form feed", lines + "@X0C\x0C" + "Welcome\r\n", "@X0C\x0CWelcome", false},
      {"three lines only", lines, "", false},
      {"line 4 without line end", lines + "@X07", "@X07", false},
      {"longer than 255", lines + std::string(300, 'P') + "\r\n", std::string(255, 'P'), false},
      {"lines after line 4", lines + "FIRST\r\nSECOND\r\n", "FIRST", false},
      {"from standard input", lines + "STDIN\r\n", "STDIN", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bbs bbs;
    bbstest::RunResult result;
    if (c.standardInput) {
      bbstest::RunOptions options = bbs.options();
      options.standardInput = c.control;
      result = bbstest::runProgram(QUORVEL_EXE, {}, options);
    } else {
      bbs.writeControl(c.control);
      result = bbs.run();
    }
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, bannerText);
    EXPECT_BYTES(c.prefix + header + footer("   0", "  0.0"), bbs.display());
  }
}

// Paths of the file lists: found in any case, cut at 79 characters; an
// empty path or a directory counts nothing, and standard input is never
// taken for a list.
TEST(AreaReport, ListPaths) {
  Bbs bbs;
  const std::string name79 = "C:\\BBS\\LISTS\\" + std::string(62, 'L') + ".LST";
  ASSERT_EQ(name79.size(), 79u);
  bbs.setAreas({
      {0, 0, "Empty path", ""},
      {0, 0, "Lower-case path", "c:\\bbs\\lists\\upload.lst"},
      {0, 0, "Forward slashes", "C:/BBS/LISTS/UPLOAD.LST"},
      {0, 0, "Path of 80 characters", name79 + "Q"},
      {0, 0, "Field without a zero byte", name79 + "ZZ"},
      {0, 0, "A directory", "C:\\BBS\\LISTS"},
      {0, 0, "One-character name", "L"},
  });
  bbs.writeList("BBS/LISTS/UPLOAD.LST", listEntry("NEWFILE.ZIP", 1048560));
  bbs.writeList("BBS/LISTS/" + std::string(62, 'L') + ".LST",
                listEntry("ONE.ZIP", 1048560) + listEntry("TWO.ZIP", 1048560));
  bbs.writeList("L", listEntry("ONE.ZIP", 1048560) + listEntry("TWO.ZIP", 1048560));
  bbstest::RunOptions options = bbs.options();
  options.standardInput = listEntry("STDIN.ZIP", 1048560);
  bbstest::RunResult result = bbstest::runProgram(QUORVEL_EXE, {"QUORVEL.CTL"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_BYTES(header + row(1, "Empty path", "   0", "  0.0") +
                   row(2, "Lower-case path", "   1", "  1.0") +
                   row(3, "Forward slashes", "   1", "  1.0") +
                   row(4, "Path of 80 characters", "   2", "  2.0") +
                   row(5, "Field without a zero byte", "   2", "  2.0") +
                   row(6, "A directory", "   0", "  0.0") +
                   row(7, "One-character name", "   2", "  2.0") + footer("   8", "  8.0"),
               bbs.display());
}

}  // namespace
}  // namespace quorveltest
