// DOS text files: a line ends at CR (a following LF is skipped) or at a bare
// LF, as files saved on Linux have them; Ctrl-Z or
// the physical end ends the file; a line longer than the caller's capacity
// is cut and the rest of it skipped. Lines written end with CR LF.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace platform {

struct TextFile {
  DosFile file;
  // Not cleared when made: a small file fills only the pages it reaches.
  std::unique_ptr<char[]> buffer;
  size_t capacity = 0;
  size_t pos = 0;
  size_t len = 0;
  bool physicalEnd = false;
  bool writing = false;
  Status failed = kOk;  // a read that failed under TextAtEnd, for the next TextReadLine
};

Status TextOpenRead(TextFile& t, const FileName& name);
Status TextCreate(TextFile& t, const FileName& name, const FileName* like = nullptr);
// True at the physical end or at a Ctrl-Z. A failing read shows as the end
// of the file here; the next TextReadLine reports its status.
bool TextAtEnd(TextFile& t);
Status TextReadLine(TextFile& t, std::string& line, size_t capacity);
Status TextWrite(TextFile& t, std::string_view text);
Status TextWriteLine(TextFile& t, std::string_view line);
Status TextClose(TextFile& t);

}  // namespace platform
