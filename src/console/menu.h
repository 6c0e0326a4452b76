// The BBS selection menu and the set-up of the run it starts.
#pragma once
#include <cstdint>
#include <string>

struct MenuState {
  uint8_t SelectedIndex = 1;   // 1 .. BbsCount
  uint8_t DaysColumn = 42;     // 42 or 43: the days digit typed next
  std::string DaysText = "00"; // kept for the whole run
};

extern MenuState Menu;

enum class MenuEnd {
  Picked,  // an item is chosen: Run.SelectedBbs names it
  Quit,    // Alt+X or Ctrl-C: the user ends the program
};

// The menu until the user picks an item or ends the program; `draw` draws it
// first (at the start, and after the help or a registration).
[[nodiscard]] MenuEnd SelectBbs(bool draw);
// The cleaning age in days (0: no cleaning), and the cut-off date from it.
void SetCleaningAge(uint16_t days);
