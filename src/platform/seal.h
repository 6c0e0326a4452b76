// Start-up check that the program's code and data are still those the build
// sealed (see seal_sum.h).
#pragma once

namespace platform {

bool ExecutableIntact();

}  // namespace platform
