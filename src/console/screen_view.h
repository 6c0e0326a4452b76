// The view of the screen run: every event at its place of the 80 x 25
// screen, in its colours.
#pragma once
#include <cstdint>
#include <memory>

#include "base/reporter.h"

// `helpPage` is the page the help viewer opens at, and keeps the page it
// last showed.
std::unique_ptr<Reporter> MakeScreenView(uint8_t& helpPage);
