/*
 * Turns the text of a BBS's fetch file into a FetchFile, and fills the placeholders of the lines
 * that go out. ParseFetchText takes the text line by line, stops at the first line it refuses, and
 * looks for missing keywords only once the text is used up. ListCommandFrom and SentText work from
 * the parsed result, so they belong after a parse that returned true.
 */
#include "config/fetch_file.h"

#include <cstdint>

namespace {

std::string Replaced(std::string text, std::string_view field, std::string_view value) {
  // The search resumes behind the inserted value, so a value that itself contains the field is not
  // expanded again and the loop ends.
  for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
    text.replace(at, field.size(), value);
  return text;
}

// Serves the port as well as the timeouts. Five digits at most keep the sum within 99999; zero is
// refused, and `value` is written only on success, so a refused number leaves the earlier one in
// place.
bool Seconds(const std::string& text, unsigned& value) {
  if (text.empty() || text.size() > 5) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  if (v == 0) return false;
  value = v;
  return true;
}

}  // namespace

bool ParseFetchText(std::string_view text, FetchFile& file, std::string& error) {
  file = FetchFile{};
  bool listSeen = false;
  size_t number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    // Without the test for npos, blank + 1 would wrap to 0 and the whole line would become its own
    // value.
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    const std::string where = "line " + std::to_string(number) + ": ";
    auto Fail = [&](const std::string& what) {
      error = where + what;
      return false;
    };
    if (value.empty() && key != "bye") return Fail("\"" + key + "\" needs its text after one blank");
    // The shipped files hold the words HOST, PORT and CALL where the user's
    // own values go.
    if ((key == "host" && value == "HOST") || (key == "port" && value == "PORT") || (key == "call" && value == "CALL"))
      return Fail("put your BBS's " + std::string(key == "host" ? "address" : key == "port" ? "telnet port" : "login call") +
                  " in place of " + value);
    if (key == "host") {
      file.host = value;
    } else if (key == "port") {
      unsigned port = 0;
      // Seconds has already refused 0 but lets 70000 through, hence the upper bound here.
      if (!Seconds(value, port) || port > 65535) return Fail("the port is a number from 1 to 65535");
      file.port = port;
    } else if (key == "call") {
      file.call = value;
    } else if (key == "connect-timeout" || key == "step-timeout" || key == "list-timeout") {
      // The first letter is enough to tell these three keywords apart; another timeout keyword
      // would need an initial of its own.
      unsigned& target = key[0] == 'c' ? file.connectSeconds : key[0] == 's' ? file.stepSeconds : file.listSeconds;
      if (!Seconds(value, target)) return Fail("\"" + key + "\" is a number of seconds from 1 to 99999");
    } else if (key == "wait" || key == "send" || key == "answer" || key == "refused") {
      if (listSeen) return Fail("\"" + key + "\" after the list command: the dialogue ends with list, end and bye");
      FetchStep step;
      step.text = value;
      if (key == "wait") step.kind = FetchStep::Kind::Wait;
      if (key == "send") step.kind = FetchStep::Kind::Send;
      if (key == "refused") step.kind = FetchStep::Kind::Refused;
      if (key == "answer") {
        step.kind = FetchStep::Kind::Answer;
        // The first arrow divides the line: "A => B => C" gives the text "A" and the reply "B =>
        // C".
        const size_t arrow = value.find(" => ");
        if (arrow == std::string::npos || arrow == 0) return Fail("\"answer\" is written as: answer TEXT => REPLY");
        step.text = value.substr(0, arrow);
        step.reply = value.substr(arrow + 4);
      }
      file.login.push_back(step);
    } else if (key == "list") {
      if (value.find(kFromField) == std::string::npos)
        return Fail("the list command needs <from> where the first message number goes");
      file.listCommand = value;
      listSeen = true;
    } else if (key == "end") {
      file.listEnd = value;
    } else if (key == "bye") {
      file.bye = value;
    } else {
      return Fail("\"" + key + "\" is not a line of a fetch file (host, port, call, connect-timeout, step-timeout, "
                  "list-timeout, wait, send, answer, refused, list, end, bye)");
    }
  }
  // An accepted line never leaves one of these empty or the port 0, so such a value means that no
  // line gave it. The first one missing in this order is named.
  const char* missing = file.host.empty()          ? "host"
                        : file.port == 0           ? "port"
                        : file.call.empty()        ? "call"
                        : file.listCommand.empty() ? "list"
                        : file.listEnd.empty()     ? "end"
                                                   : nullptr;
  if (missing) {
    error = std::string("the \"") + missing + "\" line is missing";
    return false;
  }
  return true;
}

std::string ListCommandFrom(const FetchFile& file, int64_t from) {
  return Replaced(file.listCommand, kFromField, std::to_string(from));
}

// The password goes in last, into a copy of `shown`, so `shown` keeps the placeholder and a
// password that contains <call> is sent as written.
std::string SentText(const FetchFile& file, std::string_view text, const std::string& password, std::string& shown) {
  shown = Replaced(std::string(text), kCallField, file.call);
  return Replaced(shown, kPasswordField, password);
}
