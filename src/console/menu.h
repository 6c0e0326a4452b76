// The BBS selection menu: the cleaning age, the BBS directories and
// ADD_EXEC, until the user picks an item or ends the program.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "config/run_context.h"
#include "lists/dates.h"

inline constexpr int kMaxBbsDirs = 10;

struct MenuState {
  // Items 0 .. bbsCount - 1; item 0 is the cleaning line, the last
  // "ADD_EXEC", the ones between the BBS directories in ascending order.
  std::array<std::string, kMaxBbsDirs + 2> bbsList;
  uint8_t bbsCount = 0;
  int selectedIndex = 0;        // 0 .. bbsCount - 1
  uint8_t daysColumn = 42;      // 42 or 43: the days digit typed next
  std::string daysText = "00";  // kept for the whole program run
  Cleaning cleaning;            // from the days the cleaning line shows
};

enum class MenuEnd {
  Picked,  // an item is chosen: `picked` names it
  Quit,    // Alt+X or Ctrl-C: the user ends the program
};

// The menu until the user picks an item or ends the program; `draw` draws it
// first (at the start, and after a registration). F1 opens the help at
// `helpPage`.
[[nodiscard]] MenuEnd SelectBbs(bool draw, MenuState& menu, const RunContext& context, uint8_t& helpPage,
                                std::string& picked);
