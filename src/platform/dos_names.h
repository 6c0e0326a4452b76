// DOS file names on a Linux host.
//
// X:\DIR\NAME.EXT maps to the directory named by HDRSIFT_DRIVE_X (drive C
// defaults to $HOME); each component is found case-insensitively, an exact
// match first, and ".." stops at the drive's root as it does in DOS. A name
// that does not exist yet keeps the spelling it was given. A name starting
// with '/' is a host path, looked up the same way.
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

// The host directory of a drive letter, or empty when it has no mapping:
// HDRSIFT_DRIVE_X first, then the drives file, and for C: the home
// directory.
std::string DriveDirectory(char drive);

// Where a drive's mapping comes from, for a person to see.
enum class DriveSource { Environment, DrivesFile, Home, None };
DriveSource DriveMappingSource(char drive);

// The name of a file as the file services take it: a DOS name, looked up
// when the service runs, or a host path found before and taken exactly as
// it is (the run's own files, so that every step of a run reaches the one
// spelling its set-up chose).
class FileName {
 public:
  FileName(std::string_view dosName) : text_(dosName) {}
  FileName(const std::string& dosName) : text_(dosName) {}
  FileName(const char* dosName) : text_(dosName) {}
  static FileName Host(std::string path) {
    FileName name{std::string_view{}};
    name.text_ = std::move(path);
    name.host_ = true;
    return name;
  }

  HostName Resolve() const { return host_ ? HostName{kOk, text_} : ResolveDosName(text_); }
  // The DOS name or host path as given.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  bool host_ = false;
};

// What is at the name now, as a look before a run and not one of its file
// steps: kOk when something is there, kFileNotFound when its directory is
// there but the name is not, kPathNotFound when a directory on the way is
// missing, the status of any other failure to look.
Status NameStatus(const FileName& name);
// What a person asks of a directory or file before a run: whether it is
// there (the status as NameStatus gives it), is a directory, may be
// written, and its host path.
struct NameLook {
  Status status = kOk;
  bool directory = false;
  bool writable = false;
  Status notWritable = kOk;  // why not: read-only file system, access denied
  std::string hostPath;
};
NameLook LookAt(const FileName& name);

// Whether something is at the name now; a name that cannot be looked at
// (no drive, no access) counts as there, so that opening it then says why.
bool NameThere(const FileName& name);
// The seconds since the thing at the name last changed, by the system
// clock; false when it cannot be looked at.
bool SecondsSinceChange(const FileName& name, int64_t& seconds);

// The file name cut as DOS cuts it: the part before the first "." to eight
// characters, the part after it to three.
std::string CutToDosName(std::string_view fileName);

// `name` spelled in the style of `reference`, an existing host name that it
// belongs to: each letter takes the case of the reference's letter at its
// place (past the reference's end, that of its last letter). A reference
// without letters, or an empty one, leaves the name as it is.
std::string SpellLike(std::string_view name, std::string_view reference);

bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
