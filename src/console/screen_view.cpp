// The screen run's view: every message at its place of the 80 x 25 screen.
// The result lines are kept as text too, so that they can stay in the
// terminal's scrollback once the user's screen is back.
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "console/help.h"
#include "console/result_log.h"
#include "console/screen.h"
#include "console/screen_view.h"
#include "base/run_view.h"
#include "platform/display.h"

namespace {

constexpr uint8_t kCtrlC = 0x03;

uint8_t UpperKey(uint8_t key) { return (key >= 'a' && key <= 'z') ? uint8_t(key - 32) : key; }

class Screen final : public RunView {
 public:
  explicit Screen(uint8_t& helpPage) : helpPage_(helpPage) {}

  void Result(uint8_t row, std::initializer_list<TextAt> parts, uint8_t attribute) override {
    ShowCounts();
    std::string line;
    for (const TextAt& part : parts) {
      CurrentAttribute = attribute;
      WriteAt(part.column, row, part.text);
      line += part.text;
    }
    CurrentAttribute = 0x3F;
    log_.Line(line);
  }

  void Notice(uint8_t column, uint8_t row, std::string_view text, uint8_t attribute) override {
    ShowCounts();
    CurrentAttribute = attribute;
    WriteAt(column, row, text);
  }

  void StartMessages() override {
    ShowCounts();
    ClearWindow(0x3F, 0, 6, 79, 24);
  }

  void PrivateMailSettled() override {
    ShowCounts();
    ClearWindow(0x3F, 0, 13, 79, 13);
  }

  void CountLabel(uint8_t row, std::string_view label) override {
    ShowCounts();
    CurrentAttribute = 0x3F;
    WriteAt(22, row, label);
    log_.Label(row, label);
  }

  // A count grows once a record: the screen shows a new figure every 256th
  // time, and the last one before anything else is shown or asked.
  void CountValue(uint8_t row, uint32_t value) override {
    pending_[row] = value;
    pendingRows_ |= 1u << row;
    if ((value & 0xFF) == 0) ShowCount(row);
  }

  // Asks until one of the answers is given; every other byte, each byte of
  // an extended key too, asks again.
  Answer Ask(Question question) override {
    const bool tagging = question == Question::Tagging;
    const std::string_view answers = tagging ? "NQY" : "NY";
    ShowCounts();
    for (;;) {
      CurrentAttribute = 0x3F;
      if (tagging) WriteAt(17, 11, "Automatically tag bulletins? [Y]es/[N]o [Q]uit ");
      else WriteAt(11, 13, "You have new P mail at this BBS; download here? [Y]es/[N]o ");
      uint8_t key = UpperKey(ReadKey());
      if (key == kCtrlC) return Answer::CtrlC;
      if (answers.find(char(key)) != std::string_view::npos)
        return key == 'Y' ? Answer::Yes : key == 'Q' ? Answer::Quit : Answer::No;
    }
  }

  void Error(std::string_view line, std::string_view) override {
    ShowCounts();
    ClearWindow(0x3F, 0, 0, 79, 24);
    CurrentAttribute = 0x4F;
    int column = 40 - int(line.size() / 2);
    WriteAt(uint8_t(column < 1 ? 1 : column), 9, line);
    log_.Clear();
    log_.Line(line);
  }

  void Pause() override {
    ShowCounts();
    PressAKey();
  }

  void TakeKey() override {
    ShowCounts();
    if (ReadKey() == 0x00) ReadKey();
  }

  RunError Help(uint8_t page) override {
    ShowCounts();
    helpPage_ = page;
    if (ShowHelp(helpPage_) == HelpEnd::Quit) return QuitByUser();
    return {};
  }

  void Beep() override { ::Beep(); }

  // In a terminal the program's screen goes with the alternate screen: the
  // lines are written again where the user's shell goes on.
  void Finish() override {
    ShowCounts();
    std::vector<std::string> lines = log_.TakeNew();
    if (platform::Headless() || platform::Batch()) return;
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

 private:
  void ShowCount(uint8_t row) {
    WriteAt(53, row, DecimalText(pending_[row]));
    log_.Value(row, pending_[row]);
    pendingRows_ &= ~(1u << row);
  }

  void ShowCounts() {
    for (uint8_t row = 0; pendingRows_ != 0 && row < 25; ++row)
      if (pendingRows_ & (1u << row)) ShowCount(row);
  }

  uint8_t& helpPage_;
  ResultLog log_;
  uint32_t pending_[25] = {};
  uint32_t pendingRows_ = 0;
};

}  // namespace

std::unique_ptr<RunView> MakeScreenView(uint8_t& helpPage) { return std::make_unique<Screen>(helpPage); }
