// The request files' names and contents, which come from the DOS side.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "request.h"

namespace {

using dosbridge::RequestState;

// A request name is one to eight characters, a dot, and REQ (waiting) or RUN (taken) in any case.
// The answer keeps the base name as spelled; node2.req gets a lower-case .com, while the mixed
// .Req gets .COM. XEQ, RUX and ZUN miss a real extension by one letter, so a check of only part of
// it would show.
TEST(RequestName, DosNamesOfRequestsAndTakenRequests) {
  struct Case {
    const char* name;
    bool request;
    // For a rejected name, state and answer are placeholders that the loop never compares.
    RequestState state;
    const char* answer;
  };
  const Case cases[] = {
      {"NODE1.REQ", true, RequestState::waiting, "NODE1.COM"},
      {"NODE.REQ", true, RequestState::waiting, "NODE.COM"},
      {"NODE1234.RUN", true, RequestState::taken, "NODE1234.COM"},
      {"node2.req", true, RequestState::waiting, "node2.com"},
      {"N_1-$~.Req", true, RequestState::waiting, "N_1-$~.COM"},
      {"NODE12345.REQ", false, {}, ""},  // longer than a DOS name
      {".REQ", false, {}, ""},
      {"NODE1.REQ.bak", false, {}, ""},
      {"NODE1.NEW", false, {}, ""},  // the batch file's, not yet renamed
      {"NODE1.COM", false, {}, ""},
      {"NODE1.ANS", false, {}, ""},
      {"NO DE.REQ", false, {}, ""},
      {"A.B.REQ", false, {}, ""},
      {"NODE\x01.REQ", false, {}, ""},
      {"AZaz09.REQ", true, RequestState::waiting, "AZaz09.COM"},
      {"NO:1.REQ", false, {}, ""},
      {"NO[1.REQ", false, {}, ""},
      {"NO/1.REQ", false, {}, ""},
      {"NODE1.XEQ", false, {}, ""},
      {"NODE1.RUX", false, {}, ""},
      {"NODE1.ZUN", false, {}, ""},
      {"N\x80\xFF.REQ", true, RequestState::waiting, "N\x80\xFF.COM"},  // code page 437 letters
      {"N\x7F.REQ", false, {}, ""},
  };
  for (const Case& c : cases) {
    std::optional<dosbridge::RequestName> request = dosbridge::requestName(c.name);
    // This has to come before the continue below, or a name rejected by mistake would be skipped
    // unnoticed.
    ASSERT_EQ(request.has_value(), c.request) << c.name;
    if (!request) continue;
    EXPECT_EQ(request->state, c.state) << c.name;
    EXPECT_EQ(dosbridge::answerName(*request), c.answer) << c.name;
  }
  // The optional is dereferenced unchecked because the table above has already asserted that this
  // same name parses.
  dosbridge::RequestName lower = *dosbridge::requestName("node2.req");
  EXPECT_EQ(dosbridge::takenName(lower), "node2.run");
  EXPECT_EQ(dosbridge::waitingName(lower), "node2.req");
  EXPECT_EQ(dosbridge::unfinishedAnswerName(lower), "node2.ans");
}

// The name ends at CR, LF or 0x1A, DOS's end-of-file character. Spaces and tabs around it are
// dropped, but a control character inside it, even a tab, yields no name at all.
TEST(RequestContents, TheFirstLineWithoutItsBlanks) {
  struct Case {
    std::string contents;
    std::optional<std::string> name;
  };
  // The case with a NUL gives its length, 13, because a plain literal would end at the NUL and
  // leave the acceptable name C:\BBS\Q.
  const Case cases[] = {
      {"C:\\BBS\\QUORVEL.CTL\r\n", "C:\\BBS\\QUORVEL.CTL"},
      {"C:\\BBS\\QUORVEL.CTL", "C:\\BBS\\QUORVEL.CTL"},
      {"C:\\BBS\\QUORVEL.CTL \r\n", "C:\\BBS\\QUORVEL.CTL"},  // ECHO %1 >FILE
      {" \tNODE2.CTL\nsecond line\r\n", "NODE2.CTL"},
      {"NODE2.CTL\x1A garbage", "NODE2.CTL"},
      {"", std::nullopt},
      {"\r\n", std::nullopt},
      {"   \r\n", std::nullopt},
      {"C:\\BBS\\Q\x1B[2JUORVEL.CTL\r\n", std::nullopt},
      {std::string("C:\\BBS\\Q\0.CTL", 13), std::nullopt},
      {"C:\\BBS\\Q\tX.CTL", std::nullopt},
      {"  NODE2.CTL  \r\n", "NODE2.CTL"},
      {"C:\\BBS\\Q\x7F.CTL", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dosbridge::requestedControlFile(c.contents), c.name) << c.contents;
  }
}

// The result points into the allowed list, so comparing addresses shows which entry matched, not
// just that one did.
TEST(AllowedControlFile, CaseAndSeparatorsDoNotMatter) {
  const std::vector<std::string> allowed = {"C:\\BBS\\NODE1.CTL", "C:/BBS/NODE2.CTL"};
  EXPECT_EQ(dosbridge::allowedControlFile("C:\\BBS\\NODE1.CTL", allowed), &allowed[0]);
  EXPECT_EQ(dosbridge::allowedControlFile("c:\\bbs\\node1.ctl", allowed), &allowed[0]);
  EXPECT_EQ(dosbridge::allowedControlFile("C:/BBS/NODE1.CTL", allowed), &allowed[0]);
  EXPECT_EQ(dosbridge::allowedControlFile("C:\\BBS\\NODE2.CTL", allowed), &allowed[1]);
  // A and Z are the ends of the range that case folding covers; { (0x7B) comes right after z
  // (0x7A) and must not pass for a letter.
  const std::vector<std::string> edges = {"C:\\AZ\\ZAP.CTL"};
  EXPECT_EQ(dosbridge::allowedControlFile("c:\\az\\zap.ctl", edges), &edges[0]);
  EXPECT_EQ(dosbridge::allowedControlFile("C:\\A{\\ZAP.CTL", edges), nullptr);
  EXPECT_EQ(dosbridge::allowedControlFile("D:\\AZ\\ZAP.CTL", edges), nullptr);
  // Paths are compared as text and not resolved: the spelling with .. is refused although it leads
  // to NODE1.CTL's directory.
  for (const char* other : {"C:\\BBS\\NODE3.CTL", "C:\\BBS\\NODE1.CT", "C:\\BBS\\NODE1.CTL.",
                            "C:\\BBS\\..\\BBS\\NODE1.CTL", "BBS\\NODE1.CTL", "", "C"}) {
    EXPECT_EQ(dosbridge::allowedControlFile(other, allowed), nullptr) << other;
  }
}

// Exit code 9 gives the bytes B8 09 4C CD 21: MOV AX,4C09h, then INT 21h, whose function 4Ch ends
// the program with AL as exit code.
TEST(AnswerProgram, MovAxThenInt21) {
  for (int code : {0, 1, 9, 0x4C, 0xB8, 255}) {
    std::array<char, 5> program = dosbridge::answerProgram(static_cast<unsigned char>(code));
    // The size is passed because code 0 puts a NUL in the second byte, where a C string would end.
    EXPECT_EQ(std::string(program.data(), program.size()),
              std::string("\xB8") + static_cast<char>(code) + "\x4C\xCD\x21");
  }
}

}  // namespace
