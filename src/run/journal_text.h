// The text of the run's journal (HDR-SIFT.JNL), in the line format of
// run/journal_format.h: a heading, the run's subject, one line for each of
// its files with what was there when it began, and an end line that counts
// them and holds the sum of everything above it; then "ready" once the
// copies are made, and "commit" once the run stands.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "run/journal.h"

// Cut: the journal ends before its end line, as a journal being written
// does. Broken: its lines do not make a journal of this program.
enum class JournalState { Broken, Cut, Prepared, Ready, Committed };

struct ParsedJournal {
  JournalState state = JournalState::Broken;
  bool subjectKnown = false;
  std::string subject;
  std::vector<JournalEntry> entries;  // every whole entry line, even when cut
};


// The journal as Journal::Begin writes it, before "ready".
std::string JournalText(std::string_view subject, const std::vector<JournalEntry>& entries);

// Only whole lines count: a line without its newline was being written.
ParsedJournal ParseJournal(const std::string& text);
