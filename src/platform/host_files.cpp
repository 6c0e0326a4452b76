#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/copy_bytes.h"
#include "platform/dos_files.h"
#include "platform/file_steps.h"
#include "platform/flush_together.h"

namespace platform {
namespace {

// FAT keeps no modes: a mode change there fails, and there is nothing to keep.
bool ModesUnsupported(int err) { return err == EPERM || err == ENOTSUP || err == ENOSYS; }

Status ByteCopy(const std::string& from, const std::string& copy) {
  int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return StatusFromErrno(errno);
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISREG(st.st_mode) ? errno : EACCES;
    close(in);
    return StatusFromErrno(err);
  }
  int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    int err = errno;
    close(in);
    return StatusFromErrno(err);
  }
  uint64_t copied = 0;
  Status s = CopyFileBytes(in, out, copied);
  // The copy may come back as the file itself, so it takes the owner as far
  // as this user may give it, and the mode where the file system keeps one.
  if (!s && (st.st_uid != geteuid() || st.st_gid != getegid())) (void)!fchown(out, st.st_uid, st.st_gid);
  if (!s && fchmod(out, st.st_mode & 07777) != 0 && !ModesUnsupported(errno)) s = StatusFromErrno(errno);
  // Both times: FAT through FUSE keeps a modification time set alone.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (!s && futimens(out, times) != 0) s = StatusFromErrno(errno);
  if (!s && fsync(out) != 0) s = StatusFromErrno(errno);
  NoteFlushWait();
  if (close(out) != 0 && !s) s = StatusFromErrno(errno);
  close(in);
  if (s) unlink(copy.c_str());
  return s;
}

// Errors that mean no link can be made here, though a byte copy still may: another file system, no
// link support, or a full link count (EMLINK). Other errors go back to the caller.
bool LinksUnsupported(int err) {
  return err == EXDEV || err == EPERM || err == EMLINK || err == EOPNOTSUPP || err == ENOSYS;
}

Status SyncPath(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kOk : StatusFromErrno(errno);
  int r = fsync(fd);
  int err = errno;
  NoteFlushWait();
  close(fd);
  if (r == 0) return kOk;
  // A directory that its file system cannot flush by itself.
  if ((flags & O_DIRECTORY) && (err == EINVAL || err == ENOSYS || err == ENOTSUP)) return kOk;
  return StatusFromErrno(err);
}

Status WriteAndSync(int fd, const std::string& bytes) {
  uint64_t written = 0;
  Status s = WriteAll(fd, bytes.data(), bytes.size(), written);
  if (!s && fsync(fd) != 0) s = StatusFromErrno(errno);
  NoteFlushWait();
  if (close(fd) != 0 && !s) s = StatusFromErrno(errno);
  return s;
}

}  // namespace

Status HostIdentity(const std::string& path, FileIdentity& identity) {
  // Cleared first, so a failed step or lstat leaves exists false and not the values of an earlier
  // call.
  identity = FileIdentity{};
  if (Status s = FileStep()) return s;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? kOk : StatusFromErrno(errno);
  identity.exists = true;
  identity.regular = S_ISREG(st.st_mode);
  identity.writable = (st.st_mode & S_IWUSR) != 0;
  identity.device = uint64_t(st.st_dev);
  identity.inode = uint64_t(st.st_ino);
  identity.size = uint64_t(st.st_size);
  identity.mtimeSeconds = st.st_mtim.tv_sec;
  identity.mtimeNanoseconds = st.st_mtim.tv_nsec;
  return kOk;
}

Status HostReplace(const std::string& from, const std::string& to) {
  if (Status s = FileStep()) return s;
  if (rename(from.c_str(), to.c_str()) != 0) return StatusFromErrno(errno);
  return kOk;
}

