#include "test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/display.h"

namespace unit {

TempDrive::TempDrive() {
  std::string tmpl = (fs::temp_directory_path() / "hdrsift-unit.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root = tmpl;
  previous = fs::current_path();
  fs::current_path(root);
  setenv("HDRSIFT_DRIVE_C", root.c_str(), 1);
}

TempDrive::~TempDrive() {
  std::error_code ec;
  fs::current_path(previous, ec);
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root, ec);
  unsetenv("HDRSIFT_DRIVE_C");
}

void TempDrive::Write(const std::string& relative, const std::string& bytes) const {
  fs::path p = root / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string TempDrive::Read(const std::string& relative) const { return ReadFile(root / relative); }

bool TempDrive::Exists(const std::string& relative) const { return fs::exists(root / relative); }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void StartHeadless(const std::string& keys, const std::string& transcript) {
  setenv("HDRSIFT_KEYS", keys.c_str(), 1);
  if (transcript.empty()) unsetenv("HDRSIFT_SCREENS");
  else setenv("HDRSIFT_SCREENS", transcript.c_str(), 1);
  platform::DisplayStart();
}

}  // namespace unit
