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

// Ties go to the lower number, so #0055AA, as far from blue as from cyan,
// stays blue.
int NearestBasic(uint32_t rgb, int count) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    long d = Distance(Red(rgb), Green(rgb), Blue(rgb), Red(kBasic[i]), Green(kBasic[i]),
                      Blue(kBasic[i]));
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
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
      if (foreground) {
        shown.number = NearestBasic(rgb, 16);
        if (shown.number >= 8) {
          shown.number -= 8;
          shown.bold = true;
        }
      } else {
        shown.number = NearestBasic(rgb, 8);
      }
      break;
  }
  return shown;
}

}  // namespace platform::terminal
