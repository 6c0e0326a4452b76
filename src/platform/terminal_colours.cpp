#include "platform/terminal_colours.h"

#include <array>
#include <cstdlib>

namespace platform::terminal {
namespace {

// The 16 basic colours in the terminal's order (black, red, green, yellow,
// blue, magenta, cyan, white, then the bright ones), taken as the VGA shows
// them: the nearest basic colour is judged against these.
constexpr std::array<uint32_t, 16> kBasic = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

constexpr std::array<int, 6> kCube256Levels = {0, 95, 135, 175, 215, 255};
constexpr std::array<int, 4> kCube88Levels = {0, 139, 205, 255};
constexpr std::array<int, 8> kGrey88Levels = {46, 92, 115, 139, 162, 185, 208, 231};

int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

long Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  long dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return dr * dr + dg * dg + db * db;
}

// A colour with a channel above AAh, the top level of the dark half, exists
// only among the bright half (8-15). By distance alone #FF0000 (palette
// value 24h) is nearer to dark red #AA0000 than to #FF5555, but shown dark
// it loses the brightness it was chosen for: a red warning on blue becomes
// hard to read. Such a colour takes the nearest of the bright half while one
// is allowed.
bool NeedsBright(uint32_t rgb) { return Red(rgb) > 0xAA || Green(rgb) > 0xAA || Blue(rgb) > 0xAA; }

// The nearest of the first `count` basic colours that `allowed` lets through,
// or -1 when it lets none. Ties go to the lower number, so #0055AA, as far
// from blue as from cyan, stays blue.
template <typename Allowed>
int NearestBasic(uint32_t rgb, int count, Allowed allowed) {
  bool bright = count > 8 && NeedsBright(rgb);
  int best = -1;
  bool bestDark = false;
  long bestDistance = 0;
  for (int i = 0; i < count; ++i) {
    if (!allowed(i)) continue;
    bool dark = bright && i < 8;
    long d = Distance(Red(rgb), Green(rgb), Blue(rgb), Red(kBasic[size_t(i)]),
                      Green(kBasic[size_t(i)]), Blue(kBasic[size_t(i)]));
    if (best < 0 || (!dark && bestDark) || (dark == bestDark && d < bestDistance)) {
      best = i;
      bestDark = dark;
      bestDistance = d;
    }
  }
  return best;
}

int NearestBasic(uint32_t rgb, int count) {
  return NearestBasic(rgb, count, [](int) { return true; });
}

bool IsBasic(ColourDepth depth) {
  return depth == ColourDepth::Basic8 || depth == ColourDepth::Basic16;
}

// An 8-colour terminal has the bright half for text only, as bold.
ShownColour BoldForBright(int number) {
  ShownColour shown;
  shown.number = number >= 8 ? number - 8 : number;
  shown.bold = number >= 8;
  return shown;
}

template <size_t N>
int NearestLevel(const std::array<int, N>& levels, int value) {
  int best = 0;
  for (int i = 1; i < int(N); ++i)
    if (std::abs(levels[i] - value) < std::abs(levels[best] - value)) best = i;
  return best;
}

// The colour cube (per channel the nearest level is the nearest overall)
// against the grey ramp; `greyLevel(i)` gives grey i of `greys`.
template <size_t N, typename GreyLevel>
int NearestIndexed(uint32_t rgb, const std::array<int, N>& levels, int greys, int greyBase,
                   GreyLevel greyLevel) {
  int r = NearestLevel(levels, Red(rgb)), g = NearestLevel(levels, Green(rgb)),
      b = NearestLevel(levels, Blue(rgb));
  int cube = 16 + r * int(N * N) + g * int(N) + b;
  long cubeDistance =
      Distance(Red(rgb), Green(rgb), Blue(rgb), levels[r], levels[g], levels[b]);
  int grey = 0;
  long greyDistance = -1;
  for (int i = 0; i < greys; ++i) {
    int v = greyLevel(i);
    long d = Distance(Red(rgb), Green(rgb), Blue(rgb), v, v, v);
    if (greyDistance < 0 || d < greyDistance) {
      grey = i;
      greyDistance = d;
    }
  }
  return greyDistance < cubeDistance ? greyBase + grey : cube;
}

}  // namespace

