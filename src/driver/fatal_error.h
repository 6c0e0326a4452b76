// Fatal errors: the one red error line, the rollback of every changed file,
// and the end of the run.
#pragma once
#include <string>
#include <string_view>

#include "platform/dos_status.h"

// The message FatalError shows for a status (an unknown one as "N ").
std::string ErrorMessage(platform::Status status);
// "Error! " + message + text, trailing blanks and control characters removed.
std::string ErrorLine(platform::Status status, std::string_view text);

// Shows the error line for Run.IoStatus and `text`, rolls back when the
// rollback copies are complete, and ends the run through EndRun.
[[noreturn]] void FatalError(std::string_view text);
