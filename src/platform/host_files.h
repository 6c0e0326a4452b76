// File steps on host paths, for the run journal and its rollback copies. The
// journal names its files relative to the tree, and the run resolves them to
// host paths once; these steps then act on exactly those paths, and never
// through a link. Every call passes FileStep() and returns a DOS status.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_status.h"

namespace platform {

struct FileIdentity {
  bool exists = false;
  bool regular = false;   // a regular file: not a link, directory, FIFO, socket or device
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
  // The same contents as far as a file's size and time tell, wherever the
  // file now lives: a tree moved, copied with its times, or restored keeps
  // them, while a file the run wrote has a new time.
  bool SameStamp(const FileIdentity& o) const {
    return exists == o.exists && (!exists || (regular == o.regular && size == o.size &&
                                              mtimeSeconds == o.mtimeSeconds &&
                                              mtimeNanoseconds == o.mtimeNanoseconds));
  }
};

// What is at `path` now, the name itself (a link is not followed); a
// missing file is kOk with exists false.
Status HostIdentity(const std::string& path, FileIdentity& identity);
// Renames `from` to `to`, replacing `to` in one step.
Status HostReplace(const std::string& from, const std::string& to);
// Renames `from` to `to` only while nothing is at `to`: kAccessDenied when
// something is.
Status HostRenameNew(const std::string& from, const std::string& to);
// Removes the file; a missing file is not an error.
Status HostRemove(const std::string& path);
// Makes `copy`, which must not exist, hold the bytes of `from` as they are
// now, for as long as the run lasts: a hard link where the file system has
// them (the run replaces such files by renaming and never writes into them),
// otherwise a byte copy with the original's owner, mode and modification
// time, flushed to the disc.
Status HostKeepCopy(const std::string& from, const std::string& copy);
// Whether two regular files hold the same bytes.
Status HostSameBytes(const std::string& a, const std::string& b, bool& same);
// Flushes a file's data to the disc; a missing file is not an error.
Status HostSync(const std::string& path);
// Flushes a directory, so that names made or removed in it stay. A file
// system that cannot flush a directory by itself (FAT through FUSE) has
// nothing more to flush.
Status HostSyncDirectory(const std::string& directory);
// Flushes the data of these files and the names of these directories, as
// HostSync and HostSyncDirectory do, all at once: every flush is asked for
// together and the call returns when all have finished, one wait on the
// disc instead of one each. Only flushes that need no order among them
// belong together. Each path is one file step, all taken before any flush.
// On a failure, `failedAt` (when given) is the index of the path that
// failed, counting the files first and then the directories.
Status HostSyncTogether(const std::vector<std::string>& files, const std::vector<std::string>& directories,
                        size_t* failedAt = nullptr);
// Makes a new file, which must not exist, holding `bytes`, and flushes it
// together with the names of `directories` (one file step each, after the
// write's), as HostSyncTogether does.
Status HostWriteNewDurably(const std::string& path, const std::string& bytes,
                           const std::vector<std::string>& directories = {});
// Adds `bytes` at the end of the file and flushes it, with `directories` as
// HostWriteNewDurably has them.
Status HostAppendDurably(const std::string& path, const std::string& bytes,
                         const std::vector<std::string>& directories = {});
// The whole of a regular file; a missing file gives kFileNotFound, anything
// but a regular file kAccessDenied.
Status HostReadAll(const std::string& path, std::string& bytes);
// What kept a small file from being read whole.
enum class SmallFileFault {
  None,
  TooLarge,  // larger than the limit: kOk, and nothing read
  NotAFile,  // a FIFO, device, directory or link: kAccessDenied
};
// The same for a file that is only ever small (the journal, the undo
// record); a FIFO is refused, never waited on.
Status HostReadAtMost(const std::string& path, size_t limit, std::string& bytes, SmallFileFault& fault);
// The names in a directory, "." and ".." left out; a missing directory has none.
Status HostDirectoryNames(const std::string& directory, std::vector<std::string>& names);

// Whether the path names a directory, through links: a tree's directories
// may be links to where they are kept.
bool HostIsDirectory(const std::string& path);

std::string HostDirectoryOf(const std::string& path);
std::string HostBaseName(const std::string& path);
// A relative path made absolute against the current directory.
std::string HostAbsolute(const std::string& path);

// Something is at the path, and it is not a regular file (a directory, a
// link, a FIFO, a device). Not a file step of a run.
bool HostThereButNotRegular(const std::string& path);

// Appends one line to a file of the user's own outside any tree (the run
// log), making its directories as needed, in one write so that lines of
// runs at the same time do not mix. Anything but a regular file is
// kAccessDenied, and is never waited for. A line cut short by a full disc
// is taken back, or ended by the next line's write. Not a file step of a run.
Status HostAppendLine(const std::string& path, const std::string& line);
// Reads a small file of the user's own outside any tree (the drives file)
// as HostReadAtMost does, but through a link to it. Not a file step of a run.
Status ReadUserFile(const std::string& path, size_t limit, std::string& bytes, SmallFileFault& fault);

}  // namespace platform
