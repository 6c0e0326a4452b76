// Checks the HDRSIFT_* settings once at start-up, before anything is shown.
#pragma once
#include <string>

namespace platform {

// False for a malformed setting, with the one line that says what is wrong
// in `problem` (without its newline); the driver writes it and ends.
[[nodiscard]] bool CheckEnvironment(std::string& problem);

}  // namespace platform
