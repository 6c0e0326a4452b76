// The program's entry: start-up, configuration, BBS discovery, the menu and
// the run, in that order.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/run_error.h"
#include "platform/video.h"

inline constexpr int kMaxBbsDirs = 10;

struct DriverState {
  std::array<uint8_t, platform::kVideoBytes> SavedScreen{};
  std::array<uint8_t, 2> SavedCursor{};  // column, row
  uint8_t SavedVideoMode = 0;
  uint8_t EndFont = 0x14;
  std::array<uint8_t, platform::kVideoStateBytes> VideoStateBuffer{};
  bool VideoStateSaved = false;
  // Items 1 .. BbsCount; item 1 is the menu's cleaning line, the last
  // "ADD_EXEC", the ones between the BBS directories in ascending order.
  std::array<std::string, kMaxBbsDirs + 3> BbsList;
  uint8_t BbsCount = 0;
  bool Batch = false;   // --batch: no menu, no key wait, text lines
  bool DryRun = false;  // --dry-run: the run is put back once it is done
};

// Exit statuses of the batch run besides 0 and 2.
inline constexpr int kBatchStoppedByError = 1;  // rolled back: nothing changed
inline constexpr int kBatchNotListed = 3;       // the BBS is not a menu item
inline constexpr int kBatchRunTimeError = 4;

extern DriverState Driver;

[[nodiscard]] RunError FindBbsDirs();
// Puts every program-wide state back to its start values.
void ResetProgramState();
// The program: it ends the process itself, through EndProgram.
[[noreturn]] void RunProgram(int argc, char** argv);
