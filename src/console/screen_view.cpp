// The screen run's view: every message at its place of the 80 x 25 screen.
// The result lines are kept as text too, so that they can stay in the
// terminal's scrollback once the user's screen is back.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/reporter.h"
#include "base/text.h"
#include "console/colours.h"
#include "console/help.h"
#include "console/keys.h"
#include "console/messages.h"
#include "console/result_log.h"
#include "console/screen.h"
#include "console/screen_view.h"
#include "platform/ascii.h"
#include "platform/display.h"
#include "platform/host_files.h"
#include "platform/user_places.h"

namespace {

// The rows of the counts and of the lines around them.
constexpr uint8_t kOldListCountRow = 7;
constexpr uint8_t kCaptureCountRow = 9;
constexpr uint8_t kFirstResultRow = 9;
constexpr uint8_t kUnreadRow = kCaptureCountRow + 1;

uint8_t CountRow(Count count) { return count == Count::OldList ? kOldListCountRow : kCaptureCountRow; }

class Screen final : public Reporter {
 public:
  explicit Screen(uint8_t& helpPage) : helpPage_(helpPage) {}

  void DisplayRefused(bool fortyColumns) override {
    Notice(fortyColumns ? 0 : 14, 5, " " + std::string(messages::kNeedsColourDisplay) + " ", colours::kError);
  }

  void ProgramFileChanged() override {
    Notice(12, 5, " " + std::string(messages::kProgramFileChanged) + " ", colours::kError);
  }

  void ConfigMissing(std::string_view configName) override {
    Notice(25, 3, messages::ConfigMissing(configName));
    ::Beep();
    Notice(21, 5, messages::kDefaultsUsed);
    notes_.push_back("hdr-sift: no " + std::string(configName) + " here or in " + platform::UserConfigDirectory() +
                     ": the built-in values were used, and " + DriveWord('C'));
  }

  void ExampleConfig(bool made) override {
    Notice(19, 7, made ? messages::kExampleConfigMade : messages::kExampleConfigThere);
    if (made)
      notes_.push_back("hdr-sift: wrote the example configuration " + platform::HostAbsolute("HDR_SIFT.CFG") +
                       ": edit it and rename it to HDR-SIFT.CFG");
  }

  void TerminalConfigUnusable(std::string_view name, bool incomplete) override {
    Notice(28, 10, messages::kProblemWith);
    Notice(41, 10, name);
    if (incomplete) Notice(25, 11, messages::kNoHomeBbsOrCall);
    Notice(25, 12, messages::kCheckInstallation);
  }

  // Centred from row 10, broken where it would not fit; then a key, and the
  // menu comes on a clear screen.
  void InterruptedRunRestored(std::string_view message) override {
    uint8_t row = 10;
    for (const std::string& line : WrapWords(message, 78)) Notice(uint8_t(40 - line.size() / 2), row++, line);
    Pause();
    Clear(0, 24);
  }

  void NoBbsDirectories(std::string_view listsDir) override {
    Notice(18, 10, messages::kNoSubDirectories);
    Notice(51, 10, listsDir);
    Notice(25, 12, messages::kCheckInstallation);
  }

  // Row 8 lies between the menu's key line and its box.
  void ListNotAllowed(std::string_view why) override {
    ClearWindow(colours::kScreen, 0, 8, 79, 8);
    Notice(uint8_t(40 - std::min<size_t>(why.size(), 78) / 2), 8, why.substr(0, 78));
    ::Beep();
  }

  // The screen run is of one list, and says its words where they belong.
  void RunFor(std::string_view) override {}
  void Notice(std::string_view text) override { Result({{0, std::string(text)}}); }
  void RunEnded() override {}
  void RunPutBack() override {}
  // The screen run is given its configuration file by name, never by itself.
  void ConfigurationUsed(std::string_view) override {}

  void RunStarts() override {
    ShowCounts();
    Clear(6, 24);
    resultRow_ = kFirstResultRow;
  }

  void CountStarts(Count count) override {
    ShowCounts();
    pen_ = colours::kScreen;
    WriteAt(22, CountRow(count), messages::CountLabel(count), pen_);
    log_.Label(CountRow(count), messages::CountLabel(count));
  }

  // A count grows once a record: the screen shows a new figure every 256th
  // time, and the last one before anything else is shown or asked.
  void CountSoFar(Count count, uint32_t value) override {
    const uint8_t row = CountRow(count);
    pending_[row] = value;
    pendingRows_ |= 1u << row;
    if ((value & 0xFF) == 0) ShowCount(row);
  }

  void CaptureCounted() override { resultRow_ = uint8_t(resultRow_ + 2); }

  void PrivateMailSettled() override {
    ShowCounts();
    Clear(13, 13);
  }

  void InvalidCapture() override {
    ShowCounts();
    ::Beep();
    Notice(24, 9, messages::kInvalidCapture);
    if (ReadKey() == keys::kExtended) ReadKey();
  }

  void HeadersRemoved(uint32_t count, std::string_view list) override {
    Result({{17, messages::HeadersRemoved(count, list, false) + "  "}});
  }

  void HeadersAdded(uint32_t count, std::string_view list) override {
    Result({{17, messages::HeadersAdded(count, list, false) + "  "}});
  }

  void CaptureRenamed(std::string_view backupName) override {
    Result({{24, std::string(messages::CaptureRenamedTo(false))}, {48, std::string(backupName)}}, colours::kNotice);
  }

  void TaggedForDownload(int count) override {
    Result({{17, messages::TaggedForDownload(count, false) + " "}});
  }

