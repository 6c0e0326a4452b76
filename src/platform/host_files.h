// File steps on host paths, for the run journal and its rollback copies: a
// journal names the host files it covers, so that undoing a run does not
// depend on the drive settings of the process that undoes it. Every call
// passes FileStep() and returns a DOS status.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dos_status.h"

namespace platform {

struct FileIdentity {
  bool exists = false;
  bool writable = false;  // has the user-write bit (DOS: not read-only)
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t mtimeSeconds = 0;
  int64_t mtimeNanoseconds = 0;

  bool SameAs(const FileIdentity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           mtimeSeconds == o.mtimeSeconds && mtimeNanoseconds == o.mtimeNanoseconds;
  }
};

// What is at `path` now; a missing file is kOk with exists false.
Status HostIdentity(const std::string& path, FileIdentity& identity);
// Renames `from` to `to`, replacing `to` in one step.
Status HostReplace(const std::string& from, const std::string& to);
// Removes the file; a missing file is not an error.
Status HostRemove(const std::string& path);
// Makes `copy` hold the bytes of `from` as they are now, for as long as the
// run lasts: a hard link where the file system has them (the run replaces
// such files by renaming and never writes into them), otherwise a byte copy
// with the original's mode and modification time, flushed to the disc.
Status HostKeepCopy(const std::string& from, const std::string& copy);
// Flushes a file's data to the disc; a missing file is not an error.
Status HostSync(const std::string& path);
// Flushes a directory, so that names made or removed in it stay.
Status HostSyncDirectory(const std::string& directory);
// Writes `bytes` as the whole file (created or emptied) and flushes it.
Status HostWriteDurably(const std::string& path, const std::string& bytes);
// Appends `bytes` to the file and flushes it.
Status HostAppendDurably(const std::string& path, const std::string& bytes);
// The whole file; a missing file gives kFileNotFound.
Status HostReadAll(const std::string& path, std::string& bytes);

std::string HostDirectoryOf(const std::string& path);
std::string HostBaseName(const std::string& path);
// A relative path made absolute against the current directory.
std::string HostAbsolute(const std::string& path);

}  // namespace platform
