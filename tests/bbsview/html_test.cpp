// The HTML page: a standalone document whose screen holds the text, with
// the colours as classes, code page 437 as UTF-8 and <, > and & escaped.
#include <string>

#include "viewer.h"

namespace bbsviewtest {
namespace {

std::string htmlOutput(std::string_view bytes) {
  return view(bytes, {"--html"}).output;
}

// The text between the screen's opening tag (and the line end after it,
// which the browser drops) and its end.
std::string screenOf(const std::string& page) {
  const std::string open = "<pre class=\"screen\">\n";
  std::size_t start = page.find(open);
  std::size_t end = page.find("</pre>");
  if (start == std::string::npos || end == std::string::npos) return "<no screen in page>";
  return page.substr(start + open.size(), end - start - open.size());
}

TEST(Html, StandalonePage) {
  bbstest::RunResult result = view("x", {"--html"});
  EXPECT_EQ(result.exitCode, 0);
  const std::string& page = result.output;
  EXPECT_EQ(
      page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
  EXPECT_NE(page.find("<title>DIRSALL.BBS</title>"), std::string::npos);
  EXPECT_NE(page.find("width: 80ch"), std::string::npos);
  EXPECT_NE(page.find(".f6 { color: #aa5500; }"), std::string::npos);  // brown, not dark yellow
  EXPECT_NE(page.find(".b1 { background: #0000aa; }"), std::string::npos);
  EXPECT_NE(page.find(".f15 { color: #ffffff; }"), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 23), "</pre>\n</body>\n</html>\n");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http"), std::string::npos);  // nothing fetched from elsewhere
}

TEST(Html, ColoursAndCharacters) {
  EXPECT_BYTES(
      "<span class=\"f14 b0\">AREA</span>\n<span class=\"f7 b0\">\xE2\x95\x90\xE2\x95\x90"
      "</span><span class=\"f15 b4\">!</span>",
      screenOf(htmlOutput("@X0EAREA\r\n@X07\xCD\xCD@X4F!")));
  EXPECT_BYTES("", screenOf(htmlOutput("@X0F@X0F")));
  EXPECT_BYTES("\n<span class=\"f7 b0\">a</span>\n\n<span class=\"f7 b0\">b</span>\n",
               screenOf(htmlOutput("\r\na\r\n\r\nb\r\n")));
}

TEST(Html, Escaping) {
  EXPECT_BYTES("<span class=\"f7 b0\">&lt;b&gt;&amp;amp; \"q\" 'a'</span>",
               screenOf(htmlOutput("<b>&amp; \"q\" 'a'")));
  EXPECT_BYTES("<span class=\"f7 b0\">&lt;@X</span><span class=\"f11 b0\">&gt;</span>",
               screenOf(htmlOutput("<@X@X0B>")));
}

TEST(Html, TitleIsEscaped) {
  bbstest::TempDir dir;
  bbstest::writeFile(dir / "a<b>&c.bbs", "x");
  bbstest::RunResult result =
      bbstest::runProgram(BBSVIEW_EXE, {"--html", (dir / "a<b>&c.bbs").string()});
  EXPECT_NE(result.output.find("<title>a&lt;b&gt;&amp;c.bbs</title>"), std::string::npos);
}

}  // namespace
}  // namespace bbsviewtest
