// Automatic tagging: the tag test of a captured header, and the rebuild of
// TPK's RXMSG.TPK, whose entries name records of the list files by number.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/run_error.h"

inline constexpr size_t kTagEntryBytes = 27;
inline constexpr size_t kTagNameBytes = 9;

// One RXMSG.TPK record as it lies in the file: flag, download BBS (9),
// list name (9), message number and record number (little-endian int32).
using TagEntry = std::array<char, kTagEntryBytes>;

struct TaggingState {
  TagEntry TagEntryTemplate{};  // its first 19 bytes are copied into new entries
};

extern TaggingState Tagging;

bool TagTest(const std::string& to, const std::string& from, const std::string& atBbs);
// Fills the template's download BBS and list name fields.
void FillTagEntryTemplate(const std::string& downloadBbs, const std::string& listName);
[[nodiscard]] RunError UpdateTagFile();

int32_t TagEntryNumber(const TagEntry& e);
void SetTagEntryNumbers(TagEntry& e, int32_t message, int32_t record);
