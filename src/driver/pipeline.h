// The work of a run after the menu's choice: one pass over the chosen list
// and, when new private mail turned up, a second over the private-mail list.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/run_error.h"

struct PipelineState {
  std::array<int32_t, 4> NumValues{};  // 1-3: the .NUM file's three fields
  std::string FirstPassBbs;
};

extern PipelineState Pipeline;

// The run's passes, once the menu's choice is set up: no error when the run
// is done or the user's Q has put it back.
[[nodiscard]] RunError RunPipeline();
