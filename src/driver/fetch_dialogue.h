// The telnet dialogue of a fetch, as the BBS's fetch file writes it: the
// login's waits and sends, the listing up to its prompt, the goodbye. Every
// line it shows takes <password> for the password and stars out a BBS's
// echo of it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/fetch_file.h"
#include "driver/fetch.h"
#include "platform/telnet_session.h"

class Reporter;

// A fetch that failed with `status`, told by `text`.
FetchReport FetchFailure(int status, std::string text);

// Text from the BBS, fit for a line: its last line that is not blank,
// control characters shown as '?', the password (should the BBS echo it)
// never.
std::string BbsSaid(std::string_view text, const std::string& password);

class FetchDialogue {
 public:
  FetchDialogue(const FetchFile& file, std::string password, bool verbose, Reporter& view);

  FetchReport Connect();
  // The steps up to the list command: each wait within the step time, the
  // answers of a wait given as their text comes, a refusal text ending it.
  FetchReport LogIn();
  // The list command and everything the BBS sends for it, from the prompt
  // line it answers up to and with the prompt after it.
  FetchReport List(int64_t from, std::string& listing);
  // The goodbye, and what the BBS said to it; a BBS that does not close by
  // itself is left.
  std::string Bye();
  // The last line the BBS sent.
  std::string LastSaid() const;

 private:
  FetchReport Send(const std::string& text);
  FetchReport Wait(const std::string& text, const std::vector<const FetchStep*>& answers);

  const FetchFile& file_;
  std::string password_;
  bool verbose_;
  Reporter& view_;
  platform::TelnetSession session_;
  std::vector<std::string> refusals_;
  size_t consumed_ = 0;  // what the dialogue has seen of the text received
};
