// The user's own places outside any TPK tree, as the XDG base directory
// rules give them: the configuration and the drive mappings under
// $XDG_CONFIG_HOME/hdr-sift (default ~/.config/hdr-sift), the run log under
// $XDG_STATE_HOME/hdr-sift (default ~/.local/state/hdr-sift).
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Empty when neither the XDG variable (an absolute path) nor HOME gives one.
std::string UserConfigDirectory();
std::string UserStateDirectory();

// The host directory of each drive letter A-Z, empty where none is named.
using DriveTable = std::array<std::string, 26>;

// The drives file's text: a line "C: /home/me/dos" maps a drive to an
// absolute host directory; blank lines and lines starting with '#' are
// passed over. False for any other line, with the line's number and what
// was expected in `error`.
bool ParseDrivesText(std::string_view text, DriveTable& drives, std::string& error);

// A drives file is a few lines: anything larger is not one.
inline constexpr size_t kDrivesFileLimit = 64 * 1024;

// Reads and parses the drives file `name`: true with no drives when it is
// not there (or `name` is empty). A file that is not a regular file, is
// larger than the limit, cannot be read or holds a line that is not a
// drive's is false, with why in `error`; a FIFO is never waited on.
bool ReadDrivesFile(const std::string& name, DriveTable& drives, std::string& error);

// The drives file, or an empty name when there is no configuration place.
std::string DrivesFileName();

// The directory the drives file names for `drive`, read once per process;
// empty when the file is missing, unreadable or malformed (the start-up
// check refuses a malformed one).
const std::string& DrivesFileDirectory(char drive);

}  // namespace platform
