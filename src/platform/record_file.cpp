#include "platform/record_file.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Blocks the heap keeps: malloc maps a block of 128 KiB or more for itself
// and gives it back when freed, so that every file a run opens faulted in
// each page of its buffer anew (more than a millisecond of a 10,000-record
// run). 64 KiB blocks are reused from file to file, stay in the processor's
// cache, and still take a list of tens of megabytes in a few hundred reads.
constexpr size_t kBufferBytes = 64 << 10;

void Prepare(RecordFile& r, size_t recordSize) {
  r.recordSize = recordSize ? recordSize : 1;
  size_t records = std::max<size_t>(1, kBufferBytes / r.recordSize);
  // Not filled: a small file touches only the few pages it uses.
  r.bufferSize = records * r.recordSize;
  r.buffer.reset(new char[r.bufferSize]);
}

// A list of many megabytes is sent to the disc while the rest is still
// being made: the run's flush of it at the end then waits for little.
constexpr uint64_t kWritebackBytes = 8 << 20;

void NoteWrittenUpTo(RecordFile& r, uint64_t end) {
  if (end < r.writebackFrom) r.writebackFrom = end;  // cut back
  if (end - r.writebackFrom < kWritebackBytes) return;
  StartWriteback(r.file, r.writebackFrom, end - r.writebackFrom);
  r.writebackFrom = end;
}

Status FlushWrites(RecordFile& r) {
  if (!r.dirty) return kOk;
  size_t pending = r.bufferLen;
  size_t written = 0;
  Status s = WriteBytes(r.file, r.buffer.get(), pending, written);
  r.dirty = false;
  r.bufferLen = 0;
  r.bufferPos = 0;
  if (s) return s;
  if (written < pending) return kWriteError;
  NoteWrittenUpTo(r, r.position);
  return kOk;
}

// Drops read-ahead so that the descriptor's offset is r.position again.
Status Resync(RecordFile& r) {
  if (r.dirty) return FlushWrites(r);
  if (r.bufferLen == 0) return kOk;
  r.bufferLen = r.bufferPos = 0;
  return SeekTo(r.file, r.position);
}

// Makes at least one whole record available in the buffer.
Status FillRecords(RecordFile& r) {
  if (r.dirty) {
    if (Status s = FlushWrites(r)) return s;
  }
  if (r.bufferLen - r.bufferPos >= r.recordSize) return kOk;
  // Keep a partial record at the front, then read more behind it.
  size_t keep = r.bufferLen - r.bufferPos;
  std::memmove(r.buffer.get(), r.buffer.get() + r.bufferPos, keep);
  size_t got = 0;
  Status s = ReadBytes(r.file, r.buffer.get() + keep, r.bufferSize - keep, got);
  r.bufferPos = 0;
  r.bufferLen = keep + got;
  if (s) return s;
  if (r.bufferLen < r.recordSize) {
    r.position += r.bufferLen;  // the short record is used up, as on DOS
    r.bufferLen = r.bufferPos = 0;
    return kReadError;
  }
  return kOk;
}

}  // namespace

Status RecordOpen(RecordFile& r, const FileName& name, size_t recordSize, Access access) {
  r = RecordFile{};
  if (Status s = OpenFile(r.file, name, access)) return s;
  Prepare(r, recordSize);
  if (Status s = SizeOf(r.file, r.byteSize)) {
    (void)CloseFile(r.file);  // the failure reported is the size's
    return s;
  }
  return kOk;
}

Status RecordCreate(RecordFile& r, const FileName& name, size_t recordSize, const FileName* like) {
  r = RecordFile{};
  if (Status s = CreateFile(r.file, name, like)) return s;
  Prepare(r, recordSize);
  return kOk;
}


Status RecordPeek(RecordFile& r, const char*& data, size_t& records) {
  data = nullptr;
  records = 0;
  if (RecordAtEnd(r)) return kOk;
  if (Status s = FillRecords(r)) return s;
  data = r.buffer.get() + r.bufferPos;
  records = (r.bufferLen - r.bufferPos) / r.recordSize;
  return kOk;
}

void RecordSkip(RecordFile& r, size_t records) {
  r.bufferPos += records * r.recordSize;
  r.position += records * r.recordSize;
}

Status RecordRead(RecordFile& r, void* record) {
  if (Status s = FillRecords(r)) return s;
  std::memcpy(record, r.buffer.get() + r.bufferPos, r.recordSize);
  r.bufferPos += r.recordSize;
  r.position += r.recordSize;
  return kOk;
}

Status RecordWrite(RecordFile& r, const void* record) {
  if (!r.dirty && r.bufferLen) {
    if (Status s = Resync(r)) return s;
  }
  if (r.bufferLen + r.recordSize > r.bufferSize) {
    if (Status s = FlushWrites(r)) return s;
  }
  std::memcpy(r.buffer.get() + r.bufferLen, record, r.recordSize);
  r.bufferLen += r.recordSize;
  r.dirty = true;
  r.position += r.recordSize;
  r.byteSize = std::max(r.byteSize, r.position);
  return kOk;
}

Status RecordWriteMany(RecordFile& r, const void* data, size_t records) {
  const size_t bytes = records * r.recordSize;
  if (bytes == 0) return kOk;
  if (!r.dirty && r.bufferLen) {
    if (Status s = Resync(r)) return s;
  }
  // What is in the buffer goes first, always before a long run.
  if (r.bufferLen + bytes > r.bufferSize || bytes > r.bufferSize / 2) {
    if (Status s = FlushWrites(r)) return s;
  }
  if (bytes > r.bufferSize / 2) {
    size_t written = 0;
    Status s = WriteBytes(r.file, data, bytes, written);
    if (s) return s;
    if (written < bytes) return kWriteError;
  } else {
    std::memcpy(r.buffer.get() + r.bufferLen, data, bytes);
    r.bufferLen += bytes;
    r.dirty = true;
  }
  r.position += bytes;
  r.byteSize = std::max(r.byteSize, r.position);
  if (!r.dirty) NoteWrittenUpTo(r, r.position);
  return kOk;
}

Status RecordTruncate(RecordFile& r, uint64_t records) {
  if (Status s = FlushWrites(r)) return s;
  r.bufferLen = r.bufferPos = 0;
  r.position = r.byteSize = records * r.recordSize;
  if (Status s = TruncateTo(r.file, r.position)) return s;
  return SeekTo(r.file, r.position);
}

Status RecordSeek(RecordFile& r, uint64_t index) {
  if (Status s = FlushWrites(r)) return s;
  r.bufferLen = r.bufferPos = 0;
  r.position = index * r.recordSize;
  return SeekTo(r.file, r.position);
}

bool RecordAtEnd(const RecordFile& r) { return r.position >= r.byteSize; }

uint64_t RecordCount(const RecordFile& r) { return r.byteSize / r.recordSize; }

Status RecordClose(RecordFile& r) {
  Status s = FlushWrites(r);
  Status c = CloseFile(r.file);
  r.buffer.reset();
  r.bufferSize = 0;
  return s ? s : c;
}

int32_t LoadInt32(const char* bytes) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | uint8_t(bytes[i]);
  return int32_t(u);
}

void StoreInt32(char* bytes, int32_t value) {
  uint32_t u = uint32_t(value);
  for (int i = 0; i < 4; ++i) bytes[i] = char((u >> (8 * i)) & 0xFF);
}

}  // namespace platform
