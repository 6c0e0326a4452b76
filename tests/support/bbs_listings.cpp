#include "support/bbs_listings.h"

#include <cctype>
#include <cstdio>

namespace support {
namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

template <typename... Args>
std::string Printed(const char* format, Args... args) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// Both FBBs: number, four type and status letters, size, To, "@" and the
// via or seven blanks, From, MMDD/HHMM, title. FBB 7.00 gives the size six
// columns, LinFBB a blank and five; for sizes up to five digits the lines
// are the same.
std::string FbbLine(const ListedMessage& m, const char* sizeFormat) {
  const std::string via = ListedVia(m);
  const std::string at = via.empty() ? std::string(7, ' ') : Printed("@%-6s", via.c_str());
  const std::string letters = Printed("%c%c  ", m.type, m.status);
  return Printed("%-6d %s", m.number, letters.c_str()) + Printed(sizeFormat, m.size) +
         Printed(" %-6s%s %-6s %02d%02d/%02d%02d %s", m.to.c_str(), at.c_str(), m.from.c_str(), m.month, m.day,
                 m.hour, m.minute, m.title.c_str());
}

// LinBPQ: the UTC date cut to DD-Mon; a message without a via has eight
// blanks in place of "@" and the via.
std::string BpqLine(const ListedMessage& m) {
  const std::string date = Printed("%02d-%3s", m.day, kMonths[m.month - 1]);
  const std::string via = ListedVia(m);
  if (via.empty())
    return Printed("%-6d %s %c%c   %5d %-7s        %-6s %-s", m.number, date.c_str(), m.type, m.status, m.size,
                   m.to.c_str(), m.from.c_str(), m.title.c_str());
  return Printed("%-6d %s %c%c   %5d %-7s@%-6s %-6s %-s", m.number, date.c_str(), m.type, m.status, m.size,
                 m.to.c_str(), via.c_str(), m.from.c_str(), m.title.c_str());
}

struct Session {
  std::vector<std::string> before;  // connect text and prompt, the heading
  std::string paging;               // the paging prompt, sent without a CR
  std::string after;                // the prompt after the listing
};

Session SessionOf(BbsSoftware software, const ListingOptions& o) {
  const std::string& bbs = o.bbsCall;
  switch (software) {
    case BbsSoftware::Fbb700:
      return {{"*** Connected to " + bbs, "[FBB-7.00-AB1FHMRX$]", o.userCall + " de " + bbs + " BBS> L",
               "Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)"},
              "(A)bort, (C)ontinue or <Return> ? ",
              o.userCall + " de " + bbs + " BBS>"};
    case BbsSoftware::LinFbb:
      return {{"*** Connected to " + bbs, "[FBB-7.0.11-ABFHMRX$]", "Hello " + o.userCall + ", welcome to " + bbs,
               o.userCall + " de " + bbs + " BBS>", "Msg#   TSLD  Size To    @Route  From   Date/Time Subject",
               "[LC-choice: *]"},
              "ENTER = continue, A = Abort, R/V # = Read message # ->",
              o.userCall + " de " + bbs + " BBS>"};
    case BbsSoftware::LinBpq:
      return {{"*** Connected to " + bbs, "[BPQ-6.0.24.1-B1FWIHJM$]", "Hello " + o.userCall + ". Latest Message is 41523",
               "de " + bbs + ">"},
              "<A>bort, <R Msg(s)>, <CR> = Continue..>",
              "de " + bbs + ">"};
  }
  return {};
}

}  // namespace

std::string ListedVia(const ListedMessage& m) {
  std::string via = m.via.substr(0, m.via.find('.'));
  for (char& c : via) c = char(std::toupper((unsigned char)c));
  return via.substr(0, 6);
}

std::string HeaderLine(BbsSoftware software, const ListedMessage& m) {
  switch (software) {
    case BbsSoftware::Fbb700: return FbbLine(m, "%6d");
    case BbsSoftware::LinFbb: {
      // LinFBB cuts a line of more than 80 characters to 79.
      std::string line = FbbLine(m, " %5d");
      if (line.size() > 80) line.resize(79);
      return line;
    }
    case BbsSoftware::LinBpq: return BpqLine(m);
  }
  return {};
}

std::string ListingCapture(BbsSoftware software, const std::vector<ListedMessage>& messages,
                           const ListingOptions& options) {
  const Session session = SessionOf(software, options);
  std::string text;
  for (const std::string& line : session.before) text += line + "\r";
  for (size_t i = 0; i < messages.size(); ++i) {
    if (i > 0 && options.pageLength > 0 && i % options.pageLength == 0) {
      text += session.paging;
      if (options.enterCaptured) text += "\r";
    }
    text += HeaderLine(software, messages[i]) + "\r";
  }
  return text + session.after + "\r";
}

}  // namespace support
