/*
 * Gives the process a writable demo tree of its own. PrepareDemoTree takes the first place IsDemo
 * accepts, copies it into a new directory, and only then changes the current directory and the
 * environment. Those changes are process-wide, so the call must come before CurrentDate is asked
 * for the demo's date.
 */
#include "platform/demo_tree.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/program_data.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The date the demo's captures and lists were made for.
constexpr const char* kDemoDate = "2026-12-20";

// The error_code overloads make a missing or unreadable place count as no demo instead of
// throwing.
bool IsDemo(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "HDR-SIFT.CFG", ec) && fs::is_directory(dir / "TPK", ec);
}

}  // namespace

bool PrepareDemoTree(const std::string& buildTreeDemo, std::string& copy, std::string& error) {
  std::vector<fs::path> places;
  for (const std::string& place : ProgramDataPlaces("demo", buildTreeDemo)) places.push_back(place);
  fs::path demo;
  for (const fs::path& p : places)
    if (IsDemo(p)) {
      demo = fs::weakly_canonical(p);
      break;
    }
  if (demo.empty()) {
    error = "the demo installation is not there (looked in " + places.front().lexically_normal().string() +
            (places.size() > 1 ? " and " + places.back().string() : std::string()) + ")";
    return false;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/hdr-sift-demo.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
  // closing zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    error = "cannot make a directory for the demo in " + pattern.substr(0, pattern.rfind('/')) + ": " +
            std::strerror(errno);
    return false;
  }
  copy = name.data();
  std::error_code ec;
  fs::copy(demo, copy, fs::copy_options::recursive, ec);
  if (ec) {
    error = "cannot copy the demo from " + demo.string() + " to " + copy + ": " + ec.message();
    return false;
  }
  // The copy is the user's to change: the bundled files may be read-only.
  for (const auto& entry : fs::recursive_directory_iterator(copy, ec))
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
  if (chdir(copy.c_str()) != 0) {
    error = "cannot change to " + copy + ": " + std::strerror(errno);
    return false;
  }
  // The 1 replaces a value inherited from the user's environment, so drive C: is the copy and not
  // the user's own tree.
  setenv("HDRSIFT_DRIVE_C", copy.c_str(), 1);
  // An empty date counts as unset, just as CurrentDate treats it; a date the user has set is kept.
  if (const char* date = std::getenv("HDRSIFT_DATE"); !date || !*date) setenv("HDRSIFT_DATE", kDemoDate, 1);
  return true;
}

}  // namespace platform
