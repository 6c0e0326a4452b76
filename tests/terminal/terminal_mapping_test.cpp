// The two mappings of the terminal display that need no terminal: colours
// to what a terminal of each depth can show, and curses input to DOS bytes.
#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/terminal_colours.h"
#include "platform/terminal_keys.h"

namespace {

using platform::terminal::ColourDepth;
using platform::terminal::DepthFor;
using platform::terminal::ShownFor;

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
  int indexedBelow;
  int number;
  bool bold;
};

TEST(ColourMapping, NearestColourForEachDepth) {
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
      {ColourDepth::Basic8, 0xFFFFFF, true, 0, 7, true},
      {ColourDepth::Basic8, 0xFFFFFF, false, 0, 7, false},
      {ColourDepth::Basic8, 0xFF0000, true, 0, 1, false},
      {ColourDepth::Basic8, 0x0055AA, false, 0, 4, false},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "depth " << int(c.depth) << " rgb " << std::hex << c.rgb
                                      << (c.foreground ? " fg" : " bg"));
    auto shown = ShownFor(c.rgb, c.depth, c.foreground, c.indexedBelow);
    EXPECT_EQ(shown.number, c.number);
    EXPECT_EQ(shown.bold, c.bold);
  }
}

std::string Decode(bool keyCode, uint32_t value) {
  std::deque<uint8_t> out;
  platform::terminal::DecodeInput(keyCode, value, out);
  return std::string(out.begin(), out.end());
}

TEST(KeyMapping, CursesInputBecomesDosBytes) {
  struct Case {
    const char* name;
    bool keyCode;
    uint32_t value;
    std::string bytes;
  };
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

}  // namespace
