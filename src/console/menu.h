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

// Returns once a BBS or the private-mail list is chosen and the run is set
// up; Alt+X and fatal errors end the program inside it.
void SelectBbs();
// The cleaning age in days (0: no cleaning), and the cut-off date from it.
void SetCleaningAge(uint16_t days);
