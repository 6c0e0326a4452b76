/*
 * Prints a list or the tag file as text. The configuration gives the file names, a reader's lock
 * is taken on the tree's directories, and the whole file is then read into memory and cut into
 * records of a fixed size. Both kinds take the same path and differ only in file, columns, record
 * size and decoder. Records go to `out` and messages to `notes`, so the two never mix.
 */
#include "driver/show.h"

#include "base/reporter.h"
#include "base/text.h"
#include "console/result_log.h"
#include "driver/fatal_error.h"
#include "driver/program.h"
#include "lists/record_view.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/tree_lock.h"
#include "run/rollback.h"
#include "tpkfiles/tagging.h"

namespace {

constexpr int kShowFailed = 1;

}  // namespace

int ShowFile(const CommandLine& line, std::string& out, std::string& notes) {
  RunContext context;
  SilentReporter quiet;
  if (RunError e = ChooseConfigFile(line, true, context.configFile)) {
    notes += "hdr-sift: " + e.note + "\n";
    return kUsageError;
  }
  if (RunError e = LoadProgramConfig(context.configFile, context.config, quiet)) {
    notes += ErrorLine(e.status, e.name + e.note) + "\n";
    return kShowFailed;
  }
  const ProgramConfigRecord& config = context.config;
  context.tree = FindTreeDirectories(config);

  const bool tags = line.mode == CommandLine::Mode::ShowTags;
  RunFileNames files;
  KeptBackupNames backups;
  const std::string bbs = UpperCase(line.showBbs).substr(0, 10);
  // For the tags only files.tagFile is used from this, so the private list merely fills the place
  // of a list name.
  BuildRunFiles(config, tags ? config.privateListName : bbs, CaptureFileOf(config, bbs), files, backups);
  const RunFile& file = tags ? files.tagFile : files.list;

  std::string busy;
  std::vector<std::string> dirs;
  for (const std::string* d : {&context.tree.main, &context.tree.lists})
    if (!d->empty()) dirs.push_back(*d);
  if (platform::LockDirectoriesToRead(dirs, busy) == platform::kAccessDenied) {
    notes += "hdr-sift: a run is changing the tree (" + busy + "): try again when it has ended\n";
    return kBatchBusy;
  }
  // Looked for only after the busy test, since a run still going on has a journal too. The note
  // does not stop the display.
  if (const std::string journal = WaitingJournal(config); !journal.empty())
    notes += "hdr-sift: an interrupted run's journal waits (" + journal +
             "): these are the files as they are now; the next start puts them back\n";

  platform::HostName host = file.Name().Resolve();
  std::string bytes;
  platform::Status s = host.status ? host.status : platform::HostReadAll(host.path, bytes);
  if (s) {
    std::string where = WhereOnThisMachine(file.dos);
    notes += ErrorLine(s, file.dos) + (where.empty() ? "" : " " + where) + "\n";
    return kShowFailed;
  }
  const std::vector<std::string>& columns = tags ? TagColumns() : ListColumns();
  const size_t size = tags ? kTagEntryBytes : kRecordBytes;
  if (std::string head = HeaderLine(columns, line.showFormat); !head.empty()) out += head + "\n";
  // The last slice is shorter when the file is no multiple of `size`: with records of 100 bytes, a
  // file of 250 would give 100, 100 and 50. An empty file gives at most the heading.
  for (size_t at = 0; at < bytes.size(); at += size) {
    std::string_view record = std::string_view(bytes).substr(at, size);
    out += RecordLine(columns, tags ? ShowTagEntry(record) : ShowListRecord(record), line.showFormat) + "\n";
  }
  platform::ReleaseDirectoryLocks();
  return 0;
}
