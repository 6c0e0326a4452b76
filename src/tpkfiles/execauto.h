// Registration of the program in TPK's EXECAUTO.TPK, the file of external
// commands that TPK can start.
#pragma once

#include "base/run_error.h"

[[nodiscard]] RunError RegisterExecAuto();
