// What the program tells the user and asks of them, as events of the program
// and its run. The screen run shows each at its place of the 80 x 25 screen;
// the batch run writes plain text lines and takes its answers from the
// command line. The stages talk only to this interface, so that both runs
// are one program; rows, columns and colours belong to the screen's view.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"

// The answers to a question; Ctrl-C ends the program instead.
enum class Answer { Yes, No, Quit, CtrlC };

enum class Question {
  Tagging,      // "Automatically tag bulletins? [Y]es/[N]o [Q]uit "
  PrivateMail,  // "You have new P mail at this BBS; download here? [Y]es/[N]o "
};

// The counts that grow while a file is read.
enum class Count {
  OldList,  // "Header lines in old LST file ="
  Capture,  // "Header lines in capture file ="
};

// What the registration in EXECAUTO.TPK did.
enum class Registration { Made, Added, AlreadyThere };

class Reporter {
 public:
  virtual ~Reporter() = default;

  // ---- the start of the program ----
  virtual void DisplayRefused(bool fortyColumns) = 0;  // not a colour display: nothing is done
  virtual void ProgramFileChanged() = 0;               // the seal does not match: nothing is done
  // No configuration file: the built-in values are used.
  virtual void ConfigMissing(std::string_view configName) = 0;
  // The example configuration file was made, or one was there already.
  virtual void ExampleConfig(bool made) = 0;
  // CONFIG.TPK cannot be used: it is missing, or it lacks the call sign or
  // the home BBS.
  virtual void TerminalConfigUnusable(std::string_view name, bool incomplete) = 0;
  // The start put back the files of a run that had not finished.
  virtual void InterruptedRunRestored(std::string_view message) = 0;
  virtual void NoBbsDirectories(std::string_view listsDir) = 0;
  // The menu's choice is a list that a BBS-specific configuration file does
  // not allow; the menu stays.
  virtual void ListNotAllowed(std::string_view why) = 0;

  // ---- a run ----
  // A run of `--batch all` for this BBS begins: its lines name it.
  virtual void RunFor(std::string_view bbs) = 0;
  // A word of the program that is neither a result nor an error: nothing
  // to do, a capture left for later.
  virtual void Notice(std::string_view text) = 0;
  // The run's files are final, its results made or put back: what it
  // showed may now be written out.
  virtual void RunEnded() = 0;
  // The run under way was put back, or stopped before it began: nothing it
  // showed is written out when it ends.
  virtual void RunPutBack() = 0;
  // The run reads a BBS's own configuration file, found beside the general
  // one by itself: its first result line names the file.
  virtual void ConfigurationUsed(std::string_view hostPath) = 0;
  // The messages of a run (or of the registration) begin.
  virtual void RunStarts() = 0;
  virtual void CountStarts(Count count) = 0;
  virtual void CountSoFar(Count count, uint32_t value) = 0;
  // The first pass has counted its capture: its results come below.
  virtual void CaptureCounted() = 0;
  virtual Answer Ask(Question question) = 0;
  // The private-mail question is settled, asked or not.
  virtual void PrivateMailSettled() = 0;
  // The capture lacks the BBS's heading line; waits for a key.
  virtual void InvalidCapture() = 0;
  virtual void HeadersRemoved(uint32_t count, std::string_view list) = 0;
  virtual void HeadersAdded(uint32_t count, std::string_view list) = 0;
  virtual void CaptureRenamed(std::string_view backupName) = 0;
  virtual void TaggedForDownload(int count) = 0;
  // Header lines of the capture that its configuration could not read: they
  // were left out of the list. With --verbose, `lines` names them ("line 7:
  // " and the line's text, which came from outside the program).
  virtual void HeaderLinesUnread(uint32_t count, const std::vector<std::string>& lines) = 0;
  // --verbose: the message numbers behind a count ("added to VK2BBS.LST").
  virtual void MessageNumbers(std::string_view what, const std::vector<int32_t>& numbers) = 0;
  virtual void DryRunPutBack() = 0;
  virtual void Registered(Registration what) = 0;

  // ---- errors ----
  // The error line; `name` is the file (or text) it names.
  virtual void Error(std::string_view line, std::string_view name) = 0;
  // A file that the rollback of a failed run could not put back.
  virtual void NotPutBack(std::string_view line) = 0;

  // ---- waits and the end ----
  // " Press a key " and its wait.
  virtual void Pause() = 0;
  // The help viewer opened at a page, as the program does by itself; a
  // Ctrl-C in it ends the program.
  [[nodiscard]] virtual RunError Help(uint8_t page) = 0;
  // The program is about to end; the user's screen is back.
  virtual void Finish() = 0;
};

// A reporter that shows nothing and answers No: for the look at a tree that
// --check takes, where nothing of a run is shown, and for tests that
// listen only to some events.
class SilentReporter : public Reporter {
 public:
  void DisplayRefused(bool) override {}
  void ProgramFileChanged() override {}
  void ConfigMissing(std::string_view) override {}
  void ExampleConfig(bool) override {}
  void TerminalConfigUnusable(std::string_view, bool) override {}
  void InterruptedRunRestored(std::string_view) override {}
  void NoBbsDirectories(std::string_view) override {}
  void ListNotAllowed(std::string_view) override {}
  void RunFor(std::string_view) override {}
  void Notice(std::string_view) override {}
  void RunEnded() override {}
  void RunPutBack() override {}
  void ConfigurationUsed(std::string_view) override {}
  void RunStarts() override {}
  void CountStarts(Count) override {}
  void CountSoFar(Count, uint32_t) override {}
  void CaptureCounted() override {}
  Answer Ask(Question) override { return Answer::No; }
  void PrivateMailSettled() override {}
  void InvalidCapture() override {}
  void HeadersRemoved(uint32_t, std::string_view) override {}
  void HeadersAdded(uint32_t, std::string_view) override {}
  void CaptureRenamed(std::string_view) override {}
  void TaggedForDownload(int) override {}
  void HeaderLinesUnread(uint32_t, const std::vector<std::string>&) override {}
  void MessageNumbers(std::string_view, const std::vector<int32_t>&) override {}
  void DryRunPutBack() override {}
  void Registered(Registration) override {}
  void Error(std::string_view, std::string_view) override {}
  void NotPutBack(std::string_view) override {}
  void Pause() override {}
  RunError Help(uint8_t) override { return {}; }
  void Finish() override {}
};
