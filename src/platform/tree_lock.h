// One run at a time in each directory a run writes: an exclusive lock
// (flock) on each directory itself. It leaves no file behind and goes with
// the process.
#pragma once
#include <string>
#include <vector>

#include "platform/dos_status.h"

namespace platform {

// Locks every directory, each once however often it is named, in one fixed
// order (by device and inode), so that two runs sharing any of them meet at
// the first. kOk when all are held now; kAccessDenied when another process
// holds one, which `busy` then names (as given); another status when a
// directory cannot be opened. On any failure no lock is kept. A missing
// directory is passed over: nothing can be written in it.
Status LockDirectories(const std::vector<std::string>& hostDirectories, std::string& busy);
// The same as a reader: readers share the directories, and none of them
// while a run holds one.
Status LockDirectoriesToRead(const std::vector<std::string>& hostDirectories, std::string& busy);
// The same, trying again for up to `seconds` while another process holds
// one of them; a stop signal meanwhile ends the wait as it ends a run.
Status LockDirectoriesWaiting(const std::vector<std::string>& hostDirectories, std::string& busy,
                              unsigned seconds);
void ReleaseDirectoryLocks();

}  // namespace platform
