/*
 * Words a status and a text as the line the user sees, and handles an error that ends the run.
 * FatalError shows the line first, then rolls the journal back and names a file the rollback could
 * not restore. ErrorText builds on ErrorLine and that on ErrorMessage, so the outputs share one
 * wording.
 */
#include "driver/fatal_error.h"

#include "base/reporter.h"
#include "base/text.h"
#include "run/journal.h"

namespace {

struct StatusMessage {
  platform::Status status;
  const char* text;
};

// The blank at the end parts the message from the name that follows: status 5 with "A.LST" reads
// "Error! Access denied A.LST".
constexpr StatusMessage kErrorMessages[] = {
    {2, "File not found "},   {3, "Path not found "},     {4, "Too many files "},
    {5, "Access denied "},    {100, "Disc read error "},  {101, "Disc is full "},
    {150, "Write protected! "}, {152, "Drive not ready "}, {154, "CRC error in data "},
    {158, "Sector not found "}, {160, "File write fault "}, {161, "File read fault "},
    {162, "Hardware failure "}, {203, "Out of memory"},    {15, "No such drive! "},
};

// The error line stays readable; a file that could not be put back is named
// below it, and the journal keeps it for the next start.
void ReportRollbackFailure(const RunError& failure, Reporter& view) {
  if (!failure.status) return;
  view.NotPutBack("Not put back: " + ErrorMessage(failure.status) + failure.name);
}

}  // namespace

std::string ErrorMessage(platform::Status status) {
  for (const StatusMessage& m : kErrorMessages)
    if (m.status == status) return m.text;
  if (status == 0) return " ";
  // A status outside the table shows as its number: 7 gives "7 ".
  return std::to_string(status) + " ";
}

std::string ErrorLine(platform::Status status, std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) < 0x21) text.remove_suffix(1);
  return "Error! " + ErrorMessage(status) + std::string(text);
}

std::string ErrorText(platform::Status status, std::string_view text) {
  return ErrorLineAsText(ErrorLine(status, text));
}

void FatalError(const RunError& error, Reporter& view, Journal& journal) {
  std::string line = ErrorLine(error.status, error.name + error.note);
  view.Error(line, error.name);
  ReportRollbackFailure(journal.RollBack(), view);
}
