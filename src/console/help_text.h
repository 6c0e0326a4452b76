// The manual built into the program: ten pages of help text for the viewer.
#pragma once
#include "hdrsift_version.h"
#include <cstddef>
#include <string_view>

inline constexpr int kHelpLineCount = 190;
// Written from column 1, a line of this width still ends inside its row.
inline constexpr size_t kHelpLineWidth = 77;

// HelpLines[i] is help line i, for i = 1 ... kHelpLineCount; HelpLines[0]
// is empty and never shown.
extern const std::string_view HelpLines[kHelpLineCount + 1];

// The contact and date strip under the last line of the last page.
inline constexpr std::string_view HelpContactStrip = "HDR-SIFT " HDRSIFT_VERSION " for Linux  -  December 2026";
