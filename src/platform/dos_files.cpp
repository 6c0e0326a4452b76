/*
 * Carries out DOS file calls with POSIX calls on host paths and turns each failure into a DOS
 * status. A name goes through Resolve() to a host path; OpenFile or CreateFile then puts a
 * descriptor into a DosFile, which the other handle calls use until CloseFile. Most calls begin
 * with FileStep(), and a status from it ends them before any work, except in CloseFile, which
 * still has to release what it holds. A created file stays under its temporary name until
 * CloseFile renames it, so a caller must check the status of that close too. FindFirst reads the
 * whole directory at once, and FindNext walks the list it left.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/ascii.h"
#include "platform/copy_bytes.h"
#include "platform/dos_names.h"
#include "platform/file_steps.h"

namespace platform {

Status StatusFromErrno(int err) {
  switch (err) {
    case 0: return kOk;
    // ENOENT also comes when a directory on the way is missing. Callers that must tell the two
    // apart do so themselves, as FindFirst and NameStatus do.
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:  // exclusive creation met a name that is taken
    case ELOOP:   // a link where no link is followed
    case ENXIO:   // a FIFO without a reader, a device without its device
      return kAccessDenied;
    // A used-up quota and the file size limit count as a full disc, since to the writer they mean
    // the same: no more bytes fit.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kWriteError;
    case EROFS: return kWriteProtected;
    default: return kGeneralFailure;
  }
}

namespace {

// DOS has no unreadable files and treats a missing write bit as read-only;
// the owner's bits are checked here so that this holds for root too.
Status CheckPermission(const struct stat& st, Access access) {
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  // ReadWrite meets both conditions and so needs both bits: mode 0444 passes for Read but is
  // refused for Write and ReadWrite.
  if (access != Access::Write && !(st.st_mode & S_IRUSR)) return kAccessDenied;
  if (access != Access::Read && !(st.st_mode & S_IWUSR)) return kAccessDenied;
  return kOk;
}

int OpenFlags(Access access) {
  switch (access) {
    case Access::Read: return O_RDONLY;
    case Access::Write: return O_WRONLY;
    case Access::ReadWrite: return O_RDWR;
  }
  return O_RDONLY;
}

}  // namespace

// f is reset before the name is resolved, so after a failed open its fd is -1 and CloseFile does
// nothing. It must not still hold an open descriptor, which the reset would lose. The temporary
// path stays empty, which tells CloseFile that there is nothing to rename.
Status OpenFile(DosFile& f, const FileName& name, Access access) {
  if (Status stepped = FileStep()) return stepped;
  f = DosFile{};
  HostName host = name.Resolve();
  if (host.status) return host.status;
  // Without waiting: a FIFO or a device at the name must not hold the
  // program in open(); the type is checked once the file is open.
  int fd = open(host.path.c_str(), OpenFlags(access) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return StatusFromErrno(errno);
  struct stat st;
  // fstat looks at the file that was really opened, even if the name has come to mean another
  // since. The type test is needed because a read-only open() of a directory succeeds.
  Status s = fstat(fd, &st) != 0 ? StatusFromErrno(errno)
             : !S_ISREG(st.st_mode) ? kAccessDenied
                                    : CheckPermission(st, access);
  if (s) {
    close(fd);
    return s;
  }
  f.fd = fd;
  return kOk;
}

// Makes the checks of OpenFile in the same order, on the path instead of a descriptor; a rule
// changed in one must be changed in the other.
Status CheckReadable(const FileName& name) {
  if (Status stepped = FileStep()) return stepped;
  HostName host = name.Resolve();
  if (host.status) return host.status;
  struct stat st;
  // Through a link, as open() goes.
  if (stat(host.path.c_str(), &st) != 0) return StatusFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  if (Status s = CheckPermission(st, Access::Read)) return s;
  // The owner's bits say nothing of a file that belongs to another user;
  // open() would refuse what the effective ids may not read.
  if (faccessat(AT_FDCWD, host.path.c_str(), R_OK, AT_EACCESS) != 0) return StatusFromErrno(errno);
  return kOk;
}

// Keeping all but the last character leaves the file in the same directory, so the later rename
// stays within one file system: "/d/REPORT" gives "/d/REPOR$". REPORT1 and REPORT2 share REPORT$,
// so they cannot both be in creation at once. An empty name stays empty, as back() needs a
// character.
std::string TemporaryName(std::string_view name) {
  std::string out(name);
  if (!out.empty()) out.back() = '$';
  return out;
}

namespace {

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so the result can always be passed to
// stat().
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The owner, group and mode of `like` on the new file, as far as this user
// may set them: a user may not give a file away, and some file systems (FAT)
// keep no owners or modes at all.
void TakeOwnerAndMode(int fd, const struct stat& like, bool mode) {
  // The owner is set before the mode, because a change of owner may clear the set-user-ID and
  // set-group-ID bits that fchmod then puts back.
  if (like.st_uid != geteuid() || like.st_gid != getegid()) (void)!fchown(fd, like.st_uid, like.st_gid);
  if (mode) (void)!fchmod(fd, like.st_mode & 07777);
}

}  // namespace

// On success f holds the descriptor and both paths, which CloseFile needs to finish the job. A
// temporary name that is already taken gives kAccessDenied through EEXIST, and the file found
// there is left alone.
Status CreateFile(DosFile& f, const FileName& name, const FileName* like) {
  if (Status stepped = FileStep()) return stepped;
  f = DosFile{};
  HostName host = name.Resolve();
  if (host.status) return host.status;
  struct stat there;
  // lstat, so that a link at the name is seen as a link and refused below instead of being
  // followed.
  bool replacing = lstat(host.path.c_str(), &there) == 0;
  if (replacing) {
    if (!S_ISREG(there.st_mode)) return kAccessDenied;
    // The rename in CloseFile asks for rights on the directory, not on the file it replaces, so a
    // read-only file has to be refused here.
    if (Status s = CheckPermission(there, Access::Write)) return s;
  } else if (errno != ENOENT) {
    return StatusFromErrno(errno);
  }
  std::string temporary = TemporaryName(host.path);
  int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return StatusFromErrno(errno);
  struct stat owner;
  if (replacing) {
    TakeOwnerAndMode(fd, there, true);
  } else if (like && lstat(like->Resolve().path.c_str(), &owner) == 0 && S_ISREG(owner.st_mode)) {
    TakeOwnerAndMode(fd, owner, true);
  } else if (stat(DirectoryOf(host.path).c_str(), &owner) == 0) {
    // A directory's mode is not taken over, since its search bits would make the file executable;
    // the mode stays 0666 less the umask.
    TakeOwnerAndMode(fd, owner, false);
  }
  f.fd = fd;
  f.temporaryPath = std::move(temporary);
  f.finalPath = std::move(host.path);
  return kOk;
}

// read() may bring less than was asked, so the loop goes on to n bytes or the end of the file.
// With 200 bytes left, a request for 512 gives kOk and got 200. After an error, got still counts
// what came before it.
Status ReadBytes(DosFile& f, void* buf, size_t n, size_t& got) {
  got = 0;
  if (Status stepped = FileStep()) return stepped;
  char* p = static_cast<char*>(buf);
  while (got < n) {
    ssize_t r = read(f.fd, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    if (r == 0) break;
    got += size_t(r);
  }
  return kOk;
}

// After a short write the rest is tried again, which brings out the reason: if 300 of 512 bytes
// fit, the next write asks for 212, fails with ENOSPC, and kWriteError is returned with written at
// 300.
Status WriteBytes(DosFile& f, const void* buf, size_t n, size_t& written) {
  written = 0;
  if (Status stepped = FileStep()) return stepped;
  const char* p = static_cast<const char*>(buf);
  while (written < n) {
    ssize_t w = write(f.fd, p + written, n - written);
    if (w < 0) {
      if (errno == EINTR) continue;
      return StatusFromErrno(errno);
    }
    // Without this a write that takes nothing would repeat forever.
    if (w == 0) return kWriteError;
    written += size_t(w);
  }
  return kOk;
}

// The whole copy counts as a single file step, however long it is.
Status CopyRest(DosFile& from, DosFile& to, uint64_t& copied) {
  copied = 0;
  if (Status stepped = FileStep()) return stepped;
  return CopyFileBytes(from.fd, to.fd, copied);
}

Status SeekTo(DosFile& f, uint64_t offset) {
  if (Status stepped = FileStep()) return stepped;
  // A larger offset would turn negative in the cast to off_t.
  if (offset > uint64_t(std::numeric_limits<off_t>::max())) return kGeneralFailure;
  if (lseek(f.fd, off_t(offset), SEEK_SET) < 0) return StatusFromErrno(errno);
  return kOk;
}

void StartWriteback(DosFile& f, uint64_t offset, uint64_t length) {
  // To sync_file_range a length of 0 means up to the end of the file, so an empty range has to be
  // skipped here.
  if (f.fd >= 0 && length > 0) (void)sync_file_range(f.fd, off_t(offset), off_t(length), SYNC_FILE_RANGE_WRITE);
}

// A size beyond the present end lengthens the file with zero bytes.
Status TruncateTo(DosFile& f, uint64_t size) {
  if (Status stepped = FileStep()) return stepped;
  if (size > uint64_t(std::numeric_limits<off_t>::max())) return kGeneralFailure;
  if (ftruncate(f.fd, off_t(size)) != 0) return StatusFromErrno(errno);
  return kOk;
}

Status SizeOf(DosFile& f, uint64_t& size) {
  if (Status stepped = FileStep()) return stepped;
  struct stat st;
  if (fstat(f.fd, &st) != 0) return StatusFromErrno(errno);
  size = uint64_t(st.st_size);
  return kOk;
}

// A second close finds fd at -1 and gives kOk. The status of FileStep is held back instead of
// returned at once, because the descriptor must be released and the temporary file removed in
// either case.
Status CloseFile(DosFile& f) {
  if (f.fd < 0) return kOk;
  Status stepped = FileStep();
  int r = close(f.fd);
  int err = errno;
  // Cleared even when close() failed: Linux has released the number by then, and closing it again
  // could hit another file.
  f.fd = -1;
  Status s = stepped ? stepped : r == 0 ? Status(kOk) : StatusFromErrno(err);
  if (!f.temporaryPath.empty()) {
    // The new file takes its name in one step, replacing what is there.
    if (!s && rename(f.temporaryPath.c_str(), f.finalPath.c_str()) != 0) s = StatusFromErrno(errno);
    // After any failure the new contents are dropped, and a file already at the final name stays
    // as it was.
    if (s) unlink(f.temporaryPath.c_str());
    f.temporaryPath.clear();
    f.finalPath.clear();
  }
  return s;
}

Status RenameFile(const FileName& from, const FileName& to) {
  if (Status stepped = FileStep()) return stepped;
  HostName a = from.Resolve();
  if (a.status) return a.status;
  HostName b = to.Resolve();
  if (b.status) return b.status;
  struct stat st;
  if (lstat(a.path.c_str(), &st) != 0) return StatusFromErrno(errno);
  // rename() would replace the target without a word. A change of case alone is refused too: with
  // only REPORT there, the new name "report" resolves to REPORT itself.
  if (lstat(b.path.c_str(), &st) == 0) return kAccessDenied;  // DOS never overwrites
  if (rename(a.path.c_str(), b.path.c_str()) != 0) return StatusFromErrno(errno);
  return kOk;
}

Status EraseFile(const FileName& name) {
  if (Status stepped = FileStep()) return stepped;
  HostName host = name.Resolve();
  if (host.status) return host.status;
  struct stat st;
  if (lstat(host.path.c_str(), &st) != 0) return StatusFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  // unlink() looks at the directory's permissions, not the file's, so the read-only attribute has
  // to be honoured here.
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return kAccessDenied;  // read-only attribute
  if (unlink(host.path.c_str()) != 0) return StatusFromErrno(errno);
  return kOk;
}

// Only a regular file has attributes to set: a mode change never goes
// through a link to another file.
Status SetAttributes(const FileName& name, uint8_t attr) {
  if (Status stepped = FileStep()) return stepped;
  HostName host = name.Resolve();
  if (host.status) return host.status;
  struct stat st;
  if (lstat(host.path.c_str(), &st) != 0) return StatusFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  mode_t mode = st.st_mode & 07777;
  // Setting read-only takes all three write bits, while clearing it returns just the owner's: 0666
  // becomes 0444 and then 0644. The other bits of attr are ignored.
  if (attr & kAttrReadOnly) mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  else mode |= S_IWUSR;
  // With nothing to change chmod is left out, so a file of another user that already has the
  // wanted mode gives no error.
  if (mode != (st.st_mode & 07777) && chmod(host.path.c_str(), mode) != 0)
    return StatusFromErrno(errno);
  return kOk;
}

Status GetStamp(DosFile& f, FileStamp& stamp) {
  if (Status stepped = FileStep()) return stepped;
  struct stat st;
  if (fstat(f.fd, &st) != 0) return StatusFromErrno(errno);
  stamp.seconds = st.st_mtim.tv_sec;
  stamp.nanoseconds = st.st_mtim.tv_nsec;
  return kOk;
}

// Belongs after the last write, since a later write moves the modification time on again.
Status SetStamp(DosFile& f, const FileStamp& stamp) {
  if (Status stepped = FileStep()) return stepped;
  // DOS keeps one time; both are set, as FAT through FUSE ignores a
  // modification time set alone.
  struct timespec times[2];
  times[1].tv_sec = time_t(stamp.seconds);
  times[1].tv_nsec = long(stamp.nanoseconds);
  times[0] = times[1];
  if (futimens(f.fd, times) != 0) return StatusFromErrno(errno);
  return kOk;
}

namespace {

// The dot is among the forbidden characters, which is how a name with an extension is kept out of
// a search. Bytes from 0x7F up are refused as well.
bool IsDosNameChar(unsigned char c) {
  if (c <= ' ' || c >= 0x7F) return false;
  static constexpr std::string_view kForbidden = "\"*+,./:;<=>?[\\]|";
  return kForbidden.find(char(c)) == std::string_view::npos;
}

// A DOS name without an extension: one to eight valid characters.
bool IsBareDosName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return IsDosNameChar((unsigned char)c); });
}

}  // namespace

Status FindFirst(std::string_view pattern, uint8_t attr, DirSearch& search) {
  if (Status stepped = FileStep()) return stepped;
  search = DirSearch{};
  // Only the pattern "*." is used: every name without an extension.
  size_t slash = pattern.find_last_of("\\/");
  std::string_view dir = slash == std::string_view::npos ? std::string_view{} : pattern.substr(0, slash + 1);
  HostName host = ResolveDosName(dir.empty() ? std::string_view(".") : dir);
  if (host.status) return host.status;
  DIR* d = opendir(host.path.c_str());
  // A missing directory is a path error here, where StatusFromErrno would call ENOENT a missing
  // file.
  if (!d) return (errno == ENOENT || errno == ENOTDIR) ? kPathNotFound : StatusFromErrno(errno);
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") {
      // The dot entries would fail IsBareDosName, so they are dealt with before it, and just for a
      // search that asks for directories.
      if (attr & kAttrDirectory) search.entries.push_back({std::string(name), kAttrDirectory});
      continue;
    }
    if (!IsBareDosName(name)) continue;
    const std::string upper = AsciiUpperCase(name);
    struct stat st;
    std::string full = host.path + "/" + std::string(name);
    // stat follows links, so a link to a directory is listed as one; a link that leads nowhere, or
    // an entry gone since readdir, is passed over.
    if (stat(full.c_str(), &st) != 0) continue;
    uint8_t a = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
    if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
    if ((a & kAttrDirectory) && !(attr & kAttrDirectory)) continue;
    search.entries.push_back({std::move(upper), a});
  }
  closedir(d);
  // readdir promises no order. Sorting makes the result repeatable and brings equal names
  // together, as std::unique needs: "notes" and "NOTES" both became NOTES and leave one entry.
  std::sort(search.entries.begin(), search.entries.end(),
            [](const DirEntry& x, const DirEntry& y) { return x.name < y.name; });
  search.entries.erase(std::unique(search.entries.begin(), search.entries.end(),
                                   [](const DirEntry& x, const DirEntry& y) { return x.name == y.name; }),
                       search.entries.end());
  return FindNext(search) == kOk ? kOk : kNoMoreFiles;
}

// At the end of the list found keeps the last entry, so the status must be checked before it is
// used.
Status FindNext(DirSearch& search) {
  if (search.next >= search.entries.size()) return kNoMoreFiles;
  search.found = search.entries[search.next++];
  return kOk;
}

Status FreeSectors(std::string_view dosName, uint32_t& sectors) {
  if (Status stepped = FileStep()) return stepped;
  sectors = 0;
  std::string path;
  // With a drive letter the drive's own directory is measured and the rest of the name is not
  // resolved.
  if (dosName.size() >= 2 && dosName[1] == ':') {
    path = DriveDirectory(dosName[0]);
    if (path.empty()) return kInvalidDrive;
  } else {
    HostName host = ResolveDosName(dosName);
    if (host.status) return host.status;
    path = host.path;
  }
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) return StatusFromErrno(errno);
  // Both factors are widened first so that the product is made in 64 bits. 1000 free blocks of
  // 4096 bytes are 4096000 bytes, or 8000 sectors.
  uint64_t bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
  uint64_t s = bytes / 512;
  // 32 bits of sectors reach just under 2 TiB; more free space is reported as the largest value
  // instead of wrapping to a small one.
  sectors = s > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(s);
  return kOk;
}

}  // namespace platform
