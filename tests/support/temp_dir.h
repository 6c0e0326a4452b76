// A temporary directory that a test owns for as long as it lives.
#pragma once
#include <filesystem>
#include <string>

namespace support {

// A fresh directory hdrsift-TAG.XXXXXX under the temporary directory
// ($TMPDIR, or /tmp). On destruction it is removed with all it holds, after
// the owner's permissions are given back to every entry, so that a test may
// make files or folders read-only and still leave nothing behind.
class TempDir {
 public:
  // Throws std::runtime_error when the directory cannot be made.
  explicit TempDir(const std::string& tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace support
