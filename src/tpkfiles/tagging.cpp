#include "tpkfiles/tagging.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/reporter.h"
#include "config/list_names.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"

namespace {

constexpr size_t kListNameOffset = 1 + kTagNameBytes;
constexpr size_t kTemplateBytes = 1 + 2 * kTagNameBytes;

void PutName(TagEntry& e, size_t offset, const std::string& name) {
  for (size_t i = 0; i < kTagNameBytes; ++i) e[offset + i] = i < name.size() ? name[i] : ' ';
}

// The start of every new entry of the pass: its download BBS and its list.
TagEntry TemplateOf(const ProgramConfigRecord& config, const RunPass& pass) {
  TagEntry t{};
  PutName(t, 1, pass.downloadBbs);
  PutName(t, kListNameOffset, TagListName(config, pass.selectedBbs));
  return t;
}

bool OfTemplateList(const TagEntry& e, const TagEntry& templateEntry) {
  return std::memcmp(e.data() + kListNameOffset, templateEntry.data() + kListNameOffset, kTagNameBytes) == 0;
}

RunError Append(const RunPass& pass, platform::RecordFile& file, const TagEntry& e, int& count) {
  if (platform::Status s = platform::RecordWrite(file, e.data())) return FileError(s, pass.files.tagFile.dos);
  ++count;
  return {};
}

// Entries of the current list by message number, in file order: in the
// private-mail list they keep their flag and download BBS when rebuilt. Only
// this list's entries are looked at, so no entry of another list is written
// a second time.
using EntriesByNumber = std::unordered_map<int32_t, std::vector<TagEntry>>;

// `keepOwn`: the current list's old entries are looked up again (the
// private-mail list), so they are kept by number.
RunError CarryOver(const RunPass& pass, const TagEntry& templateEntry, platform::RecordFile& out, int& count,
                   EntriesByNumber& ownEntries, bool keepOwn, std::unordered_set<int32_t>& ownNumbers) {
  platform::RecordFile old;
  if (RunError e = Unchecked(platform::RecordOpen(old, pass.backups.tagFile.Name(), kTagEntryBytes), "RXMSG.TP_ open"))
    return e;
  TagEntry e;
  while (!platform::RecordAtEnd(old)) {
    if (platform::Status s = platform::RecordRead(old, e.data())) return FileError(s, pass.backups.tagFile.dos);
    if (OfTemplateList(e, templateEntry)) {
      ownNumbers.insert(TagEntryNumber(e));
      if (keepOwn) ownEntries[TagEntryNumber(e)].push_back(e);
      continue;
    }
    if (e[0] == 1) continue;
    if (RunError error = Append(pass, out, e, count)) return error;
  }
  return Unchecked(platform::RecordClose(old), "RXMSG.TP_ close");
}

// The list's marked records as the write of the new list noted them: the
// same records, numbers and places that reading the list back from
// downloadScanStart would give, and the lastLiveNumber such a read would leave.
RunError EnterMarkedRecords(RunPass& pass, const TagEntry& templateEntry, platform::RecordFile& out, int& count,
                            const EntriesByNumber& ownEntries, bool reuseOld,
                            const std::unordered_set<int32_t>& ownNumbers) {
  const WrittenListState& written = pass.records.written;
  const uint32_t start = pass.downloadScanStart <= 0 ? 1u : uint32_t(pass.downloadScanStart);
  for (const WrittenMark& mark : written.marks) {
    if (mark.position < start) continue;
    if (ownNumbers.count(mark.number) == 0) pass.CountTagged(mark.number);
    bool appended = false;
    if (reuseOld) {
      auto it = ownEntries.find(mark.number);
      if (it != ownEntries.end())
        for (TagEntry e : it->second) {
          SetTagEntryNumbers(e, mark.number, int32_t(mark.position));
          if (RunError error = Append(pass, out, e, count)) return error;
          appended = true;
        }
    }
    if (!appended) {
      TagEntry e{};
      std::memcpy(e.data(), templateEntry.data(), kTemplateBytes);
      SetTagEntryNumbers(e, mark.number, int32_t(mark.position));
      if (RunError error = Append(pass, out, e, count)) return error;
    }
  }
  if (written.lastLivePosition >= start) pass.lastLiveNumber = written.lastLiveNumber;
  return {};
}

}  // namespace

int32_t TagEntryNumber(const TagEntry& e) { return platform::LoadInt32(e.data() + 19); }

void SetTagEntryNumbers(TagEntry& e, int32_t message, int32_t record) {
  platform::StoreInt32(e.data() + 19, message);
  platform::StoreInt32(e.data() + 23, record);
}

RunError UpdateTagFile(const RunContext& context, RunPass& pass, Reporter& report) {
  RunError moved = ReplaceFile(pass.files.tagFile, pass.backups.tagFile);
  if (moved && !Absent(moved)) return moved;
  bool oldPresent = !moved;
  platform::RecordFile out;
  if (RunError e = CreateFile(out, uint8_t(kTagEntryBytes), pass.files.tagFile, &pass.backups.tagFile)) return e;
  int count = 0;
  EntriesByNumber ownEntries;
  std::unordered_set<int32_t> ownNumbers;  // the messages of this list that had entries
  const bool reuseOld = PrivateMailMode(context.config, pass) && oldPresent;
  const TagEntry templateEntry = TemplateOf(context.config, pass);
  if (oldPresent)
    if (RunError e = CarryOver(pass, templateEntry, out, count, ownEntries, reuseOld, ownNumbers)) return e;
  pass.tagEntriesAdded = 0;
  if (RunError e = EnterMarkedRecords(pass, templateEntry, out, count, ownEntries, reuseOld, ownNumbers)) return e;
  // Entries are written through a buffer: a failure to flush them is a
  // failed write of the tag file.
  if (platform::Status s = platform::RecordClose(out)) return FileError(s, pass.files.tagFile.dos);
  if (count == 0) {
    if (RunError e = DeleteFile(pass.files.tagFile)) return e;
  } else if (!pass.newPrivateMail) {
    report.TaggedForDownload(count);
  }
  // The kept backup is to hold the file as it was before the run, not the
  // first pass's version.
  // Without a previous RXMSG.TPK there is no copy, and the end of the run
  // removes RXMSG.TP_.
  if (pass.privateMailPass) {
    RunError copied = CopyFile(pass.tagFileCopy, pass.backups.tagFile);
    if (copied && !Absent(copied)) return copied;
  }
  return {};
}
