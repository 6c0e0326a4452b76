/*
 * Works out the user's configuration and state directories from the environment, and turns the
 * drives file into a table with one slot per drive letter. DrivesFileDirectory answers lookups
 * from a table that ReadDrivesFile fills on the first call, ReadDrivesFile leaving the text itself
 * to ParseDrivesText. A missing file counts as success with no drives, while a bad one gives false
 * and a reason in `error`.
 */
#include "platform/user_places.h"

#include <cstdlib>
#include <optional>

#include "platform/ascii.h"
#include "platform/host_files.h"

namespace platform {
namespace {

// An XDG variable counts only as an absolute path; otherwise the default
// below HOME does.
std::string XdgPlace(const char* variable, const char* homeDefault) {
  if (const char* v = std::getenv(variable); v && v[0] == '/') return std::string(v) + "/hdr-sift";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/" + homeDefault + "/hdr-sift";
  return {};
}

// A line of the drives file without the blanks and tabs around it, and
// without the CR that a file written on DOS ends its lines with.
std::string_view Stripped(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string UserConfigDirectory() { return XdgPlace("XDG_CONFIG_HOME", ".config"); }

std::string UserStateDirectory() { return XdgPlace("XDG_STATE_HOME", ".local/state"); }

bool ParseDrivesText(std::string_view text, DriveTable& drives, std::string& error) {
  drives = {};
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Stripped(text.substr(0, end));
    // A last line without a newline leaves `end` at npos, where end + 1 would wrap to 0 and the
    // loop would never finish.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so the number matches the one an editor
    // shows.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const char letter = AsciiUpper(line[0]);
    std::string_view directory = line.size() > 2 ? Stripped(line.substr(2)) : std::string_view();
    // A blank or tab must follow the colon: "C: /dos" passes, "C:/dos" does not.
    if (letter < 'A' || letter > 'Z' || line.size() < 2 || line[1] != ':' || directory.empty() ||
        directory[0] != '/' || (line.size() > 2 && line[2] != ' ' && line[2] != '\t')) {
      error = "line " + std::to_string(number) + ": expected a drive and an absolute directory, as \"C: /home/me/dos\"";
      return false;
    }
    // A later line for the same letter replaces the earlier one; 'C' goes to slot 2.
    drives[size_t(letter - 'A')] = std::string(directory);
  }
  return true;
}

bool ReadDrivesFile(const std::string& name, DriveTable& drives, std::string& error) {
  drives = {};
  if (name.empty()) return true;
  std::string text;
  SmallFileFault fault = SmallFileFault::None;
  const Status s = ReadUserFile(name, kDrivesFileLimit, text, fault);
  // Tested before the other faults, so that a missing file is no error.
  if (Absent(s)) return true;
  if (fault == SmallFileFault::NotAFile) error = "not a regular file";
  else if (s) error = "cannot be read";
  else if (fault == SmallFileFault::TooLarge)
    error = "larger than a drives file can be (" + std::to_string(kDrivesFileLimit / 1024) + " KiB)";
  // `error` itself decides here, so callers must pass it in empty.
  if (!error.empty()) return false;
  return ParseDrivesText(text, drives, error);
}

std::string DrivesFileName() {
  std::string dir = UserConfigDirectory();
  return dir.empty() ? std::string() : dir + "/drives";
}

const std::string& DrivesFileDirectory(char drive) {
  static const DriveTable kDrives = [] {
    DriveTable drives{};
    std::string error;
    // A failed parse can leave the lines before the bad one in the table, so it is emptied again.
    if (!ReadDrivesFile(DrivesFileName(), drives, error)) drives = {};
    return drives;
  }();
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  const char letter = AsciiUpper(drive);
  if (letter < 'A' || letter > 'Z') return kNone;
  return kDrives[size_t(letter - 'A')];
}

}  // namespace platform
