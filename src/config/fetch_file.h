// A BBS's fetch file (BBSNAME.FET, beside BBSNAME.CFG): where the BBS
// answers telnet, the call to log in with, and the dialogue that logs in,
// lists the messages from a number on and says goodbye.
//
//   host bbs.example.net        the BBS's address
//   port 6300                   its telnet port
//   call N0CALL                 the login; its password comes from ~/.netrc
//   connect-timeout 20          seconds for the connection (default 20)
//   step-timeout 30             seconds for each wait of the dialogue (default 30)
//   list-timeout 300            seconds for the whole listing (default 300)
//   wait TEXT                   wait until the BBS has sent TEXT
//   send TEXT                   send TEXT and Enter; <call> and <password> stand for those
//   answer TEXT => REPLY        during the next wait, send REPLY should TEXT come
//   refused TEXT                TEXT from here to the list command means the login was refused
//   list TEXT                   the list command; <from> stands for the first number wanted
//   end TEXT                    the prompt that ends the listing
//   bye TEXT                    the goodbye, sent once the listing is complete
//
// Blank lines and lines starting with '#' are passed over; a keyword's text
// is the rest of its line after one blank, kept as written.
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline constexpr unsigned kDefaultConnectSeconds = 20;
inline constexpr unsigned kDefaultStepSeconds = 30;
inline constexpr unsigned kDefaultListSeconds = 300;

inline constexpr std::string_view kCallField = "<call>";
inline constexpr std::string_view kPasswordField = "<password>";
inline constexpr std::string_view kFromField = "<from>";

struct FetchStep {
  enum class Kind { Wait, Send, Answer, Refused };
  Kind kind = Kind::Wait;
  std::string text;
  std::string reply;  // Answer: what is sent when `text` comes
};

struct FetchFile {
  std::string host;
  unsigned port = 0;
  std::string call;
  unsigned connectSeconds = kDefaultConnectSeconds;
  unsigned stepSeconds = kDefaultStepSeconds;
  unsigned listSeconds = kDefaultListSeconds;
  std::vector<FetchStep> login;  // the steps before the list command
  std::string listCommand;
  std::string listEnd;
  std::string bye;
};

// False for a line that is not one of the above or a file that lacks host,
// port, call, list or end, with the line's number and what was expected in
// `error`.
bool ParseFetchText(std::string_view text, FetchFile& file, std::string& error);

// The list command with the first number wanted in place of <from>.
std::string ListCommandFrom(const FetchFile& file, int64_t from);

// A line of the dialogue as it is sent: <call> replaced by the call, and
// <password> by `password`; `shown` gets the same line with the password
// left as <password>, for --verbose.
std::string SentText(const FetchFile& file, std::string_view text, const std::string& password, std::string& shown);
