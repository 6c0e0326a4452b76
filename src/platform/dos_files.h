// The DOS file services: handles, rename, erase, attributes, date and time,
// directory search and free space. Every call returns a DOS status.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/dos_status.h"

namespace platform {

inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

enum class Access { Read, Write, ReadWrite };

struct DosFile {
  int fd = -1;
  // A created file is written under its temporary name and takes its own
  // name when it is closed.
  std::string temporaryPath;
  std::string finalPath;
};

// Opens an existing file. Anything but a regular file (a directory, a FIFO,
// a socket, a device), or a file without the owner's read (or, for writing,
// write) permission bit, gives status 5 as on DOS; the open never waits.
Status OpenFile(DosFile& f, const FileName& name, Access access);
// The status OpenFile(name, Access::Read) would give, found by looking at the
// name without opening it: 2 or 3 when nothing is there, 5 for anything but a
// readable regular file. For a step that only needs to know that the file is
// there, so that no handle, buffer or close step is spent on it.
Status CheckReadable(const FileName& name);
// Creates a file, or replaces an existing one, open for reading and
// writing. The new file is made under the temporary name (the name with its
// last character replaced by '$') with exclusive creation that follows no
// link, and takes its own name on CloseFile, so that an existing file, a
// link or a file of another name is never written into. It gets the owner,
// group and mode of the file it replaces: the one at its name, else `like`
// (the file that held its contents before the run moved it), else the
// owner and group of its directory; as far as the user may set them.
Status CreateFile(DosFile& f, const FileName& name, const FileName* like = nullptr);
// The temporary name CreateFile writes a new file under.
std::string TemporaryName(std::string_view name);
// Reads up to n bytes; `got` tells how many came. End of file is not an error.
Status ReadBytes(DosFile& f, void* buf, size_t n, size_t& got);
// Writes n bytes; a full disk gives 101 with `written` below n.
Status WriteBytes(DosFile& f, const void* buf, size_t n, size_t& written);
// Copies the rest of `from`, from its offset on, to `to` at its offset, in
// one step and without a buffer of the caller's: the kernel copies where it
// can. A full disk gives 101 with `copied` below what was there to copy.
Status CopyRest(DosFile& from, DosFile& to, uint64_t& copied);
Status SeekTo(DosFile& f, uint64_t offset);
// Starts writing a range of the file to the disc without waiting for it, so
// that the flush that makes the file durable finds little left to do. Only a
// hint: it changes no file, and a system that cannot is not an error.
void StartWriteback(DosFile& f, uint64_t offset, uint64_t length);
// Cuts the file to `size` bytes; the offset is left where it was.
Status TruncateTo(DosFile& f, uint64_t size);
Status SizeOf(DosFile& f, uint64_t& size);
// Closes the file; a created file takes its own name here.
Status CloseFile(DosFile& f);

// These act on a link itself, never on what it points to.
Status RenameFile(const FileName& from, const FileName& to);
Status EraseFile(const FileName& name);
Status SetAttributes(const FileName& name, uint8_t attr);

struct FileStamp {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
};
Status GetStamp(DosFile& f, FileStamp& stamp);
Status SetStamp(DosFile& f, const FileStamp& stamp);

// Find first / find next over "DIR\*." : the entries of DIR whose names are
// DOS names without an extension, upper-cased and in sorted order.
struct DirEntry {
  std::string name;
  uint8_t attr = 0;
};
struct DirSearch {
  std::vector<DirEntry> entries;
  size_t next = 0;
  DirEntry found;
};
Status FindFirst(std::string_view pattern, uint8_t attr, DirSearch& search);
Status FindNext(DirSearch& search);

// Free space of the file system that holds `dosName`, in 512-byte sectors.
Status FreeSectors(std::string_view dosName, uint32_t& sectors);

}  // namespace platform
