#include "run/run_start.h"

#include <vector>

#include "config/program_config.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "run/recovery.h"
#include "run/run_setup.h"
#include "tpkfiles/tagging.h"

namespace {

// A .NUM file holds three 32-bit values, and the run reads all three.
constexpr uint64_t kNumFileBytes = 12;
// What each header line of a capture may add: a list record and an entry of
// RXMSG.TPK.
constexpr uint64_t kBytesPerHeaderLine = 80 + kTagEntryBytes;

const RunFileSpec* SpecNamed(const std::vector<RunFileSpec>& specs, const std::string& dos) {
  for (const RunFileSpec& s : specs)
    if (s.file.dos == dos) return &s;
  return nullptr;
}

// Why the journal would not begin over its files, said of the file it names.
std::string WhyNotTaken(const std::vector<RunFileSpec>& specs, const RunError& e) {
  const RunFileSpec* spec = SpecNamed(specs, e.name);
  if (e.status == platform::kOk) return "move that file elsewhere or remove it";
  platform::FileIdentity id;
  if (spec && !spec->file.host.empty() && platform::HostIdentity(spec->file.host, id) == platform::kOk && id.exists) {
    const std::string path = platform::HostAbsolute(spec->file.host);
    if (!id.regular)
      return "it is not a plain file (a symbolic link, a directory, a FIFO or a device), and a run takes only "
             "plain files: put the file itself at " + path;
    if (!id.writable) return "it is read-only: make it writable (chmod u+w " + path + ")";
  }
  return "a run cannot take that file";
}

// A file the run reads values from before it writes it anew: there, and
// shorter than the values it reads, or not made of whole entries. `readAs`
// is the kept copy the run reads it as, which is also where a whole one may
// be.
StartProblem CutShort(const RunFile& file, const RunFile& readAs, uint64_t least, uint64_t entry) {
  platform::FileIdentity id;
  if (file.host.empty() || platform::HostIdentity(file.host, id) || !id.exists || !id.regular) return {};
  if (id.size >= least && (entry == 0 || id.size % entry == 0)) return {};
  StartProblem p;
  p.error = FileError(platform::kReadError, readAs.dos);
  const std::string path = platform::HostAbsolute(file.host);
  // A .NUM file is made anew from its list; RXMSG.TPK holds every list's
  // tags, so only its broken last entry may go.
  const std::string otherwise =
      entry ? "cut it to its whole entries (truncate -s " + std::to_string(id.size - id.size % entry) + " " + path + ")"
            : "remove it for the run to make it anew";
  p.reason = file.dos + " is cut short (" + std::to_string(id.size) + " bytes, " +
             (entry ? "not whole entries of " + std::to_string(entry) : "less than " + std::to_string(least)) +
             "): copy " + readAs.dos + " over it if that copy is whole, or " + otherwise;
  return p;
}

// The run writes the collected private mail in the current directory.
StartProblem WorkDirectoryWritable() {
  const platform::NameLook look = platform::LookAt(platform::FileName("."));
  if (look.status == platform::kOk && look.writable) return {};
  StartProblem p;
  p.error = FileError(look.status ? look.status : look.notWritable, kPrivateMailFile);
  p.reason = "the current directory " + platform::HostAbsolute(".") +
             " cannot be written by this user, and the run writes " + kPrivateMailFile +
             " there: start it in a directory this user can write";
  return p;
}

// The new list, .NUM files and RXMSG.TPK are written beside the old ones,
// which stay until the run is complete; the capture may add a record and an
// entry for each of its header lines. Rollback copies are links and take no
// room (where they are byte copies, more is needed).
StartProblem RoomForNewFiles(const ProgramConfigRecord& config, const std::vector<RunFileSpec>& specs,
                             uint32_t headerLines) {
  uint64_t need = uint64_t(headerLines) * kBytesPerHeaderLine;
  for (const RunFileSpec& s : specs) {
    if (s.role != RunFileRole::Temporary || s.like < 0) continue;
    const RunFileSpec& made = specs[size_t(s.like)];
    if (made.role != RunFileRole::File || made.file.dir != RunDir::Lists) continue;
    platform::FileIdentity id;
    if (!made.file.host.empty() && platform::HostIdentity(made.file.host, id) == platform::kOk && id.exists)
      need += id.size;
  }
  uint32_t sectors = 0;
  if (platform::FreeSectors(config.listsDir, sectors) != platform::kOk) return {};
  const uint64_t free = uint64_t(sectors) * 512;
  if (free >= need + uint64_t(kFreeSpaceMinimum) * 512) return {};
  StartProblem p;
  p.error = FileError(platform::kWriteError, specs.front().file.dos);  // the new list comes first
  p.reason = "the run's new files need about " + std::to_string(need / 1024 + 1) + " KiB and " +
             std::to_string(uint64_t(kFreeSpaceMinimum) * 512 / 1024) + " KiB to spare, and " + config.listsDir +
             " has " + std::to_string(free / 1024) + " KiB free: make room there";
  return p;
}

}  // namespace

StartProblem CheckRunCouldStart(const RunContext& context, const std::string& bbs, uint32_t headerLines,
                                const std::vector<std::string>& freed) {
  const ProgramConfigRecord& config = context.config;
  std::vector<RunFileSpec> specs;
  RunPlan plan;
  StartProblem p;
  // One resolution gives both the plan's files and the specs the journal
  // would begin over.
  if (RunError resolved = ResolveRunPlan(context, bbs, plan, specs)) {
    p.error = resolved;
    p.reason = "DOS, and TPK, see one file where this directory holds two: keep one of them";
    return p;
  }
  if (RunError e = CheckJournalCouldBegin(specs, freed)) {
    p.error = e;
    p.reason = WhyNotTaken(specs, e);
    return p;
  }
  if (StartProblem work = WorkDirectoryWritable()) return work;
  for (const RunPass* pass : {&plan.first, &plan.second}) {
    if (StartProblem cut = CutShort(pass->files.num, pass->backups.num, kNumFileBytes, 0)) return cut;
    if (StartProblem cut = CutShort(pass->files.tagFile, pass->backups.tagFile, 0, kTagEntryBytes)) return cut;
  }
  return RoomForNewFiles(config, specs, headerLines);
}

StartProblem CheckWaitingJournal(const RunContext& context, std::vector<std::string>& freed) {
  StartProblem p;
  p.error = VerifyInterruptedRun(
      context.config, context.tree,
      [&](std::string_view subject) { return RunFileSpecsFor(context.config, subject); }, freed);
  if (!p.error) return p;
  if (p.error.note.empty()) {
    p.error.note = " (undoing an interrupted run)";
    p.reason = "the next start cannot put that file back: make it what the run found (see the journal), and "
               "start again";
  } else {
    p.reason = "the next start changes nothing and stops: read the journal and put its files back by hand, as the "
               "README tells, then remove it";
  }
  return p;
}