Status HostRenameNew(const std::string& from, const std::string& to) {
  if (Status s = FileStep()) return s;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return kOk;
  if (errno == EEXIST) return kAccessDenied;
  if (errno != EINVAL && errno != ENOSYS) return StatusFromErrno(errno);
  // A file system without the no-replace rename (FAT through FUSE): the
  // look and the rename are two steps, under the tree's lock.
  struct stat st{};
  if (lstat(to.c_str(), &st) == 0) return kAccessDenied;
  if (errno != ENOENT) return StatusFromErrno(errno);
  if (rename(from.c_str(), to.c_str()) != 0) return StatusFromErrno(errno);
  return kOk;
}

Status HostRemove(const std::string& path) {
  if (Status s = FileStep()) return s;
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return StatusFromErrno(errno);
  return kOk;
}

// HDRSIFT_NO_LINKS (for tests) makes every copy a byte copy, as on a file
// system without hard links.
bool LinksWanted() {
  // Read at the first copy and kept for the process; a later change of the variable has no effect.
  static const bool kWanted = [] {
    const char* v = std::getenv("HDRSIFT_NO_LINKS");
    return !(v && *v);
  }();
  return kWanted;
}

Status HostKeepCopy(const std::string& from, const std::string& copy) {
  // One step covers both ways of copying, so falling back from the link to a byte copy does not
  // shift the step numbers.
  if (Status s = FileStep()) return s;
  if (!LinksWanted()) return ByteCopy(from, copy);
  if (link(from.c_str(), copy.c_str()) == 0) return kOk;
  if (!LinksUnsupported(errno)) return StatusFromErrno(errno);
  return ByteCopy(from, copy);
}

Status HostSync(const std::string& path) {
  if (Status s = FileStep()) return s;
  return SyncPath(path, O_RDONLY);
}

Status HostSyncDirectory(const std::string& directory) {
  if (Status s = FileStep()) return s;
  Status s = SyncPath(directory, O_RDONLY | O_DIRECTORY);
  if (!s) NoteDirectoryFlush(directory);
  return s;
}

// Counts as two file steps, one for each HostReadAll(), and holds both files in memory whole. On
// failure `same` stays false, so check the status before trusting it.
Status HostSameBytes(const std::string& a, const std::string& b, bool& same) {
  same = false;
  std::string x, y;
  if (Status s = HostReadAll(a, x)) return s;
  if (Status s = HostReadAll(b, y)) return s;
  same = x == y;
  return kOk;
}

Status HostSyncTogether(const std::vector<std::string>& files, const std::vector<std::string>& directories,
                        size_t* failedAt) {
  size_t unused = 0;
  size_t& failed = failedAt ? *failedAt : unused;
  for (failed = 0; failed < files.size() + directories.size(); ++failed)
    if (Status s = FileStep()) return s;
  std::vector<int> fds;
  std::vector<size_t> pathOf;  // each descriptor's index among the paths
  Status s = kOk;
  for (size_t i = 0; i < files.size() + directories.size() && !s; ++i) {
    const bool directory = i >= files.size();
    const std::string& path = directory ? directories[i - files.size()] : files[i];
    int fd = open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
      s = StatusFromErrno(errno);
      failed = i;
    }
    if (fd < 0) continue;
    fds.push_back(fd);
    pathOf.push_back(i);
  }
  std::vector<int> errors;
  if (!s) FlushTogether(fds, errors);
  for (size_t i = 0; i < errors.size() && !s; ++i) {
    int err = errors[i];
    // A directory that its file system cannot flush by itself.
    if (pathOf[i] >= files.size() && (err == EINVAL || err == ENOSYS || err == ENOTSUP)) err = 0;
    if (err) {
      s = StatusFromErrno(err);
      failed = pathOf[i];
    }
  }
  for (int fd : fds) close(fd);
  if (!s)
    for (const std::string& d : directories) NoteDirectoryFlush(d);
  return s;
}

