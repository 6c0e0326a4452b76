// Every file service of the platform passes FileStep() before it acts: the
// one place where
//   - a test makes the N-th step of a run fail with a chosen DOS status, or
//     kills the process there, or raises a signal there
//     (HDRSIFT_FAIL_STEP=N:STATUS, N:kill, N:term, N:int, N:hup), or counts
//     the steps (HDRSIFT_FAIL_STEP=count prints the number at the end);
//   - a signal that arrived meanwhile takes effect, after the step before
//     this one has finished and before this one starts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dos_status.h"

namespace platform {

// 0: go on with the step. Otherwise the step must fail with this status
// without acting.
Status FileStep();

// Checks the HDRSIFT_FAIL_STEP setting; false with a reason when malformed.
bool ParseFailStepSetting(const std::string& text, std::string& error);

// In count mode, the line "hdr-sift: N file steps" on standard error.
void ReportFileSteps();

// With HDRSIFT_FLUSH_LOG set to a file (for tests), every directory flush
// is added to that file as a line "STEP dir PATH", STEP being the file step the
// flush was made in: a test of power cuts learns from it which changes had
// reached the disc when a run was stopped at a given step.
void NoteDirectoryFlush(const std::string& directory);
// Adds "STEP wait" to the same file for each time the program waits for the
// disc to finish flushes (one fsync, or a batch of them asked for together).
void NoteFlushWait();

}  // namespace platform
