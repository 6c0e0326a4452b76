#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& dir, std::string_view name) {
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
  if (!d) return std::string(name);
  std::vector<std::string> matches;
  while (dirent* e = readdir(d))
    if (SameIgnoringCase(e->d_name, name)) matches.emplace_back(e->d_name);
  closedir(d);
  if (matches.empty()) return std::string(name);
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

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

std::string DriveDirectory(char drive) {
  drive = AsciiUpper(drive);
  if (drive < 'A' || drive > 'Z') return {};
  std::string var = "HDRSIFT_DRIVE_";
  var += drive;
  if (const char* v = std::getenv(var.c_str()); v && *v) return v;
  if (drive == 'C') {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
  }
  return {};
}

HostName ResolveDosName(std::string_view dosName) {
  HostName out;
  std::string base;
  std::string_view rest = dosName;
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
  }  // otherwise relative to the current directory: base stays empty

  std::vector<std::string_view> parts = SplitComponents(rest);
  std::string path = base;
  for (size_t i = 0; i < parts.size(); ++i) {
    path = Join(path, FindComponent(path, parts[i]));
    if (i + 1 < parts.size() && !IsDirectory(path)) {
      out.status = kPathNotFound;
      return out;
    }
  }
  if (path.empty()) path = ".";
  out.path = path;
  return out;
}

}  // namespace platform