namespace {

// The file just written and the directories, flushed together: the write's
// own step has been taken, each directory takes one more.
Status SyncWrittenWith(const std::string& path, const std::vector<std::string>& directories) {
  for (size_t i = 0; i < directories.size(); ++i)
    if (Status s = FileStep()) return s;
  std::vector<int> fds;
  Status s = kOk;
  for (size_t i = 0; i <= directories.size() && !s; ++i) {
    const bool directory = i > 0;
    int fd = open((directory ? directories[i - 1] : path).c_str(),
                  (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) s = StatusFromErrno(errno);
    else fds.push_back(fd);
  }
  std::vector<int> errors;
  if (!s) FlushTogether(fds, errors);
  for (size_t i = 0; i < errors.size() && !s; ++i) {
    int err = errors[i];
    if (i > 0 && (err == EINVAL || err == ENOSYS || err == ENOTSUP)) err = 0;
    if (err) s = StatusFromErrno(err);
  }
  for (int fd : fds) close(fd);
  if (!s)
    for (const std::string& d : directories) NoteDirectoryFlush(d);
  return s;
}

}  // namespace

Status HostWriteNewDurably(const std::string& path, const std::string& bytes,
                           const std::vector<std::string>& directories) {
  if (Status s = FileStep()) return s;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return StatusFromErrno(errno);
  uint64_t written = 0;
  Status s = WriteAll(fd, bytes.data(), bytes.size(), written);
  if (close(fd) != 0 && !s) s = StatusFromErrno(errno);
  if (s) return s;
  return SyncWrittenWith(path, directories);
}

namespace {

// FAT through FUSE lets no file that was there when it was opened grow: the
// file is written anew under its temporary name ("$" last) and renamed over
// the old one. FAT has no atomic rename, but no power-cut guarantee either.
Status AppendByRewriting(const std::string& path, const std::string& bytes) {
  std::string text;
  if (Status s = HostReadAll(path, text)) return s;
  const std::string temporary = TemporaryName(path);
  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) return StatusFromErrno(errno);  // a crash's leftover
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return StatusFromErrno(errno);
  if (Status s = WriteAndSync(fd, text + bytes)) {
    unlink(temporary.c_str());
    return s;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    int err = errno;
    unlink(temporary.c_str());
    return StatusFromErrno(err);
  }
  return SyncPath(HostDirectoryOf(path), O_RDONLY | O_DIRECTORY);
}

}  // namespace

namespace {

// Written at the end found rather than with O_APPEND, and by rewriting the
// file where the file system refuses even that.
Status Append(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return StatusFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || lseek(fd, 0, SEEK_END) < 0) {
    int err = S_ISREG(st.st_mode) ? errno : EACCES;
    close(fd);
    return StatusFromErrno(err);
  }
  ssize_t w = write(fd, bytes.data(), bytes.size());
  if (w < 0 && (errno == EPERM || errno == EOPNOTSUPP)) {
    close(fd);
    return AppendByRewriting(path, bytes);
  }
  if (w < 0) {
    int err = errno;
    close(fd);
    return StatusFromErrno(err);
  }
  uint64_t written = 0;
  Status s = WriteAll(fd, bytes.data() + w, bytes.size() - size_t(w), written);
  if (close(fd) != 0 && !s) s = StatusFromErrno(errno);
  return s;
}

}  // namespace

Status HostAppendDurably(const std::string& path, const std::string& bytes,
                         const std::vector<std::string>& directories) {
  if (Status s = FileStep()) return s;
  if (Status s = Append(path, bytes)) return s;
  return SyncWrittenWith(path, directories);
}

namespace {

// Reads an open file whole, when it is a regular file of at most `limit`
// bytes; a file that grows past the limit while it is read is too large too.
Status ReadOpened(int fd, size_t limit, std::string& bytes, SmallFileFault& fault) {
  struct stat st;
  if (fstat(fd, &st) != 0) return StatusFromErrno(errno);
  if (!S_ISREG(st.st_mode)) {
    fault = SmallFileFault::NotAFile;
    return kAccessDenied;
  }
  if (uint64_t(st.st_size) > limit) {
    fault = SmallFileFault::TooLarge;
    return kOk;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno);
    if (n == 0) return kOk;
    if (size_t(n) > limit - bytes.size()) {
      bytes.clear();
      fault = SmallFileFault::TooLarge;
      return kOk;
    }
    bytes.append(buffer, size_t(n));
  }
}

