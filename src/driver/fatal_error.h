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

// Shows the error line for `status` and `text` (a file's name, or a message
// in its place) followed by `note`, puts back every file of a run that has
// begun, and ends the program through EndRun.
[[noreturn]] void FatalError(platform::Status status, std::string_view text, std::string_view note = {});
