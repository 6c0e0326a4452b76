/*
 * Lists the candidate folders for a data part and picks the first that exists.
 */
#include "platform/program_data.h"

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ExecutableDirectory() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Empty when the link cannot be read; the installed place is then left out of the list.
  return ec ? std::string() : self.parent_path().string();
}

}  // namespace

std::vector<std::string> ProgramDataPlaces(const std::string& part, const std::string& buildTreeCopy) {
  std::vector<std::string> places;
  if (std::string exe = ExecutableDirectory(); !exe.empty())
    places.push_back((fs::path(exe) / "../share/hdr-sift" / part).string());
  if (!buildTreeCopy.empty()) places.push_back(buildTreeCopy);
  return places;
}

std::string FindProgramData(const std::string& part, const std::string& buildTreeCopy) {
  std::error_code ec;
  for (const std::string& place : ProgramDataPlaces(part, buildTreeCopy))
    if (fs::is_directory(place, ec)) return fs::weakly_canonical(place, ec).string();
  return {};
}

}  // namespace platform