ColourDepth DepthFor(int colours, bool rgb) {
  if (rgb && colours >= 0x1000000) return ColourDepth::Direct;
  if (colours >= 256) return ColourDepth::Cube256;
  if (colours >= 88) return ColourDepth::Cube88;
  if (colours >= 16) return ColourDepth::Basic16;
  if (colours >= 8) return ColourDepth::Basic8;
  return ColourDepth::None;
}

ShownColour ShownFor(uint32_t rgb, ColourDepth depth, bool foreground, int indexedBelow) {
  rgb &= 0xFFFFFF;
  ShownColour shown;
  switch (depth) {
    case ColourDepth::None:
      break;
    case ColourDepth::Direct:
      // The terminal takes the lowest numbers as its own indexed colours; one
      // step more green keeps such a colour (black, dark blues) an RGB value.
      shown.number = int(rgb);
      if (shown.number < (indexedBelow > 8 ? indexedBelow : 8)) shown.number += 0x000100;
      break;
    case ColourDepth::Cube256:
      shown.number = NearestIndexed(rgb, kCube256Levels, 24, 232,
                                    [](int i) { return 8 + 10 * i; });
      break;
    case ColourDepth::Cube88:
      shown.number = NearestIndexed(rgb, kCube88Levels, 8, 80,
                                    [](int i) { return kGrey88Levels[i]; });
      break;
    case ColourDepth::Basic16:
      shown.number = NearestBasic(rgb, 16);
      break;
    case ColourDepth::Basic8:
      if (foreground) shown = BoldForBright(NearestBasic(rgb, 16));
      else shown.number = NearestBasic(rgb, 8);
      break;
  }
  return shown;
}

std::vector<int> DistinctBackgrounds(const std::vector<uint32_t>& colours, ColourDepth depth,
                                     int indexedBelow) {
  std::vector<int> numbers;
  numbers.reserve(colours.size());
  if (!IsBasic(depth)) {
    for (uint32_t rgb : colours)
      numbers.push_back(ShownFor(rgb, depth, false, indexedBelow).number);
    return numbers;
  }
  int count = depth == ColourDepth::Basic16 ? 16 : 8;
  uint32_t taken = 0;
  for (uint32_t rgb : colours) {
    rgb &= 0xFFFFFF;
    int number = NearestBasic(rgb, count, [taken](int i) { return !((taken >> i) & 1); });
    if (number < 0) number = NearestBasic(rgb, count);  // more backgrounds than colours
    taken |= 1u << number;
    numbers.push_back(number);
  }
  return numbers;
}

ShownColour ForegroundOver(uint32_t rgb, uint32_t backgroundRgb, int background,
                           ColourDepth depth, int indexedBelow) {
  if (!IsBasic(depth)) return ShownFor(rgb, depth, true, indexedBelow);
  rgb &= 0xFFFFFF;
  ShownColour shown;
  if (rgb == (backgroundRgb & 0xFFFFFF)) {
    shown.number = background;
    return shown;
  }
  // On 8 colours the background is one of 0-7 and its bold form is a
  // different (bright) colour, so only the plain number is refused.
  int number = NearestBasic(rgb, 16, [background](int i) { return i != background; });
  if (depth == ColourDepth::Basic8) return BoldForBright(number);
  shown.number = number;
  return shown;
}

// Without colours a cell can set itself apart from its surroundings only by
// reverse video. It goes to the backgrounds that PC screens use to single
// something out: 1 (blue, the selection bar), 4 (red, alarms and errors) and
// 7 (light grey, the monochrome adapter's own reverse attribute 70h). The
// others are surfaces (the page 3, boxes 2) and stay in the terminal's own
// colours. A bright foreground is bold; blink stays.
MonochromeLook MonochromeFor(uint8_t attribute) {
  int background = (attribute >> 4) & 0x07;
  MonochromeLook look;
  look.reverse = background == 1 || background == 4 || background == 7;
  look.bold = (attribute & 0x08) != 0;
  look.blink = (attribute & 0x80) != 0;
  return look;
}

}  // namespace platform::terminal