  // Under the capture's count, in the row between it and the first result
  // line, which a run leaves empty: no result line moves for it, and a
  // capture that reads whole shows what it always has.
  void HeaderLinesUnread(uint32_t count, const std::vector<std::string>&) override {
    const std::string line = messages::HeaderLinesUnread(count);
    WriteAt(22, kUnreadRow, line, colours::kScreen);
    pen_ = colours::kScreen;
    log_.Line(line);
  }

  void MessageNumbers(std::string_view, const std::vector<int32_t>&) override {}  // the batch run's alone

  void DryRunPutBack() override {
    resultRow_ = 24;
    Result({{0, std::string(messages::kDryRunPutBack)}});
  }

  void Registered(Registration what) override {
    Notice(what == Registration::Made ? 27 : 22, 9, messages::Registered(what));
  }

  // Asks until one of the answers is given; every other byte, each byte of
  // an extended key too, asks again.
  Answer Ask(Question question) override {
    const bool tagging = question == Question::Tagging;
    const std::string_view answers = tagging ? "NQY" : "NY";
    ShowCounts();
    for (;;) {
      pen_ = colours::kScreen;
      if (tagging) WriteAt(17, 11, messages::QuestionText(question), pen_);
      else WriteAt(11, 13, messages::QuestionText(question), pen_);
      uint8_t key = uint8_t(platform::AsciiUpper(char(ReadKey())));
      if (key == keys::kCtrlC) return Answer::CtrlC;
      if (answers.find(char(key)) != std::string_view::npos)
        return key == 'Y' ? Answer::Yes : key == 'Q' ? Answer::Quit : Answer::No;
    }
  }

  void Error(std::string_view line, std::string_view name) override {
    ShowCounts();
    Clear(0, 24);
    pen_ = colours::kError;
    // A control character from a file would be a glyph in its cell that
    // reads as something else: it is shown escaped. A byte from 80h up is
    // the code page's glyph, as in every other cell.
    const std::string shown = Printable(line, ShownOn::Cells);
    int column = 40 - int(shown.size() / 2);
    WriteAt(uint8_t(column < 1 ? 1 : column), 9, shown, pen_);
    // The scrollback's copy says where the file is on this machine too; it
    // goes to the terminal as text once the screen is gone.
    log_.Clear();
    std::string copy = Trimmed(line);
    if (const std::string where = WhereOnThisMachine(name); !where.empty()) copy += " " + where;
    log_.Line(Printable(copy));
  }

  // The error line stays readable; a file that could not be put back is
  // named below it, and the journal keeps it for the next start.
  void NotPutBack(std::string_view text) override {
    const std::string line = Printable(text, ShownOn::Cells);
    int column = 40 - int(line.size() / 2);
    Notice(uint8_t(column < 1 ? 1 : column), 11, line, colours::kError);
    Notice(14, 12, messages::kTryAgainNextStart);
  }

  void Pause() override {
    ShowCounts();
    PressAKey(pen_);
  }

  RunError Help(uint8_t page) override {
    ShowCounts();
    helpPage_ = page;
    if (ShowHelp(helpPage_) == HelpEnd::Quit) return QuitByUser();
    pen_ = colours::kScreen;  // the help leaves a clear screen
    return {};
  }

  // In a terminal the program's screen goes with the alternate screen: the
  // lines are written again where the user's shell goes on.
  void Finish() override {
    ShowCounts();
    std::vector<std::string> lines = log_.TakeNew();
    if (platform::Headless() || platform::Batch()) return;
    // What the start did to the user's files and where, before the lines.
    for (const std::string& note : notes_) std::fprintf(stderr, "%s\n", note.c_str());
    std::fflush(stderr);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

 private:
  struct TextAt {
    uint8_t column;
    std::string text;
  };

  // A result line at the next result row, made of texts at their columns.
  void Result(std::initializer_list<TextAt> parts, uint8_t attribute = colours::kScreen) {
    ShowCounts();
    std::string line;
    for (const TextAt& part : parts) {
      WriteAt(part.column, resultRow_, part.text, attribute);
      line += part.text;
    }
    pen_ = colours::kScreen;
    log_.Line(line);
    resultRow_ = uint8_t(resultRow_ + 2);
  }

  void Notice(uint8_t column, uint8_t row, std::string_view text, uint8_t attribute = colours::kScreen) {
    ShowCounts();
    pen_ = attribute;
    WriteAt(column, row, text, pen_);
  }

  // Rows top to bottom cleared to the screen's ground.
  void Clear(uint8_t top, uint8_t bottom) {
    ClearWindow(colours::kScreen, 0, top, 79, bottom);
    pen_ = colours::kScreen;
  }

  void ShowCount(uint8_t row) {
    WriteAt(53, row, DecimalText(pending_[row]), pen_);
    log_.Value(row, pending_[row]);
    pendingRows_ &= ~(1u << row);
  }

  void ShowCounts() {
    for (uint8_t row = 0; pendingRows_ != 0 && row < 25; ++row)
      if (pendingRows_ & (1u << row)) ShowCount(row);
  }

  uint8_t& helpPage_;
  std::vector<std::string> notes_;  // for the terminal once the screen is gone
  uint8_t resultRow_ = kFirstResultRow;  // the row of the next result line
  // The colour of the last text written: a count and " Press a key " come
  // in it, as they follow what they belong to.
  uint8_t pen_ = colours::kScreen;
  ResultLog log_;
  uint32_t pending_[25] = {};
  uint32_t pendingRows_ = 0;
};

}  // namespace

std::unique_ptr<Reporter> MakeScreenView(uint8_t& helpPage) { return std::make_unique<Screen>(helpPage); }