// Opened without waiting for a writer: a FIFO is refused, never waited on.
Status ReadWhole(const std::string& path, int flags, size_t limit, std::string& bytes, SmallFileFault& fault) {
  bytes.clear();
  fault = SmallFileFault::None;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
  if (fd < 0) {
    if (errno == ELOOP) fault = SmallFileFault::NotAFile;  // a link where no link is followed
    return StatusFromErrno(errno == ELOOP ? EACCES : errno);
  }
  Status s = ReadOpened(fd, limit, bytes, fault);
  close(fd);
  if (s) bytes.clear();
  return s;
}

}  // namespace

Status HostReadAll(const std::string& path, std::string& bytes) {
  if (Status s = FileStep()) return s;
  SmallFileFault fault;
  return ReadWhole(path, O_NOFOLLOW, SIZE_MAX, bytes, fault);
}

Status HostReadAtMost(const std::string& path, size_t limit, std::string& bytes, SmallFileFault& fault) {
  bytes.clear();
  fault = SmallFileFault::None;
  if (Status s = FileStep()) return s;
  return ReadWhole(path, O_NOFOLLOW, limit, bytes, fault);
}

Status ReadUserFile(const std::string& path, size_t limit, std::string& bytes, SmallFileFault& fault) {
  return ReadWhole(path, 0, limit, bytes, fault);
}

// The names come in the order readdir gives them, unsorted. A path that is no directory gives an
// empty list and kOk, like a missing one.
Status HostDirectoryNames(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  if (Status s = FileStep()) return s;
  DIR* d = opendir(directory.c_str());
  if (!d) return (errno == ENOENT || errno == ENOTDIR) ? kOk : StatusFromErrno(errno);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(d);
  return kOk;
}

bool HostIsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
// as a path.
std::string HostDirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string HostBaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path is joined as text: "..", links and a leading "./" stay in it. If the current directory
// cannot be found, the relative path comes back unchanged.
std::string HostAbsolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> cwd(4096);
  while (!getcwd(cwd.data(), cwd.size())) {
    if (errno != ERANGE) return path;
    cwd.resize(cwd.size() * 2);
  }
  std::string base = cwd.data();
  if (path.empty() || path == ".") return base;
  return base == "/" ? "/" + path : base + "/" + path;
}

bool HostThereButNotRegular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

Status HostAppendLine(const std::string& path, const std::string& line) {
  // The directories the XDG rules ask for are the user's alone.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string dir = path.substr(0, at);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return StatusFromErrno(errno);
  }
  // A FIFO or a device is not opened at all, and one put there meanwhile
  // neither blocks the open nor gets the line.
  if (HostThereButNotRegular(path)) return kAccessDenied;
  const int flags = O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = open(path.c_str(), O_RDWR | flags, 0644);
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY | flags, 0644);  // its end then goes unread
  if (fd < 0) return StatusFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  // A line an earlier write cut short (a full disc) is ended first, so that
  // this one stays a line of its own.
  char last = '\n';
  std::string text = line + "\n";
  if (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') text.insert(0, 1, '\n');
  ssize_t written = write(fd, text.data(), text.size());
  const int err = errno;
  Status result = written < 0 ? StatusFromErrno(err) : size_t(written) != text.size() ? kWriteError : kOk;
  // A part of a line is taken back when nothing was added behind it, so that
  // no line with counts cut short stays to be read.
  struct stat after;
  if (written > 0 && result && fstat(fd, &after) == 0 && after.st_size == st.st_size + written)
    (void)!ftruncate(fd, st.st_size);
  close(fd);
  return result;
}

}  // namespace platform
