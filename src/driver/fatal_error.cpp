#include "driver/fatal_error.h"

#include "console/screen.h"
#include "driver/end_run.h"
#include "driver/file_ops.h"
#include "driver/run_state.h"

namespace {

struct StatusMessage {
  platform::Status status;
  const char* text;
};

constexpr StatusMessage kErrorMessages[] = {
    {2, "File not found "},   {3, "Path not found "},     {4, "Too many files "},
    {5, "Access denied "},    {100, "Disc read error "},  {101, "Disc is full "},
    {150, "Write protected! "}, {152, "Drive not ready "}, {154, "CRC error in data "},
    {158, "Sector not found "}, {160, "File write fault "}, {161, "File read fault "},
    {162, "Hardware failure "}, {203, "Out of memory"},    {15, "No such drive! "},
};

// A rollback copy that could not be made because the file was not there.
// A file that exists but could not be copied (read-only gives 5) is left
// alone: deleting it would lose the user's only copy.
bool FileWasAbsent(uint16_t copyStatus) {
  return copyStatus == platform::kFileNotFound || copyStatus == platform::kPathNotFound;
}

void RollBack() {
  for (int i = 1; i <= Run.RollbackCount; ++i) {
    const RollbackEntry& e = FileOps.RollbackTable[i];
    if (e.CopyStatus == 0) ReplaceFile(e.RollbackCopy, e.FileName);
    else if (FileWasAbsent(e.CopyStatus)) DeleteFile(e.FileName);
  }
}

}  // namespace

std::string ErrorMessage(platform::Status status) {
  for (const StatusMessage& m : kErrorMessages)
    if (m.status == status) return m.text;
  if (status == 0) return " ";
  return std::to_string(status) + " ";
}

std::string ErrorLine(platform::Status status, std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) < 0x21) text.remove_suffix(1);
  return "Error! " + ErrorMessage(status) + std::string(text);
}

void FatalError(std::string_view text) {
  std::string line = ErrorLine(Run.IoStatus, text);
  ClearWindow(0x3F, 0, 0, 79, 24);
  CurrentAttribute = 0x4F;
  int column = 40 - int(line.size() / 2);
  if (column < 1) column = 1;
  WriteAt(uint8_t(column), 9, line);
  if (Run.BackupsMade) RollBack();
  Run.ErrorExit = true;
  EndRun();
}
