// The view of the screen run: every message at its place of the 80 x 25
// screen.
#pragma once
#include <cstdint>
#include <memory>

#include "base/run_view.h"

// `helpPage` is the page the help viewer opens at, and keeps the page it
// last showed.
std::unique_ptr<RunView> MakeScreenView(uint8_t& helpPage);
