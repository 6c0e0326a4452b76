// The example configuration file written when the program's own is missing.
#pragma once
#include <string>

#include "base/run_error.h"

// The whole text of HDR_SIFT.CFG, 54 lines with CR LF.
std::string ExampleConfigText();
class Reporter;

[[nodiscard]] RunError WriteExampleConfig(Reporter& report);
