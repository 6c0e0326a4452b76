// One run at a time on a TPK tree: an exclusive lock (flock) on its main
// directory itself. It leaves no file behind and goes with the process.
#pragma once
#include <string>

#include "platform/dos_status.h"

namespace platform {

// kOk when the lock is held now; kAccessDenied when another process holds
// it; another status when the directory cannot be opened.
Status LockTree(const std::string& hostDirectory);
void ReleaseTreeLock();

}  // namespace platform
