// The work of a run after the menu's choice: one pass over the chosen list
// and, when new private mail turned up, a second over the private-mail list.
#pragma once

#include "base/run_error.h"
#include "config/run_context.h"
#include "run/journal.h"
#include "run/run_setup.h"

class Reporter;

// The run's passes, once the choice is set up: no error when the run is
// done or the user's Q has put it back.
[[nodiscard]] RunError RunPipeline(const RunContext& context, RunPlan& plan, Journal& journal, Reporter& report);
