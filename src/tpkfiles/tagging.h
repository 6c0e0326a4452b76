// Automatic tagging: the tag test of a captured header, and the rebuild of
// TPK's RXMSG.TPK, whose entries name records of the list files by number.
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

int32_t TagEntryNumber(const TagEntry& e);
void SetTagEntryNumbers(TagEntry& e, int32_t message, int32_t record);
