#include "lists/header_record.h"

#include <algorithm>

#include "lists/run_pass.h"
#include "platform/memory.h"

int64_t HeaderCapacity() {
  return (platform::LargestFreeBlock() - kMemoryReserve) / kHeaderNodeBytes;
}

// The order rule: a number at or below the head's goes first (before a head
// of the same number); any other goes after every node of its number.
RunError InsertHeader(HeaderListState& list, const HeaderNode& node) {
  if (platform::LargestFreeBlock() < kMemoryReserve) return LineError(platform::kOutOfMemory, "!");
  HeaderNode held = node;
  if (list.nodes.empty() || node.number < list.headNumber) {
    held.order = ++list.backOrder;
    list.headNumber = node.number;
  } else if (node.number == list.headNumber) {
    held.order = --list.frontOrder;
  } else {
    held.order = ++list.backOrder;
  }
  list.nodes.push_back(held);
  list.numbers.insert(node.number);
  list.sorted = false;
  platform::TakeMemory(kHeaderNodeBytes);
  return {};
}

void ReserveHeaders(HeaderListState& list, size_t nodes, size_t numbers) {
  list.nodes.reserve(nodes);
  list.numbers.reserve(numbers);
}

bool HeaderListHolds(const HeaderListState& list, int32_t number) { return list.numbers.count(number) != 0; }

namespace {

// The held old records come in ascending order, a listing newest first: a
// few long runs, each either way. They are turned ascending and merged; keys
// in many short runs go to a plain sort. The keys are all distinct.
template <typename T, typename Less>
void SortRuns(std::vector<T>& keys, Less less) {
  constexpr size_t kMostRuns = 32;
  std::vector<size_t> bounds{0};
  for (size_t i = 0; i < keys.size();) {
    size_t j = i + 1;
    if (j < keys.size() && less(keys[j], keys[i])) {
      while (j < keys.size() && less(keys[j], keys[j - 1])) ++j;
      std::reverse(keys.begin() + long(i), keys.begin() + long(j));
    } else {
      while (j < keys.size() && !less(keys[j], keys[j - 1])) ++j;
    }
    bounds.push_back(j);
    i = j;
    if (bounds.size() > kMostRuns + 1) {
      std::sort(keys.begin(), keys.end(), less);
      return;
    }
  }
  while (bounds.size() > 2) {
    std::vector<size_t> merged{0};
    for (size_t k = 0; k + 1 < bounds.size(); k += 2) {
      size_t end = k + 2 < bounds.size() ? bounds[k + 2] : bounds[k + 1];
      if (k + 2 < bounds.size())
        std::inplace_merge(keys.begin() + long(bounds[k]), keys.begin() + long(bounds[k + 1]),
                           keys.begin() + long(end), less);
      merged.push_back(end);
    }
    bounds.swap(merged);
  }
}

}  // namespace

const std::vector<HeaderNode>& OrderedHeaders(HeaderListState& list) {
  if (!list.sorted) {
    // The keys are sorted, not the 96-byte nodes; each node then moves once.
    struct Key {
      int32_t number;
      uint32_t index;
      int64_t order;
    };
    std::vector<Key> keys(list.nodes.size());
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = {list.nodes[i].number, uint32_t(i), list.nodes[i].order};
    SortRuns(keys, [](const Key& a, const Key& b) {
      return a.number != b.number ? a.number < b.number : a.order < b.order;
    });
    // Node i goes to place `to[i]`, cycle by cycle, without a second list.
    std::vector<uint32_t> to(keys.size());
    for (size_t place = 0; place < keys.size(); ++place) to[keys[place].index] = uint32_t(place);
    keys = {};
    for (uint32_t i = 0; i < to.size(); ++i) {
      while (to[i] != i) {
        uint32_t j = to[i];
        std::swap(list.nodes[i], list.nodes[j]);
        std::swap(to[i], to[j]);
      }
    }
    list.sorted = true;
  }
  return list.nodes;
}

void ClearHeaderList(HeaderListState& list) {
  platform::ReturnMemory(kHeaderNodeBytes * int64_t(list.nodes.size()));
  list = HeaderListState{};
}

NumberReading RecordNumber(const HeaderRecord& record) { return RecordNumber(record.data()); }

NumberReading RecordNumber(const char* record) {
  const char* blank = std::find(record, record + kRecordBytes, ' ');
  size_t at = size_t(blank - record);
  if (at <= 1 || at == kRecordBytes) return {};  // blank in column 1 or 2, or none at all
  return TextToNumber(std::string_view(record + 1, at - 1));
}

// An invalid number text reads as 0, so such a record stays among the ones
// copied in place.
RunError ReadListRecord(RunPass& pass, platform::RecordFile& file, std::string_view fileName, int32_t& number) {
  ListRecordState& r = pass.records;
  number = 0;
  if (platform::Status s = platform::RecordRead(file, r.currentRecord.data())) return FileError(s, std::string(fileName));
  r.recordStatus = uint8_t(r.currentRecord[0]);
  NumberReading n = RecordNumber(r.currentRecord);
  r.currentNumber = n;
  if (!n.valid) return {};
  if (r.recordStatus != kNewMailMark && r.recordStatus != kKilledMark) pass.lastLiveNumber = n.value;
  number = n.value;
  return {};
}

RunError WriteListRecord(RunPass& pass) {
  ListRecordState& r = pass.records;
  if (platform::Status s = platform::RecordWrite(r.newList, r.currentRecord.data()))
    return FileError(s, pass.files.list.dos);
  // Only column 1 may have changed since the read: the number stands.
  NoteWrittenRecord(r.written, uint8_t(r.currentRecord[0]), r.currentNumber);
  if (r.recordStatus != kNewMailMark) ++pass.copiedRecordCount;
  if (!r.firstMarked) {
    pass.downloadScanStart = int32_t(pass.copiedRecordCount);
    if (r.recordStatus == kNewMailMark || r.recordStatus == kTaggedMark) r.firstMarked = true;
  }
  return {};
}

void NoteWrittenRecord(WrittenListState& w, uint8_t status, NumberReading number) {
  uint32_t position = ++w.count;
  int32_t value = number.valid ? number.value : 0;
  if (status == kTaggedMark || status == kNewMailMark) w.marks.push_back({value, position});
  if (number.valid && status != kNewMailMark && status != kKilledMark) {
    w.lastLivePosition = position;
    w.lastLiveNumber = value;
  }
}
