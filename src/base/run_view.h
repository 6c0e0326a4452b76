// What a run tells the user and asks of them. The screen run shows it at
// fixed places of the 80 x 25 screen; the batch run writes plain text lines
// and takes its answers from the command line. The pipeline and the parts
// it calls talk only to this interface, so that both runs are one pipeline.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/run_error.h"

// A text and the column it starts at on the screen.
struct TextAt {
  uint8_t column;
  std::string_view text;
};

// The answers to a question; Ctrl-C ends the program instead.
enum class Answer { Yes, No, Quit, CtrlC };

enum class Question {
  Tagging,      // "Automatically tag bulletins? [Y]es/[N]o [Q]uit "
  PrivateMail,  // "You have new P mail at this BBS; download here? [Y]es/[N]o "
};

class RunView {
 public:
  virtual ~RunView() = default;
  // A result of the run: one line, made of texts at their columns of `row`.
  virtual void Result(uint8_t row, std::initializer_list<TextAt> parts, uint8_t attribute = 0x3F) = 0;
  // Any other message, such as a notice at start-up.
  virtual void Notice(uint8_t column, uint8_t row, std::string_view text, uint8_t attribute = 0x3F) = 0;
  // The messages of a run (or of the registration) begin: the screen clears
  // the area below its banner.
  virtual void StartMessages() = 0;
  // The private-mail question is settled, asked or not: its row is cleared.
  virtual void PrivateMailSettled() = 0;
  // A count that grows while a file is read: its label, then its values.
  virtual void CountLabel(uint8_t row, std::string_view label) = 0;
  virtual void CountValue(uint8_t row, uint32_t value) = 0;
  // Yes, No or, for the tagging question, Quit; CtrlC ends the program.
  virtual Answer Ask(Question question) = 0;
  // The error line of FatalError; `name` is the file (or text) it names.
  virtual void Error(std::string_view line, std::string_view name) = 0;
  // " Press a key " and its wait.
  virtual void Pause() = 0;
  // A wait for one whole keystroke, without a prompt of its own.
  virtual void TakeKey() = 0;
  // The help viewer opened at a page, as the program does by itself; a
  // Ctrl-C in it ends the program.
  [[nodiscard]] virtual RunError Help(uint8_t page) = 0;
  virtual void Beep() = 0;
  // The program is about to end; the user's screen is back.
  virtual void Finish() = 0;
};
