// The two mappings of the terminal display that need no terminal: colours
// to what a terminal of each depth can show, and curses input to DOS bytes.
#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/terminal_colours.h"
#include "platform/terminal_keys.h"
#include "vterm_session.h"

namespace {

using platform::terminal::ColourDepth;
using platform::terminal::DepthFor;
using platform::terminal::ShownFor;

// Direct needs both conditions: 0x1000000 colours with the flag false come down to Cube256, and
// 256 colours with it true stay there.
TEST(ColourMapping, DepthFollowsWhatTheTerminalReports) {
  EXPECT_EQ(DepthFor(0x1000000, true), ColourDepth::Direct);
  EXPECT_EQ(DepthFor(0x1000000, false), ColourDepth::Cube256);
  EXPECT_EQ(DepthFor(256, true), ColourDepth::Cube256);
  EXPECT_EQ(DepthFor(88, false), ColourDepth::Cube88);
  EXPECT_EQ(DepthFor(16, false), ColourDepth::Basic16);
  EXPECT_EQ(DepthFor(8, false), ColourDepth::Basic8);
  EXPECT_EQ(DepthFor(0, false), ColourDepth::None);
}

struct ColourCase {
  ColourDepth depth;
  uint32_t rgb;
  bool foreground;
  // In direct colour, numbers below this limit name indexed colours, so a result there has to
  // move. With a limit of 8, 0x000000 becomes 0x000100 while 0x0000AA (170) stays; with 256 the
  // same blue becomes 0x0001AA. The rows of the other depths pass 0.
  int indexedBelow;
  int number;
  // Brightness that the number alone cannot carry: on 8 colours white text is 7 with bold and
  // 0xAAAAAA is 7 without. No background row expects it.
  bool bold;
};

TEST(ColourMapping, NearestColourForEachDepth) {
  // A number in the 256-colour cube is 16 + 36 x red step + 6 x green step + blue step: 0x0055AA
  // takes steps 0, 1 and 3, so 16 + 6 + 3 = 25. The 88-colour cube has four steps a channel,
  // weighted 16, 4 and 1; there steps 0, 1 and 1 give 21.
  const ColourCase cases[] = {
      // Exact, except where the number would name one of the indexed colours.
      {ColourDepth::Direct, 0x0055AA, false, 8, 0x0055AA, false},
      {ColourDepth::Direct, 0xFFFFFF, true, 8, 0xFFFFFF, false},
      {ColourDepth::Direct, 0x000000, false, 8, 0x000100, false},
      {ColourDepth::Direct, 0x0000AA, false, 256, 0x0001AA, false},
      {ColourDepth::Direct, 0x0000AA, false, 8, 0x0000AA, false},
      // The program's blue #0055AA is #005FAF (25) in the cube.
      {ColourDepth::Cube256, 0x0055AA, false, 0, 25, false},
      {ColourDepth::Cube256, 0xFFFFFF, true, 0, 231, false},
      {ColourDepth::Cube256, 0x000000, false, 0, 16, false},
      {ColourDepth::Cube256, 0x555555, true, 0, 240, false},  // grey #585858 beats #5F5F5F
      {ColourDepth::Cube256, 0xAAAAAA, true, 0, 248, false},
      {ColourDepth::Cube88, 0x0055AA, false, 0, 21, false},
      {ColourDepth::Basic16, 0x0055AA, false, 0, 4, false},  // blue, not the equally far cyan
      {ColourDepth::Basic16, 0xFFFF55, true, 0, 11, false},
      // A full channel needs the bright half, though dark red is nearer.
      {ColourDepth::Basic16, 0xFF0000, true, 0, 9, false},
      {ColourDepth::Basic16, 0x555555, true, 0, 8, false},
      {ColourDepth::Basic16, 0xAAAAAA, false, 0, 7, false},
      {ColourDepth::Basic8, 0xFFFFFF, true, 0, 7, true},
      {ColourDepth::Basic8, 0xFFFFFF, false, 0, 7, false},
      {ColourDepth::Basic8, 0xFF0000, true, 0, 1, true},
      {ColourDepth::Basic8, 0xFF0000, false, 0, 1, false},
      {ColourDepth::Basic8, 0xAAAAAA, true, 0, 7, false},
      {ColourDepth::Basic8, 0x0055AA, false, 0, 4, false},
  };
  for (const ColourCase& c : cases) {
    // The depth goes in ahead of std::hex, which holds for the rest of the message, so only the
    // colour is printed in hex.
    SCOPED_TRACE(::testing::Message() << "depth " << int(c.depth) << " rgb " << std::hex << c.rgb
                                      << (c.foreground ? " fg" : " bg"));
    auto shown = ShownFor(c.rgb, c.depth, c.foreground, c.indexedBelow);
    EXPECT_EQ(shown.number, c.number);
    EXPECT_EQ(shown.bold, c.bold);
  }
}

// The program's backgrounds, most cells first: the page #0055AA, the menu
// box #00AA00, the selection bar #0000AA, an error line #AA0000.
const std::vector<uint32_t> kScreenBackgrounds = {0x0055AA, 0x00AA00, 0x0000AA, 0xAA0000};

// Earlier colours claim their numbers first, and the result keeps the order of the list. The bar
// listed after the page gives way and gets 0, but listed before it keeps 4 and the page moves to
// 6. By plain RGB distance black, cyan and magenta are equally far from the bar, and the expected
// 0 is the lowest of them.
TEST(ColourMapping, BackgroundsShownTogetherStayDistinct) {
  struct Case {
    const char* name;
    ColourDepth depth;
    std::vector<uint32_t> colours;
    std::vector<int> numbers;
  };
  // The first eight colours land on 0 to 7 and use up what 8 colours offer, so the page, in ninth
  // place, has no free number and shares its nearest, 4, with 0x0000AA.
  const std::vector<uint32_t> basicsThenPage = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA,
                                                0xAA00AA, 0x00AAAA, 0xAAAAAA, 0x0055AA};
  const Case cases[] = {
      // The bar would be blue like the page; it takes its next-nearest, black
      // (16 colours: dark grey, as near as bright blue and lower).
      {"8 colours", ColourDepth::Basic8, kScreenBackgrounds, {4, 2, 0, 1}},
      {"16 colours", ColourDepth::Basic16, kScreenBackgrounds, {4, 2, 8, 1}},
      {"the bar alone keeps blue", ColourDepth::Basic8, {0x0000AA, 0x00AA00}, {4, 2}},
      {"the bar over most cells keeps blue", ColourDepth::Basic8, {0x0000AA, 0x0055AA}, {4, 6}},
      {"more colours than the terminal has", ColourDepth::Basic8, basicsThenPage,
       {0, 1, 2, 3, 4, 5, 6, 7, 4}},
      {"256 colours are distinct anyway", ColourDepth::Cube256, kScreenBackgrounds,
       {25, 34, 19, 124}},
      {"direct colour", ColourDepth::Direct, {0x0055AA, 0x0000AA}, {0x0055AA, 0x0000AA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::terminal::DistinctBackgrounds(c.colours, c.depth, 8), c.numbers);
  }
}

// Two different colours must not meet on one number, but text of exactly its background's colour
// is meant to be hidden and has to stay so. That is why the RGB values are passed as well as the
// background's number.
TEST(ColourMapping, TextNeverTakesItsBackgroundsColour) {
  struct Case {
    const char* name;
    ColourDepth depth;
    uint32_t rgb, backgroundRgb;
    // The number the background is already shown with, which need not be the nearest to
    // backgroundRgb: the hidden-text row gives 0 for 0x0000AA, whose nearest is 4, and the text
    // must follow to 0.
    int background;
    int number;
    // On 8 colours bold selects the bright form of a number. Dark blue on the page becomes 0 with
    // bold, dark grey; bright blue would be 4 with bold and so reuse the background's number.
    bool bold;
  };
  const Case cases[] = {
      {"white on the page", ColourDepth::Basic8, 0xFFFFFF, 0x0055AA, 4, 7, true},
      {"blinking warning: bright red", ColourDepth::Basic8, 0xFF0000, 0x0055AA, 4, 1, true},
      {"same on 16 colours", ColourDepth::Basic16, 0xFF0000, 0x0055AA, 4, 9, false},
      // Nearest is blue itself; next come dark grey and bright blue.
      {"dark blue on the page", ColourDepth::Basic8, 0x0000AA, 0x0055AA, 4, 0, true},
      // Its nearest is the background's own red; brown comes next.
      {"dark red on red", ColourDepth::Basic16, 0xAA0000, 0xFF0000, 1, 3, false},
      {"hidden text follows its moved background", ColourDepth::Basic8, 0x0000AA, 0x0000AA, 0,
       0, false},
      {"256 colours: as ShownFor", ColourDepth::Cube256, 0x0000AA, 0x0055AA, 25, 19, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto shown =
        platform::terminal::ForegroundOver(c.rgb, c.backgroundRgb, c.background, c.depth, 8);
    EXPECT_EQ(shown.number, c.number);
    EXPECT_EQ(shown.bold, c.bold);
  }
}

// In a VGA text attribute the low four bits are the text colour, the next three the background and
// the top bit blink. The rows expect bold from bit 3 of the text colour and reverse for
// backgrounds 1, 4 and 7, but not for 0, 2 and 3. B5h is text 5 on background 3 with the top bit
// set: blink, without bold or reverse.
TEST(ColourMapping, WithoutColoursTheSelectionAndErrorsAreReverse) {
  struct Case {
    uint8_t attribute;
    bool reverse, bold, blink;
  };
  const Case cases[] = {
      {0x3F, false, true, false},  // page
      {0x2F, false, true, false},  // menu box
      {0x1F, true, true, false},   // selected item
      {0x4F, true, true, false},   // error line
      {0x3C, false, true, false},  // help title
      {0xB5, false, false, true},  // blinking warning
      {0x07, false, false, false},
      {0x70, true, false, false},
  };
  for (const Case& c : cases) {
    // Without the int cast the uint8_t would be printed as a character.
    SCOPED_TRACE(::testing::Message() << "attribute " << std::hex << int(c.attribute));
    auto look = platform::terminal::MonochromeFor(c.attribute);
    EXPECT_EQ(look.reverse, c.reverse);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.blink, c.blink);
  }
}

// Each call starts with an empty queue, so the string holds just the bytes of this one input, zero
// bytes included, and is empty when the input is dropped.
std::string Decode(bool keyCode, uint32_t value) {
  std::deque<uint8_t> out;
  platform::terminal::DecodeInput(keyCode, value, out);
  return std::string(out.begin(), out.end());
}

TEST(KeyMapping, CursesInputBecomesDosBytes) {
  struct Case {
    const char* name;
    bool keyCode;
    // A curses key number when keyCode is true, otherwise a character's code point: 2554h becomes
    // the code page 437 byte C9h, while 4E2Dh has no such byte and gives nothing.
    uint32_t value;
    std::string bytes;
  };
  // Extended keys are 00h and a scan code, and their strings need the explicit length 2, since a
  // plain literal would end at the 00h. Curses numbers modified function keys onward in twelves:
  // 13 is Shift+F1, and 58 = 4 x 12 + 10 is Alt+F10. Ctrl+@ becomes the pair 00h 03h because a
  // lone 00h would read as the start of an extended key.
  const Case cases[] = {
      {"F1", true, uint32_t(KEY_F(1)), std::string("\0\x3B", 2)},
      {"F10", true, uint32_t(KEY_F(10)), std::string("\0\x44", 2)},
      {"F12", true, uint32_t(KEY_F(12)), std::string("\0\x86", 2)},
      {"Shift+F1", true, uint32_t(KEY_F(13)), std::string("\0\x54", 2)},
      {"Alt+F10", true, uint32_t(KEY_F(58)), std::string("\0\x71", 2)},
      {"Insert", true, uint32_t(KEY_IC), std::string("\0\x52", 2)},
      {"Delete", true, uint32_t(KEY_DC), std::string("\0\x53", 2)},
      {"Shift+Tab", true, uint32_t(KEY_BTAB), std::string("\0\x0F", 2)},
      {"Backspace key", true, uint32_t(KEY_BACKSPACE), "\x08"},
      {"keypad Enter", true, uint32_t(KEY_ENTER), "\x0D"},
      {"mouse", true, uint32_t(KEY_MOUSE), ""},
      {"DEL byte", false, 0x7F, "\x08"},
      {"Ctrl+@", false, 0x00, std::string("\0\x03", 2)},
      {"Ctrl-C", false, 0x03, "\x03"},
      {"box corner", false, 0x2554, "\xC9"},
      {"CJK", false, 0x4E2D, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.keyCode, c.value), c.bytes);
  }
}

// The queue is judged as one whole key, not searched for an ending byte: 03h ends the program, 03h
// 03h does not, and neither does the empty queue that a dropped key leaves.
TEST(KeyMapping, OnlyAltXAndCtrlCEndTheProgram) {
  struct Case {
    std::string bytes;
    bool ends;
  };
  const Case cases[] = {
      {std::string("\0\x2D", 2), true},  {"\x03", true},
      {std::string("\0\x3B", 2), false}, {"x", false},
      {"\x1B", false},                    {"", false},
      {"\x03\x03", false},
  };
  for (const Case& c : cases) {
    // The keys hold 00h and control codes, so the trace shows them in hex.
    SCOPED_TRACE(Hex(c.bytes));
    std::deque<uint8_t> key(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(platform::terminal::KeyEndsProgram(key), c.ends);
  }
}

}  // namespace
