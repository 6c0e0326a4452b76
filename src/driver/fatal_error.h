// Fatal errors: the one red error line, the rollback of every changed file,
// and the end of the run.
#pragma once
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "platform/dos_status.h"

// The message FatalError shows for a status (an unknown one as "N ").
std::string ErrorMessage(platform::Status status);
// "Error! " + message + text, trailing blanks and control characters removed:
// the screen's error line, which for status 0 has the blank that stands for
// it.
std::string ErrorLine(platform::Status status, std::string_view text);
// The same line as a line of text output (standard error, a report): one
// blank after "Error!" whatever the status, and what came from outside
// escaped.
std::string ErrorText(platform::Status status, std::string_view text);

class Journal;
class Reporter;

// Shows the error line of the error (its status, the file's name or a text
// in its place, and its note) and puts back every file of a run that has
// begun; EndRun then ends the run.
void FatalError(const RunError& error, Reporter& view, Journal& journal);
