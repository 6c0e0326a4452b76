// Files of fixed-size records: every read and write moves one record. A
// short final record is a read failure (status 100). Transfers go through a
// buffer; a write that cannot be flushed reports its status on that write,
// and the last flush on RecordClose.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace platform {

struct RecordFile {
  DosFile file;
  size_t recordSize = 1;
  uint64_t byteSize = 0;     // size of the file as read, for the end test
  uint64_t position = 0;     // byte offset of the next record
  std::unique_ptr<char[]> buffer;  // read-ahead or write-behind, bufferSize bytes
  size_t bufferSize = 0;
  size_t bufferPos = 0;
  size_t bufferLen = 0;
  bool dirty = false;        // buffer holds unwritten records
  uint64_t writebackFrom = 0;  // written bytes before this are on their way to the disc
};

// Opens an existing file (Reset); access as the caller needs it.
Status RecordOpen(RecordFile& r, const FileName& name, size_t recordSize,
                  Access access = Access::ReadWrite);
// Creates or empties a file (Rewrite).
Status RecordCreate(RecordFile& r, const FileName& name, size_t recordSize, const FileName* like = nullptr);
Status RecordRead(RecordFile& r, void* record);
// The whole records read ahead, at least one: `data` points into the
// buffer, valid until the next call on the file. RecordSkip then moves past
// those taken. At the end of the file `records` is 0; a short final record
// fails as RecordRead does.
Status RecordPeek(RecordFile& r, const char*& data, size_t& records);
void RecordSkip(RecordFile& r, size_t records);
Status RecordWrite(RecordFile& r, const void* record);
// Writes `records` records at once; a long run goes to the file without
// passing through the buffer.
Status RecordWriteMany(RecordFile& r, const void* data, size_t records);
// Cuts the file to its first `records` records and writes on from there.
Status RecordTruncate(RecordFile& r, uint64_t records);
// Moves to record `index`, counted from 0.
Status RecordSeek(RecordFile& r, uint64_t index);
bool RecordAtEnd(const RecordFile& r);
// Number of whole records in the file.
uint64_t RecordCount(const RecordFile& r);
Status RecordClose(RecordFile& r);

// The signed 32-bit little-endian numbers of record files, whatever the
// host's byte order.
int32_t LoadInt32(const char* bytes);
void StoreInt32(char* bytes, int32_t value);

}  // namespace platform
