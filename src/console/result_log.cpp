#include "console/result_log.h"

#include <algorithm>

namespace {

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

void ResultLog::Label(uint8_t row, std::string_view label) {
  // The private-mail pass writes the capture count's label again over itself.
  for (const auto& [seenRow, seenLabel] : labelsSeen_)
    if (seenRow == row && seenLabel == label) return;
  labelsSeen_.emplace_back(row, std::string(label));
  counts_.push_back({row, std::string(label), false, 0});
}

void ResultLog::Value(uint8_t row, uint32_t value) {
  for (Count& c : counts_)
    if (c.row == row) {
      c.counted = true;
      c.value = value;
    }
}

void ResultLog::EndCounts() {
  for (Count& c : counts_) {
    if (c.label.empty()) continue;
    lines_.push_back(c.counted ? c.label + " " + std::to_string(c.value) : Trimmed(c.label));
    c.label.clear();  // done; the row may count again in a later pass
  }
  counts_.erase(std::remove_if(counts_.begin(), counts_.end(), [](const Count& c) { return c.label.empty(); }),
                counts_.end());
}

void ResultLog::Line(std::string_view line) {
  EndCounts();
  lines_.push_back(Trimmed(line));
}

std::vector<std::string> ResultLog::TakeNew() {
  EndCounts();
  std::vector<std::string> out(lines_.begin() + long(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

void ResultLog::Clear() {
  counts_.clear();
  labelsSeen_.clear();
  lines_.clear();
  taken_ = 0;
}
