// The manual built into the program: ten pages of help text for the viewer.
#pragma once
#include "hdrsift_version.h"
#include <cstddef>
#include <string_view>

inline constexpr int kHelpLineCount = 190;
// Written from column 1, a line of this width still ends inside its row.
inline constexpr size_t kHelpLineWidth = 77;

// The help lines in their order; the page table numbers them from 1.
extern const std::string_view kHelpLines[kHelpLineCount];

// Help line `number`, for 1 ... kHelpLineCount.
inline std::string_view HelpLine(int number) { return kHelpLines[number - 1]; }

// The contact and date strip under the last line of the last page.
inline constexpr std::string_view kHelpContactStrip = "HDR-SIFT " HDRSIFT_VERSION " for Linux  -  December 2026";
