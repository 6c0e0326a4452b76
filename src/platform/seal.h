// Start-up check that the program file still carries the seal of its build.
#pragma once

namespace platform {

bool ExecutableIntact();

}  // namespace platform
