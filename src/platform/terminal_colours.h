// How the terminal backend shows a 24-bit colour with what the terminal has:
// exact where it takes direct colour, else the nearest of its 256 (or 88)
// indexed colours, else the nearest of the basic 16 or 8 (with bold standing
// in for the bright half of the foregrounds). Without colours at all, an
// attribute becomes reverse video, bold and blink.
#pragma once
#include <cstdint>
#include <vector>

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

// The terminal colours for the backgrounds that one screen shows together:
// `colours` holds each RGB value once, the one covering most cells first.
// At the basic depths the nearest colours of two backgrounds can coincide
// (#0000AA and #0055AA are both blue there), which would melt a selection
// bar into the page around it. So each background takes the nearest basic
// colour that no background before it has taken: the colours that cover
// most of the screen stay nearest, and the others stay distinct while free
// colours last. At the other depths every colour is its ShownFor.
std::vector<int> DistinctBackgrounds(const std::vector<uint32_t>& colours, ColourDepth depth,
                                     int indexedBelow);

// A foreground over a background of colour `backgroundRgb` that the terminal
// shows as `background` (from DistinctBackgrounds). At the basic depths text
// of another colour than its background never takes the background's own
// terminal colour, where it would vanish; text in its background's colour
// (hidden on purpose) follows the background wherever it moved. Otherwise as
// ShownFor.
ShownColour ForegroundOver(uint32_t rgb, uint32_t backgroundRgb, int background,
                           ColourDepth depth, int indexedBelow);

struct MonochromeLook {
  bool reverse = false;
  bool bold = false;
  bool blink = false;
};

// An attribute byte (background x 16 + foreground, bit 7 blink) on a screen
// without colours.
MonochromeLook MonochromeFor(uint8_t attribute);

}  // namespace platform::terminal
