// How a text from outside is shown: nothing in it reaches a terminal raw.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace {

TEST(Printable, EscapesWhatCouldActOnATerminal) {
  struct Case {
    const char* why;
    std::string text;
    std::string terminal;  // on a UTF-8 terminal
    std::string cells;     // in the screen's code page 437 cells
  };
  const Case cases[] = {
      {"plain text", "C:\\TPK\\LISTS\\VK2BBS.LST", "C:\\TPK\\LISTS\\VK2BBS.LST", "C:\\TPK\\LISTS\\VK2BBS.LST"},
      {"ESC and a CSI sequence", "A\x1B[2JB", "A\\x1B[2JB", "A\\x1B[2JB"},
      {"BEL, CR, LF, DEL", "a\ab\rc\nd\x7F", "a\\x07b\\x0Dc\\x0Ad\\x7F", "a\\x07b\\x0Dc\\x0Ad\\x7F"},
      {"a NUL", std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
      {"the 8-bit CSI", "a\x9B" "2J", "a\\x9B2J", "a\x9B" "2J"},
      {"CSI as a UTF-8 C1 control", "a\xC2\x9B" "2J", "a\\xC2\\x9B2J", "a\xC2\x9B" "2J"},
      {"a valid UTF-8 name", "/home/j\xC3\xBCrgen/\xE2\x82\xAC", "/home/j\xC3\xBCrgen/\xE2\x82\xAC",
       "/home/j\xC3\xBCrgen/\xE2\x82\xAC"},
      {"a code page 437 name", "CAF\x90.LST", "CAF\\x90.LST", "CAF\x90.LST"},
      {"a sequence cut short", "a\xE2\x82", "a\\xE2\\x82", "a\xE2\x82"},
      {"an overlong slash", "a\xC0\xAF", "a\\xC0\\xAF", "a\xC0\xAF"},
      {"a surrogate", "a\xED\xA0\x80", "a\\xED\\xA0\\x80", "a\xED\xA0\x80"},
      {"beyond 10FFFFh", "a\xF4\x90\x80\x80", "a\\xF4\\x90\\x80\\x80", "a\xF4\x90\x80\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.text), c.terminal) << c.why;
    EXPECT_EQ(Printable(c.text, ShownOn::Cells), c.cells) << c.why;
    // A line escaped on its way may be escaped again where it is shown.
    EXPECT_EQ(Printable(c.terminal), c.terminal) << c.why;
    EXPECT_EQ(Printable(c.cells, ShownOn::Cells), c.cells) << c.why;
  }
}

}  // namespace
