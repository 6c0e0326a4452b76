/*
 * Carries on the conversation with a BBS over one telnet session. The calls go in the order
 * Connect, LogIn, List, Bye, and each works on the text the session has received so far. consumed_
 * is the position up to which that text has been dealt with: Send moves it to the end, a met Wait
 * moves it just behind the awaited text, and the next search starts there, so old text does not
 * satisfy a new wait. Failures come back as a FetchReport with a nonzero status and a text in
 * which the password is hidden.
 */
#include "driver/fetch_dialogue.h"

#include <algorithm>

#include "base/reporter.h"

namespace {

using platform::TelnetResult;

// How long a prompt must stay the last thing the BBS sent before the
// listing counts as ended: a prompt waits for the user, while a listing
// that merely paused in a title holding the prompt's text goes on.
constexpr unsigned kQuietSeconds = 1;
// The goodbye is answered by the BBS closing; it is not waited for long.
constexpr unsigned kByeSeconds = 5;

// Line ends and blanks after the prompt are ignored, but the prompt must lie wholly behind `from`,
// so the one that was there before the command does not count. With from 40, a text of 52 ending
// in two line ends of two characters each gives end 48; a prompt of 4 is compared at 44.
bool EndsWithPrompt(const std::string& text, size_t from, const std::string& prompt) {
  size_t end = text.size();
  while (end > from && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ')) --end;
  // The length test comes first and also keeps end - prompt.size() from wrapping around.
  return end >= from + prompt.size() && text.compare(end - prompt.size(), prompt.size(), prompt) == 0;
}

}  // namespace

// `wrote` and the counts keep their defaults, so a failed fetch is not taken for a new capture.
FetchReport FetchFailure(int status, std::string text) {
  FetchReport r;
  r.status = status;
  r.outcome = "fetch failed";
  r.text = std::move(text);
  return r;
}

std::string BbsSaid(std::string_view text, const std::string& password) {
  // The password is replaced in the whole text before anything is cut, since a cut through the
  // middle of it would leave a part that no longer matches.
  std::string s(text);
  // The search goes on after the stars, which may hold the password.
  constexpr std::string_view kStars = "********";
  if (!password.empty())
    for (size_t at = s.find(password); at != std::string::npos; at = s.find(password, at + kStars.size()))
      s.replace(at, password.size(), kStars);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  const size_t cut = s.find_last_of("\r\n");
  if (cut != std::string::npos) s = s.substr(cut + 1);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  // The end is kept because a prompt stands there: of 130 characters the first 30 go.
  if (s.size() > 100) s = s.substr(s.size() - 100);
  return s;
}

FetchDialogue::FetchDialogue(const FetchFile& file, std::string password, bool verbose, Reporter& view)
    : file_(file), password_(std::move(password)), verbose_(verbose), view_(view) {}

FetchReport FetchDialogue::Connect() {
  std::string error;
  const std::string where = file_.host + " port " + std::to_string(file_.port);
  if (verbose_) view_.Notice("fetch: connecting to " + where);
  TelnetResult r = session_.Connect(file_.host, file_.port, file_.connectSeconds, error);
  if (r == TelnetResult::Ok) return {};
  return FetchFailure(kFetchNoConnection, "cannot connect to " + where + ": " + error);
}

FetchReport FetchDialogue::LogIn() {
  // Answers gather until the next Wait, which uses them and clears them. Refusals stay in force
  // for all later waits, so a Refused step has to stand before the first Wait it is meant for.
  std::vector<const FetchStep*> answers;
  for (const FetchStep& step : file_.login) {
    switch (step.kind) {
      case FetchStep::Kind::Refused: refusals_.push_back(step.text); break;
      case FetchStep::Kind::Answer: answers.push_back(&step); break;
      case FetchStep::Kind::Send:
        if (FetchReport r = Send(step.text); r.status) return r;
        break;
      case FetchStep::Kind::Wait:
        if (FetchReport r = Wait(step.text, answers); r.status) return r;
        answers.clear();
        break;
    }
  }
  return {};
}

// The capture starts with the prompt line the list command answers, as
// the user's capture would: a BBS that prints no heading has that prompt
// as its pattern line.
FetchReport FetchDialogue::List(int64_t from, std::string& listing) {
  const std::string& before = session_.Received();
  const size_t start = before.size();
  size_t promptEnd = start;
  while (promptEnd > 0 && (before[promptEnd - 1] == '\r' || before[promptEnd - 1] == '\n')) --promptEnd;
  // Finds where the last line begins. For "Welcome\r\nLIN>" the line feed is at 8, so the capture
  // starts at 9; with no line end before the prompt it starts at 0. The test for 0 keeps promptEnd
  // - 1 from wrapping.
  const size_t newline = promptEnd == 0 ? std::string::npos : before.find_last_of("\r\n", promptEnd - 1);
  const size_t captureStart = newline == std::string::npos ? 0 : newline + 1;
  consumed_ = start;
  if (FetchReport r = Send(ListCommandFrom(file_, from)); r.status) return r;
  std::string error;
  const std::string& prompt = file_.listEnd;
  for (;;) {
    TelnetResult r = session_.ReadUntil(
        [&](const std::string& text) { return EndsWithPrompt(text, start, prompt); }, file_.listSeconds, error);
    if (r == TelnetResult::TimedOut)
      return FetchFailure(kFetchUnexpected, "the listing did not end with \"" + prompt + "\" within " +
                                           std::to_string(file_.listSeconds) + " s; the BBS's last line: \"" +
                                           BbsSaid(session_.Received().substr(start), password_) +
                                           "\": nothing was written");
    if (r != TelnetResult::Ok)
      return FetchFailure(kFetchClosed, "the BBS closed the connection before the listing was complete" +
                                       (error.empty() ? std::string() : " (" + error + ")") +
                                       ": nothing was written");
    // The prompt counts once nothing follows it for a moment.
    const size_t seen = session_.Received().size();
    // Silence for the quiet time confirms the end. More text means the prompt was part of the
    // listing, so the loop waits for the next one. A close is accepted too, since the prompt had
    // already come.
    r = session_.ReadUntil([&](const std::string& text) { return text.size() > seen; }, kQuietSeconds, error);
    if (r == TelnetResult::TimedOut || r == TelnetResult::Closed) break;
    if (r != TelnetResult::Ok)
      return FetchFailure(kFetchClosed, "the connection broke after the listing (" + error + "): nothing was written");
  }
  // Cut from the prompt line before the command, not from `start`, and including the closing
  // prompt.
  listing = session_.Received().substr(captureStart);
  if (verbose_) view_.Notice("fetch: the listing ended with \"" + prompt + "\"");
  return {};
}

std::string FetchDialogue::Bye() {
  std::string said;
  if (!file_.bye.empty()) {
    const size_t start = session_.Received().size();
    std::string error, shown;
    if (session_.SendLine(SentText(file_, file_.bye, password_, shown), error) == TelnetResult::Ok) {
      // The condition is never met, so reading lasts until the BBS closes or the time is up,
      // gathering its farewell.
      if (verbose_) view_.Notice("fetch: sent \"" + shown + "\"");
      (void)session_.ReadUntil([](const std::string&) { return false; }, kByeSeconds, error);
    }
    // The min keeps substr within the text, which would throw for a start behind its end.
    said = BbsSaid(session_.Received().substr(std::min(start, session_.Received().size())), password_);
  }
  session_.Close();
  return said;
}

std::string FetchDialogue::LastSaid() const { return BbsSaid(session_.Received(), password_); }

FetchReport FetchDialogue::Send(const std::string& text) {
  std::string error, shown;
  // SentText yields two forms: `line` goes to the BBS, `shown` into notices and failures.
  const std::string line = SentText(file_, text, password_, shown);
  // Set before sending, so that an answer arriving at once still lies behind it.
  consumed_ = session_.Received().size();
  if (session_.SendLine(line, error) != TelnetResult::Ok)
    return FetchFailure(kFetchClosed, "the BBS closed the connection before \"" + shown + "\" could be sent");
  if (verbose_) view_.Notice("fetch: sent \"" + shown + "\"");
  return {};
}

FetchReport FetchDialogue::Wait(const std::string& text, const std::vector<const FetchStep*>& answers) {
  // Each answer is given at most once per wait, however often its text is found.
  std::vector<bool> answered(answers.size(), false);
  std::string refusedBy, error;
  size_t found = std::string::npos;
  // Fixed for the whole wait, while Send moves consumed_ on.
  const size_t from = consumed_;
  TelnetResult r = session_.ReadUntil(
      [&](const std::string& received) {
        // Refusals are looked for first, so one wins even when the awaited text has come with it.
        for (const std::string& refusal : refusals_)
          if (received.find(refusal, from) != std::string::npos) {
            refusedBy = refusal;
            return true;
          }
        for (size_t i = 0; i < answers.size(); ++i) {
          const size_t at = answered[i] ? std::string::npos : received.find(answers[i]->text, from);
          if (at == std::string::npos) continue;
          answered[i] = true;
          // A failed send stops the reading with `found` unset, which ends below as a closed
          // connection.
          if (FetchReport s = Send(answers[i]->reply); s.status) return true;
          // Send put the position at the end of all received text; it goes back to just behind the
          // answered text. With "More? Name:" and an answer to "More?" it becomes 5, and "Name:"
          // at 6 is still found.
          consumed_ = at + answers[i]->text.size();
        }
        found = received.find(text, std::max(from, consumed_));
        return found != std::string::npos;
      },
      file_.stepSeconds, error);
  const std::string said = BbsSaid(session_.Received().substr(std::min(from, session_.Received().size())),
                                   password_);
  if (!refusedBy.empty())
    return FetchFailure(kFetchLoginRefused, "the BBS refused the login of " + file_.call + ": it said \"" + said +
                                           "\" (wrong password in ~/.netrc?)");
  if (r == TelnetResult::Ok && found != std::string::npos) {
    // Text behind the match stays available, as the next awaited prompt may have arrived with this
    // one.
    consumed_ = found + text.size();
    if (verbose_) view_.Notice("fetch: got \"" + text + "\"");
    return {};
  }
  if (r == TelnetResult::TimedOut) {
    // A silent BBS and one that said something else get different texts, as the latter points to
    // the fetch file.
    if (said.empty())
      return FetchFailure(kFetchUnexpected, "no answer from the BBS within " + std::to_string(file_.stepSeconds) +
                                           " s while waiting for \"" + text + "\"");
    return FetchFailure(kFetchUnexpected, "unexpected prompt from the BBS: it said \"" + said + "\" where \"" + text +
                                         "\" was awaited (the dialogue in the fetch file does not fit the BBS)");
  }
  return FetchFailure(kFetchClosed, "the BBS closed the connection while waiting for \"" + text + "\"" +
                                   (said.empty() ? std::string() : "; it said \"" + said + "\""));
}
