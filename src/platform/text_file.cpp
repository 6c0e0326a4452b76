#include "platform/text_file.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Small enough for the heap to keep and hand to the next file, as with
// record files; a capture of megabytes still takes few reads.
constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

void MakeBuffer(TextFile& t) {
  t.buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  t.capacity = kBufferSize;
}

// Makes at least one byte available unless the file has ended.
Status Fill(TextFile& t) {
  if (t.pos < t.len || t.physicalEnd) return kOk;
  size_t got = 0;
  Status s = ReadBytes(t.file, t.buffer.get(), t.capacity, got);
  t.pos = 0;
  t.len = got;
  if (s) return s;
  if (got == 0) t.physicalEnd = true;
  return kOk;
}

Status Flush(TextFile& t) {
  if (!t.writing || t.len == 0) return kOk;
  size_t written = 0;
  Status s = WriteBytes(t.file, t.buffer.get(), t.len, written);
  t.len = 0;
  if (s) return s;
  return written == 0 ? kWriteError : kOk;
}

}  // namespace

Status TextOpenRead(TextFile& t, const FileName& name) {
  t = TextFile{};
  Status s = OpenFile(t.file, name, Access::Read);
  if (s == kOk) MakeBuffer(t);
  return s;
}

Status TextCreate(TextFile& t, const FileName& name, const FileName* like) {
  t = TextFile{};
  Status s = CreateFile(t.file, name, like);
  if (s == kOk) {
    MakeBuffer(t);
    t.writing = true;
  }
  return s;
}

bool TextAtEnd(TextFile& t) {
  if (t.failed) return false;
  if (Status s = Fill(t)) {
    t.failed = s;  // the next read reports it
    return false;
  }
  if (t.pos >= t.len) return true;
  return t.buffer[t.pos] == kCtrlZ;
}

// The line's characters are taken a run at a time: up to the next CR, LF or
// Ctrl-Z within the buffer, and only as many as the capacity still takes.
Status TextReadLine(TextFile& t, std::string& line, size_t capacity) {
  line.clear();
  if (Status s = t.failed) {
    t.failed = kOk;
    return s;
  }
  for (;;) {
    if (Status s = Fill(t)) return s;
    if (t.pos >= t.len) return kOk;  // physical end
    const char* begin = t.buffer.get() + t.pos;
    const char* end = t.buffer.get() + t.len;
    const char* stop = end;
    for (char mark : {'\r', '\n', kCtrlZ})
      if (const void* at = std::memchr(begin, mark, size_t(stop - begin))) stop = static_cast<const char*>(at);
    size_t room = capacity > line.size() ? capacity - line.size() : 0;
    line.append(begin, std::min(size_t(stop - begin), room));
    t.pos += size_t(stop - begin);
    if (stop == end) continue;  // the line goes on in the next block
    char c = *stop;
    if (c == kCtrlZ) return kOk;  // stays in place: the file ends here
    ++t.pos;
    if (c == '\r') {
      if (Status s = Fill(t)) return s;
      if (t.pos < t.len && t.buffer[t.pos] == '\n') ++t.pos;
    }
    return kOk;  // CR, CR LF, or a bare LF as files saved on Linux end lines
  }
}

Status TextWrite(TextFile& t, std::string_view text) {
  for (char c : text) {
    if (t.len == t.capacity) {
      if (Status s = Flush(t)) return s;
    }
    t.buffer[t.len++] = c;
  }
  return kOk;
}

Status TextWriteLine(TextFile& t, std::string_view line) {
  if (Status s = TextWrite(t, line)) return s;
  return TextWrite(t, "\r\n");
}

Status TextClose(TextFile& t) {
  Status s = Flush(t);
  Status c = CloseFile(t.file);
  t.buffer.reset();
  t.capacity = 0;
  t.writing = false;
  return s ? s : c;
}

}  // namespace platform
