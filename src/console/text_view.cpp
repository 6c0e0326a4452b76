#include "console/text_view.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "console/messages.h"
#include "console/result_log.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"

namespace {

// The batch run's view: the same words as on the screen, one line each;
// a question is answered from the command line, and says so. The result
// lines come out when the run is over and its files are final, so that
// what standard output says is what the files hold: a run stopped by an
// error prints none, since every file was put back.
// The rows the screen gives the counts: the result log tells its counts
// apart by them.
uint8_t CountRow(Count count) { return count == Count::OldList ? 7 : 9; }

class Text final : public Reporter {
 public:
  Text(const BatchAnswers& answers, bool dryRun) : answers_(answers), dryRun_(dryRun) {}

  void DisplayRefused(bool) override { Notice(messages::kNeedsColourDisplay); }
  void ProgramFileChanged() override { Notice(messages::kProgramFileChanged); }

  void ConfigMissing(std::string_view configName) override {
    Notice(messages::ConfigMissing(configName));
    Notice(messages::kDefaultsUsed);
  }

  void ExampleConfig(bool made) override {
    Notice(made ? messages::kExampleConfigMade : messages::kExampleConfigThere);
  }

  void TerminalConfigUnusable(std::string_view name, bool incomplete) override {
    Notice(std::string(messages::kProblemWith) + " " + std::string(name));
    if (incomplete) Notice(messages::kNoHomeBbsOrCall);
    Notice(messages::kCheckInstallation);
  }

  void InterruptedRunRestored(std::string_view message) override {
    for (const std::string& line : WrapWords(message, 78)) Notice(line);
  }

  void NoBbsDirectories(std::string_view listsDir) override {
    Notice(std::string(messages::kNoSubDirectories) + " " + std::string(listsDir));
    Notice(messages::kCheckInstallation);
  }

  void ListNotAllowed(std::string_view why) override { Notice(why); }

  void RunFor(std::string_view bbs) override { prefix_ = bbs.empty() ? std::string() : std::string(bbs) + ": "; }

  // Everything but the results goes to standard error as it happens, and
  // a name or a reason taken from a file is escaped on its way there.
  void Notice(std::string_view text) override {
    std::fprintf(stderr, "%s\n", Printable(prefix_ + Trimmed(text)).c_str());
    std::fflush(stderr);
  }

  void RunEnded() override {
    std::vector<std::string> lines = log_.TakeNew();
    if (!failed_)
      for (const std::string& line : lines) std::fprintf(stdout, "%s%s\n", prefix_.c_str(), line.c_str());
    std::fflush(stdout);
    failed_ = false;
    // The next run of --batch all counts its own lines afresh: the labels
    // it shows are not the ones this run showed.
    log_.Clear();
  }

  // A run put back by a run-time error or a refusal shows no error line
  // here, and its results are not written out either.
  void RunPutBack() override { failed_ = true; }
  void ConfigurationUsed(std::string_view hostPath) override {
    log_.Line("Using configuration file " + std::string(hostPath));
  }

  void RunStarts() override {}
  void CountStarts(Count count) override { log_.Label(CountRow(count), messages::CountLabel(count)); }
  void CountSoFar(Count count, uint32_t value) override { log_.Value(CountRow(count), value); }
  void CaptureCounted() override {}
  void PrivateMailSettled() override {}

  Answer Ask(Question question) override {
    const bool tagging = question == Question::Tagging;
    const std::optional<Answer>& given = tagging ? answers_.tagging : answers_.privateMail;
    const Answer answer = given.value_or(Answer::No);
    std::string line(messages::QuestionText(question));
    line += answer == Answer::Yes ? 'Y' : 'N';
    if (!given) line += tagging ? " (the default; --tag yes tags them)" : " (the default; --private-mail yes takes it)";
    log_.Line(line);
    return answer;
  }

  // The screen's line asks for a key; here the error line that follows
  // says what is wrong with the file.
  void InvalidCapture() override { invalidCapture_ = true; }

  // A dry run's lines are in the conditional: none of it stands.
  void HeadersRemoved(uint32_t count, std::string_view list) override {
    log_.Line(messages::HeadersRemoved(count, list, dryRun_));
  }
  void HeadersAdded(uint32_t count, std::string_view list) override {
    log_.Line(messages::HeadersAdded(count, list, dryRun_));
  }
  void CaptureRenamed(std::string_view backupName) override {
    log_.Line(std::string(messages::CaptureRenamedTo(dryRun_)) + std::string(backupName));
  }
  void TaggedForDownload(int count) override { log_.Line(messages::TaggedForDownload(count, dryRun_)); }
  void HeaderLinesUnread(uint32_t count, const std::vector<std::string>& lines) override {
    log_.Line(messages::HeaderLinesUnread(count));
    for (const std::string& line : lines) log_.Line("Could not read " + Printable(line));
  }
  void MessageNumbers(std::string_view what, const std::vector<int32_t>& numbers) override {
    if (numbers.empty()) return;
    std::vector<int32_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    std::string line = "Message numbers ";
    line += what;
    line += ':';
    for (int32_t n : sorted) {
      line += ' ';
      line += std::to_string(n);
    }
    log_.Line(line);
  }
  void DryRunPutBack() override { log_.Line(std::string(messages::kDryRunPutBack)); }
  void Registered(Registration what) override { Notice(messages::Registered(what)); }

  // The file's place on this machine beside its DOS name; where the name
  // cannot be found, what its drive is.
  void Error(std::string_view line, std::string_view name) override {
    failed_ = true;
    std::string text = ErrorLineAsText(Trimmed(line));
    if (invalidCapture_) {
      text += ": " + std::string(kNotACaptureText);
      invalidCapture_ = false;
    }
    if (const std::string where = WhereOnThisMachine(name); !where.empty()) text += " " + where;
    Notice(text);
  }

  void NotPutBack(std::string_view line) override {
    Notice(line);
    Notice(messages::kTryAgainNextStart);
  }

  void Pause() override {}
  RunError Help(uint8_t) override { return {}; }
  void Finish() override {
    RunEnded();
    prefix_.clear();
  }

 private:
  BatchAnswers answers_;
  bool dryRun_ = false;
  bool invalidCapture_ = false;  // the next error line is of the capture that was refused
  ResultLog log_;
  bool failed_ = false;
  std::string prefix_;  // in `--batch all`, the BBS of the run and ": "
};

}  // namespace

std::unique_ptr<Reporter> MakeTextView(const BatchAnswers& answers, bool dryRun) {
  return std::make_unique<Text>(answers, dryRun);
}
