/*
 * Prints one list, or the tag file, as text with one line a record. ShowFile settles the
 * configuration, takes a reader's lock on the tree, finds which file is meant and opens it;
 * ShowRecords then streams it block by block to `out`. Errors and the journal note go to `notes`,
 * so that `out` carries nothing but the header and record lines. The lock comes before the journal
 * check and the file look-up, and is held until the last line is flushed.
 */
#include "driver/show.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/exit_status.h"
#include "base/reporter.h"
#include "base/text.h"
#include "console/result_log.h"
#include "driver/fatal_error.h"
#include "driver/tree.h"
#include "lists/header_record.h"
#include "lists/record_view.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/tree_lock.h"
#include "run/recovery.h"
#include "run/run_names.h"
#include "tpkfiles/tagging.h"

namespace {

// Records are read this many bytes at a time: whole list records and whole
// RXMSG.TPK entries alike, so that a list of any length takes the same
// small memory.
constexpr size_t kBlockBytes = 80 * 27 * 32;

std::string WithWhere(const std::string& line, const std::string& name) {
  const std::string where = WhereOnThisMachine(name);
  return line + (where.empty() ? "" : " " + where);
}

// The record lines of the open file, as they are read; a short record at
// the end is shown as damaged.
platform::Status ShowRecords(platform::DosFile& in, bool tags, ShowFormat format, std::FILE* out) {
  const std::vector<std::string>& columns = tags ? TagColumns() : ListColumns();
  const size_t size = tags ? kTagEntryBytes : kRecordBytes;
  if (std::string head = HeaderLine(columns, format); !head.empty()) std::fprintf(out, "%s\n", head.c_str());
  std::vector<char> block(kBlockBytes);
  size_t held = 0;
  for (;;) {
    size_t got = 0;
    // Reads in behind the bytes kept from the last round. Zero bytes read means the end of the
    // file, so there must be room left here: what is kept is always less than one record.
    if (platform::Status s = platform::ReadBytes(in, block.data() + held, block.size() - held, got)) return s;
    held += got;
    const bool end = got == 0;
    size_t at = 0;
    // With records of 10 bytes and 25 held, two are printed and 5 bytes wait for the next read. If
    // that read finds the end, the 5 are printed as a short record.
    for (; at + size <= held || (end && at < held); at += size) {
      std::string_view record(block.data() + at, std::min(size, held - at));
      const std::string text = RecordLine(columns, tags ? ShowTagEntry(record) : ShowListRecord(record), format);
      std::fprintf(out, "%s\n", text.c_str());
    }
    // Leaves before the move below: after a short last record `at` lies past `held`.
    if (end) return platform::kOk;
    held -= std::min(at, held);
    std::memmove(block.data(), block.data() + at, held);
  }
}

}  // namespace

int ShowFile(const CommandLine& line, std::FILE* out, std::FILE* notes) {
  RunContext context;
  SilentReporter quiet;
  if (RunError e = ChooseConfigFile(line, true, context.configFile)) {
    std::fprintf(notes, "hdr-sift: %s\n", Printable(e.note).c_str());
    return kUsageError;
  }
  if (RunError e = LoadProgramConfig(context.configFile, context.config, quiet)) {
    std::fprintf(notes, "%s\n", ErrorText(e.status, e.name + e.note).c_str());
    return kShowFailed;
  }
  const ProgramConfigRecord& config = context.config;
  context.tree = FindTreeDirectories(config);

  const bool tags = line.mode == CommandLine::Mode::ShowTags;
  RunFileNames files;
  KeptBackupNames backups;
  const std::string bbs = UpperCase(line.showBbs).substr(0, 10);
  // For the tags the private list's name stands in for the BBS, and only `files.tagFile` is used
  // of the result.
  BuildRunFiles(config, tags ? config.privateListName : bbs, CaptureFileOf(config, bbs), files, backups);

  std::string busy;
  std::vector<std::string> dirs;
  for (const std::string* d : {&context.tree.main, &context.tree.lists})
    if (!d->empty()) dirs.push_back(*d);
  if (platform::LockDirectoriesToRead(dirs, busy) == platform::kAccessDenied) {
    std::fprintf(notes, "hdr-sift: a run is changing the tree (%s): try again when it has ended\n", busy.c_str());
    return kBatchBusy;
  }
  // Checked under the lock, so that the journal of a run still at work is not taken for an
  // interrupted one.
  if (const std::string journal = WaitingJournal(config); !journal.empty())
    std::fprintf(notes,
                 "hdr-sift: an interrupted run's journal waits (%s): these are the files as they are now; the next "
                 "start puts them back\n",
                 journal.c_str());

  // The file in the spelling a run would take; a name its directory holds
  // in two spellings is the error a run would stop at, not a guess.
  std::vector<RunFileSpec> specs = {{tags ? files.tagFile : files.list, RunFileRole::File, -1, {}}};
  if (RunError e = ResolveRunFiles(config, specs, context.tree)) {
    std::fprintf(notes, "%s\n", WithWhere(ErrorText(e.status, e.name + e.note), e.name).c_str());
    return kShowFailed;
  }
  const RunFile& file = specs.front().file;
  platform::DosFile in;
  platform::Status s = platform::OpenFile(in, file.Name(), platform::Access::Read);
  if (!s) {
    s = ShowRecords(in, tags, line.showFormat, out);
    (void)platform::CloseFile(in);
  }
  // Flushed before an error is noted, so that records already read come out ahead of it.
  std::fflush(out);
  if (s) {
    std::fprintf(notes, "%s\n", WithWhere(ErrorText(s, file.dos), file.dos).c_str());
    return kShowFailed;
  }
  platform::ReleaseDirectoryLocks();
  return 0;
}
