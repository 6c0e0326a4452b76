/*
 * Writes the journal's text and reads it back into a state and a list of entries. JournalText and
 * ParseJournal must agree byte for byte, since the end line's sum is taken over the text above it.
 * ParseJournal checks form only; whether the names belong to this tree is left to its caller, and
 * the host paths of its entries stay empty.
 */
#include "run/journal_text.h"

#include <cstdio>

#include "platform/seal_sum.h"
#include "run/journal_format.h"

namespace {

using platform::FileIdentity;

constexpr const char* kJournalHeading = "HDR-SIFT journal 2";

// Sixteen digits with leading zeros and the closing NUL fill the 17 bytes. A sum of 1 reads
// 0000000000000001, so sums can be compared as text.
std::string Hash(const std::string& text) {
  platform::SealSum sum;
  platform::AddToSeal(sum, text.data(), text.size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)sum.value);
  return hex;
}

std::string EntryLine(const JournalEntry& e) {
  const FileIdentity& b = e.before;
  return "file\t" + std::string(1, char(e.role)) + "\t" + std::string(1, char(e.dir)) + "\t" +
         (b.exists ? "1" : "0") + "\t" + std::to_string(b.size) + "\t" + std::to_string(b.mtimeSeconds) + "\t" +
         std::to_string(b.mtimeNanoseconds) + "\t" + EscapeName(e.name) + "\t" +
         (e.copyName.empty() ? "-" : EscapeName(e.copyName)) + "\n";
}

// Reads the nine fields EntryLine writes. The role and directory letters are checked before they
// are cast, so no other value gets into the enums. On false, `e` may be partly filled and must be
// dropped.
bool ParseEntry(const std::string& line, JournalEntry& e) {
  std::vector<std::string> f = SplitFields(line);
  if (f.size() != 9 || f[0] != "file" || f[1].size() != 1 || f[2].size() != 1) return false;
  char role = f[1][0], dir = f[2][0];
  if (role != 'f' && role != 'b' && role != 't') return false;
  if (dir != 'm' && dir != 'l' && dir != 'c' && dir != 'w') return false;
  e.role = RunFileRole(role);
  e.dir = RunDir(dir);
  uint64_t size = 0, seconds = 0, nanoseconds = 0;
  if ((f[3] != "0" && f[3] != "1") || !ParseNumber(f[4], size) || !ParseNumber(f[5], seconds) || !ParseNumber(f[6], nanoseconds))
    return false;
  e.before.exists = f[3] == "1";
  // The line has no field for this: Journal::Begin refuses a file that is not regular, so one that
  // existed was regular.
  e.before.regular = e.before.exists;
  e.before.size = size;
  e.before.mtimeSeconds = int64_t(seconds);
  e.before.mtimeNanoseconds = int64_t(nanoseconds);
  if (!UnescapeName(f[7], e.name)) return false;
  if (f[8] == "-") e.copyName.clear();
  else if (!UnescapeName(f[8], e.copyName)) return false;
  return true;
}

}  // namespace

std::string JournalText(std::string_view subject, const std::vector<JournalEntry>& entries) {
  std::string text = std::string(kJournalHeading) + "\n" + "run\t" + EscapeName(subject) + "\n";
  for (const JournalEntry& e : entries) text += EntryLine(e);
  return text + "end\t" + std::to_string(entries.size()) + "\t" + Hash(text) + "\n";
}

ParsedJournal ParseJournal(const std::string& text) {
  ParsedJournal p;
  WholeLines lines(text);
  std::string line;
  // An empty file counts as cut too, as the empty text starts every heading.
  if (!lines.Next(line)) {
    // Nothing whole yet; what there is must be the start of a journal.
    p.state = std::string_view(kJournalHeading).substr(0, text.size()) == text ? JournalState::Cut
                                                                                : JournalState::Broken;
    return p;
  }
  // From here a plain return leaves the state at its first value, Broken.
  if (line != kJournalHeading) return p;
  if (!lines.Next(line)) {
    p.state = JournalState::Cut;
    return p;
  }
  std::vector<std::string> run = SplitFields(line);
  if (run.size() != 2 || run[0] != "run" || !UnescapeName(run[1], p.subject)) return p;
  p.subjectKnown = true;
  for (;;) {
    // Kept before the line is read, so that the sum below covers what JournalText summed:
    // everything up to and including the line feed before "end".
    size_t lineStart = lines.Offset();
    if (!lines.Next(line)) {
      p.state = JournalState::Cut;
      return p;
    }
    if (line.rfind("end\t", 0) == 0) {
      std::vector<std::string> f = SplitFields(line);
      if (f.size() != 3 || f[1] != std::to_string(p.entries.size()) || f[2] != Hash(text.substr(0, lineStart)))
        return p;
      break;
    }
    JournalEntry e;
    if (!ParseEntry(line, e)) return p;
    p.entries.push_back(std::move(e));
  }
  p.state = JournalState::Prepared;
  // The marks count only in order and once each: "commit" without "ready", or a second "ready",
  // breaks the journal. An unfinished "commit" is no whole line, so the state stays Ready and the
  // run is put back.
  while (lines.Next(line)) {
    if (line == "ready" && p.state == JournalState::Prepared) p.state = JournalState::Ready;
    else if (line == "commit" && p.state == JournalState::Ready) p.state = JournalState::Committed;
    else {
      p.state = JournalState::Broken;
      return p;
    }
  }
  return p;
}
