// How the terminal backend shows a 24-bit colour with what the terminal has:
// exact where it takes direct colour, else the nearest of its 256 (or 88)
// indexed colours, else the nearest of the basic 16 or 8 (with bold standing
// in for the bright half of the foregrounds).
#pragma once
#include <cstdint>

namespace platform::terminal {

enum class ColourDepth { None, Basic8, Basic16, Cube88, Cube256, Direct };

// `colours` is what curses reports (COLORS); `rgb` is the terminfo RGB flag.
ColourDepth DepthFor(int colours, bool rgb);

struct ShownColour {
  int number = 0;     // the terminal's colour number (24-bit RGB when Direct)
  bool bold = false;  // a bright foreground on an 8-colour terminal
};

// `indexedBelow` (Direct only): the numbers below it are the terminal's own
// indexed colours (terminfo CO, at least 8), not RGB values.
ShownColour ShownFor(uint32_t rgb, ColourDepth depth, bool foreground, int indexedBelow);

}  // namespace platform::terminal
