// The run's messages as plain lines in the order they appeared, for the
// views that write them as text: the batch run's, and the screen run's at
// its end, so that they stay in the terminal's scrollback.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where a file named in a line is on this machine: "(/home/me/tpk/lists/
// VK2BBS.LST)", or for a name that cannot be found the drive it is on,
// "(C: is /home/me)". Empty for a text that is no file name.
std::string WhereOnThisMachine(std::string_view name);

// What a drive is: "C: is the home directory /home/me".
std::string DriveWord(char drive);

class ResultLog {
 public:
  void Label(uint8_t row, std::string_view label);
  void Value(uint8_t row, uint32_t value);
  // A line without its trailing blanks.
  void Line(std::string_view line);
  // Lines not taken before, the counts that are done included.
  std::vector<std::string> TakeNew();
  // Ends every count and drops what was kept: an error line stands alone.
  void Clear();

 private:
  void EndCounts();

  struct Count {
    uint8_t row = 0;
    std::string label;
    bool counted = false;
    uint32_t value = 0;
  };
  std::vector<Count> counts_;
  std::vector<std::pair<uint8_t, std::string>> labelsSeen_;
  std::vector<std::string> lines_;
  size_t taken_ = 0;
};
