// DOS file names on a Linux host.
//
// X:\DIR\NAME.EXT maps to the directory named by HDRSIFT_DRIVE_X (drive C
// defaults to $HOME); each component is found case-insensitively, an exact
// match first. A name that does not exist yet keeps the spelling it was
// given. A name starting with '/' is a host path, looked up the same way.
#pragma once
#include <string>
#include <string_view>

#include "platform/dos_status.h"

namespace platform {

struct HostName {
  Status status = kOk;  // 0, 3 (a directory on the way is missing) or 15
  std::string path;     // the host path; meaningful when status is 0
};

HostName ResolveDosName(std::string_view dosName);

// The host directory of a drive letter, or empty when it has no mapping.
std::string DriveDirectory(char drive);

}  // namespace platform
