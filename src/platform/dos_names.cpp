/*
 * Turns DOS names into host paths and reports what is found at them. ResolveDosName takes a base
 * directory from the start of the name (a drive, a slash or the current directory) and looks up
 * each component below it without regard to case, so the path comes out as the disc spells it.
 * NameStatus, LookAt and SecondsSinceChange start from the path that FileName::Resolve gives. The
 * environment is read at each drive lookup, so a changed variable counts from the next call on.
 * CutToDosName and SpellLike work on text alone and touch no disc.
 */
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/ascii.h"
#include "platform/host_files.h"
#include "platform/user_places.h"

namespace platform {
namespace {

// lstat, so that a link counts as there even when its target is missing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& dir, std::string_view name) {
  // An empty dir stands for the current directory and must not gain a slash, which would make the
  // path absolute.
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The entry of `dir` that matches `name`: the exact spelling when it exists,
// else the first case-insensitive match in sorted order, else `name` itself.
std::string FindComponent(const std::string& dir, std::string_view name) {
  std::string exact = Join(dir, name);
  if (name == "." || name == ".." || Exists(exact)) return std::string(name);
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  // A directory that cannot be listed is no error here; the name stays as given, and the caller's
  // own use of the path brings out the reason.
  if (!d) return std::string(name);
  std::vector<std::string> matches;
  while (dirent* e = readdir(d))
    if (SameIgnoringCase(e->d_name, name)) matches.emplace_back(e->d_name);
  closedir(d);
  if (matches.empty()) return std::string(name);
  // Sorting makes the choice independent of readdir's order: for NOTES, "Notes" is taken before
  // "notes", as capitals sort first.
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

// The end of the text acts as a last separator, and empty parts are dropped, so "\A\\B/" gives A
// and B. The parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> SplitComponents(std::string_view rest) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '\\' || rest[i] == '/') {
      if (i > start) parts.push_back(rest.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// Tries the sources in the same order as DriveDirectory; the two must be changed together, or the
// source reported would not be the one in use. A variable set to nothing counts as not set.
DriveSource DriveMappingSource(char drive) {
  drive = AsciiUpper(drive);
  if (drive < 'A' || drive > 'Z') return DriveSource::None;
  const std::string var = std::string("HDRSIFT_DRIVE_") + drive;
  if (const char* v = std::getenv(var.c_str()); v && *v) return DriveSource::Environment;
  if (!DrivesFileDirectory(drive).empty()) return DriveSource::DrivesFile;
  if (const char* home = std::getenv("HOME"); drive == 'C' && home && *home) return DriveSource::Home;
  return DriveSource::None;
}

// An empty result means that the letter has no directory, which ResolveDosName turns into
// kInvalidDrive.
std::string DriveDirectory(char drive) {
  drive = AsciiUpper(drive);
  if (drive < 'A' || drive > 'Z') return {};
  std::string var = "HDRSIFT_DRIVE_";
  var += drive;
  if (const char* v = std::getenv(var.c_str()); v && *v) return v;
  if (const std::string& mapped = DrivesFileDirectory(drive); !mapped.empty()) return mapped;
  if (drive == 'C') {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
  }
  return {};
}

Status NameStatus(const FileName& name) {
  HostName host = name.Resolve();
  if (host.status) return host.status;
  struct stat st;
  if (lstat(host.path.c_str(), &st) == 0) return kOk;
  if (errno == ENOTDIR) return kPathNotFound;
  if (errno != ENOENT) return StatusFromErrno(errno);
  // With /a/b/c missing, the answer is kFileNotFound if /a/b is a directory and kPathNotFound if
  // it is not.
  return IsDirectory(HostDirectoryOf(host.path)) ? kFileNotFound : kPathNotFound;
}

bool NameThere(const FileName& name) { return !Absent(NameStatus(name)); }

NameLook LookAt(const FileName& name) {
  NameLook look;
  look.status = NameStatus(name);
  if (look.status) return look;
  look.hostPath = name.Resolve().path;
  struct stat st;
  // NameStatus looked at a link itself, while this follows it, so a link that leads nowhere has
  // status kOk but is not a directory.
  look.directory = stat(look.hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  look.writable = access(look.hostPath.c_str(), W_OK) == 0;
  if (!look.writable) look.notWritable = StatusFromErrno(errno);
  return look;
}

bool SecondsSinceChange(const FileName& name, int64_t& seconds) {
  HostName host = name.Resolve();
  struct stat st;
  if (host.status || lstat(host.path.c_str(), &st) != 0) return false;
  // Negative when the file's time lies in the future, as after the clock was set back.
  seconds = int64_t(time(nullptr)) - int64_t(st.st_mtime);
  return true;
}

// Components before the last must be existing directories, but the last may be missing, so that
// the name of a file yet to be created resolves too. It then keeps the spelling it was given.
HostName ResolveDosName(std::string_view dosName) {
  HostName out;
  std::string base;
  std::string_view rest = dosName;
  bool relative = false;
  if (dosName.size() >= 2 && dosName[1] == ':') {
    base = DriveDirectory(dosName[0]);
    if (base.empty()) {
      out.status = kInvalidDrive;
      return out;
    }
    rest = dosName.substr(2);
  } else if (!dosName.empty() && dosName[0] == '/') {
    base = "/";
  } else if (!dosName.empty() && dosName[0] == '\\') {
    base = DriveDirectory('C');
    if (base.empty()) {
      out.status = kInvalidDrive;
      return out;
    }
  } else {
    relative = true;  // to the current directory: base stays empty
  }

  std::vector<std::string_view> parts = SplitComponents(rest);
  // The components found so far below the base; ".." takes one back, and at
  // the base it stays there, as DOS stays at a drive's root.
  std::vector<std::string> found;
  auto pathOf = [&] {
    std::string path = base;
    for (const std::string& c : found) path = Join(path, c);
    return path;
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      // Relative "..\..\A" becomes "../../A", since a leading ".." has nothing to take back and is
      // kept. Below a drive or the root it is dropped instead, so "C:\..\A" is A in the drive's
      // directory.
      if (!found.empty() && found.back() != "..") found.pop_back();
      else if (relative) found.emplace_back("..");
      continue;
    }
    std::string dir = pathOf();
    found.push_back(FindComponent(dir, part));
    if (i + 1 < parts.size() && !IsDirectory(Join(dir, found.back()))) {
      out.status = kPathNotFound;
      return out;
    }
  }
  out.path = pathOf();
  // Nothing is left of a relative name such as "." or "A\..", and an empty path would not open.
  if (out.path.empty()) out.path.push_back('.');  // not = ".": g++ 12's -Wrestrict misfires on it
  return out;
}

// Splits at the first dot: "document.text.old" gives "document.tex", and "longfilename" gives
// "longfile" with no dot added.
std::string CutToDosName(std::string_view fileName) {
  size_t dot = fileName.find('.');
  std::string_view base = fileName.substr(0, dot);
  std::string out(base.substr(0, 8));
  if (dot != std::string_view::npos) {
    out += '.';
    out += fileName.substr(dot + 1, 3);
  }
  return out;
}

// Each letter takes the case of the reference at the same place: "XYZ" like "a1B" gives "xyZ",
// where the digit passes on the case of the "a" before it. "BACKUP" like "Notes" gives "Backup". A
// reference without letters changes nothing.
std::string SpellLike(std::string_view name, std::string_view reference) {
  std::string out(name);
  int lastCase = 0;  // -1 lower, +1 upper, 0 no letter seen yet
  auto caseOf = [](char c) { return c >= 'a' && c <= 'z' ? -1 : c >= 'A' && c <= 'Z' ? 1 : 0; };
  for (char c : reference)
    if (caseOf(c)) lastCase = caseOf(c);
  if (lastCase == 0) return out;
  for (size_t i = 0; i < out.size(); ++i) {
    int want = i < reference.size() && caseOf(reference[i]) ? caseOf(reference[i]) : 0;
    if (!want) {
      // Past the reference, or where it has no letter: the case of the
      // reference's nearest letter before this place, else its last one.
      want = lastCase;
      // The test comes before the decrement, so the search starts just before place i and stops
      // after 0 without wrapping; min() keeps it inside a shorter reference.
      for (size_t k = std::min(i, reference.size()); k-- > 0;)
        if (caseOf(reference[k])) {
          want = caseOf(reference[k]);
          break;
        }
    }
    char& c = out[i];
    if (want < 0 && c >= 'A' && c <= 'Z') c = char(c + 32);
    if (want > 0 && c >= 'a' && c <= 'z') c = char(c - 32);
  }
  return out;
}

}  // namespace platform
