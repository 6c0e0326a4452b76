#include "console/text_view.h"

#include <algorithm>
#include <cstdio>

#include "console/result_log.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"

namespace {

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The batch run's view: the same words as on the screen, one line each;
// a question is answered from the command line, and says so. The result
// lines come out when the run is over and its files are final, so that
// what standard output says is what the files hold: a run stopped by an
// error prints none, since every file was put back.
class Text final : public RunView {
 public:
  explicit Text(const BatchAnswers& answers) : answers_(answers) {}

  void Result(uint8_t, std::initializer_list<TextAt> parts, uint8_t) override {
    std::string line;
    for (const TextAt& part : parts) line += part.text;
    log_.Line(line);
  }

  // Texts that the screen puts side by side on one row make one line.
  void Notice(uint8_t, uint8_t row, std::string_view text, uint8_t) override {
    std::string piece = Trimmed(text);
    while (!piece.empty() && piece.front() == ' ') piece.erase(0, 1);
    if (noticeRow_ == row && !notice_.empty()) notice_ += " " + piece;
    else {
      EndNotice();
      notice_ = piece;
      noticeRow_ = row;
    }
  }

  void StartMessages() override {}
  void PrivateMailSettled() override {}
  void CountLabel(uint8_t row, std::string_view label) override { log_.Label(row, label); }
  void CountValue(uint8_t row, uint32_t value) override { log_.Value(row, value); }

  Answer Ask(Question question) override {
    const bool tagging = question == Question::Tagging;
    uint8_t given = tagging ? answers_.tagging : answers_.privateMail;
    uint8_t answer = given ? given : 'N';
    std::string line = tagging ? "Automatically tag bulletins? [Y]es/[N]o [Q]uit "
                               : "You have new P mail at this BBS; download here? [Y]es/[N]o ";
    line += char(answer);
    if (!given) line += tagging ? " (the default; --tag yes tags them)" : " (the default; --private-mail yes takes it)";
    log_.Line(line);
    return answer == 'Y' ? Answer::Yes : Answer::No;
  }

  // The file's place on this machine beside its DOS name.
  void Error(std::string_view line, std::string_view name) override {
    EndNotice();
    failed_ = true;
    std::string text = Trimmed(line);
    bool looksLikeName = name.find('\\') != std::string_view::npos || name.find('/') != std::string_view::npos;
    if (looksLikeName) {
      platform::HostName host = platform::ResolveDosName(name);
      if (host.status == 0) text += " (" + platform::HostAbsolute(host.path) + ")";
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }

  void Pause() override {}
  void TakeKey() override {}
  RunError Help(uint8_t) override { return {}; }
  void Beep() override {}
  void Finish() override {
    EndNotice();
    std::vector<std::string> lines = log_.TakeNew();
    if (failed_) return;
    for (const std::string& line : lines) std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  }

 private:
  void EndNotice() {
    if (!notice_.empty()) std::fprintf(stderr, "%s\n", notice_.c_str());
    std::fflush(stderr);
    notice_.clear();
    noticeRow_ = -1;
  }

  std::string notice_;
  int noticeRow_ = -1;

  BatchAnswers answers_;
  ResultLog log_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<RunView> MakeTextView(const BatchAnswers& answers) { return std::make_unique<Text>(answers); }
