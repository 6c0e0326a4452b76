// Captures of a BBS's "L" listing as the BBS software in wide use prints
// it, made from the messages listed: the connect text, the heading or the
// prompt, paging prompts and the prompt after the listing around the header
// lines, every line ended with a CR as the BBS sends it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace support {

enum class BbsSoftware { Fbb700, LinFbb, LinBpq };

// A message as the BBS holds it.
struct ListedMessage {
  int32_t number = 0;
  char type = 'B';    // B bulletin, P private, T traffic
  char status = 'N';  // N new, Y read, F forwarded, $ bulletin
  int32_t size = 0;
  std::string to, via, from;  // via: a hierarchical address or empty
  int month = 1, day = 1, hour = 0, minute = 0;
  std::string title;
};

// The via as the list line shows it: cut at its first ".", at most six
// characters.
std::string ListedVia(const ListedMessage& message);

// The message's header line as the software prints it, without its CR.
std::string HeaderLine(BbsSoftware software, const ListedMessage& message);

struct ListingOptions {
  std::string bbsCall = "VK2BBS";
  std::string userCall = "VK2XYZ";
  size_t pageLength = 3;       // a paging prompt after this many header lines
  bool enterCaptured = true;   // the Enter typed at a paging prompt ends its line in the capture
};

// A whole session: connect text, the prompt, the listing of `messages` in
// the order given, and the prompt after it.
std::string ListingCapture(BbsSoftware software, const std::vector<ListedMessage>& messages,
                           const ListingOptions& options = {});

}  // namespace support
