// Checks the HDRSIFT_* settings once at start-up, before anything is shown.
#pragma once

namespace platform {

// A malformed setting gets a one-line message on standard error and exit 2.
void CheckEnvironment();

}  // namespace platform
