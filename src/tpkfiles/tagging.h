// TPK's RXMSG.TPK, whose entries name records of the list files by number:
// its rebuild after a list is written. Which captured header is tagged is
// decided while it is converted (lists/header_convert).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/run_error.h"
#include "config/list_names.h"
#include "config/run_context.h"

inline constexpr size_t kTagEntryBytes = 27;
inline constexpr size_t kTagNameBytes = kTagListNameBytes;

// One RXMSG.TPK record as it lies in the file: flag, download BBS (9),
// list name (9), message number and record number (little-endian int32).
using TagEntry = std::array<char, kTagEntryBytes>;

class Reporter;
struct RunPass;

// Rebuilds RXMSG.TPK: the other lists' entries carried over, one entry for
// each marked record of the pass's new list.
[[nodiscard]] RunError UpdateTagFile(const RunContext& context, RunPass& pass, Reporter& report);

// The entry's message number.
int32_t TagEntryNumber(const TagEntry& e);
// Sets the message number and the record's 1-based place in its list file.
void SetTagEntryNumbers(TagEntry& e, int32_t message, int32_t record);
