// The fetch file and ~/.netrc: what each line means, and which password a
// login gets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "config/fetch_file.h"
#include "driver/fetch_dialogue.h"
#include "platform/netrc.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

namespace fs = std::filesystem;
const fs::path kShippedDir = HDRSIFT_BBS_DIR;

// A shipped fetch file with the user's values in place of its placeholders.
std::string Filled(const std::string& name) {
  std::string text = support::ReadWholeFile(kShippedDir / name);
  // The pattern takes in the line end on both sides, so only a whole line is replaced and the same
  // word elsewhere stays. Neighbouring lines share a line end, which one match uses up; a separate
  // pass for each placeholder lets "host HOST" and "port PORT" stand directly below each other.
  text = std::regex_replace(text, std::regex("\nhost HOST\n"), "\nhost bbs.example.net\n");
  text = std::regex_replace(text, std::regex("\nport PORT\n"), "\nport 6300\n");
  return std::regex_replace(text, std::regex("\ncall CALL\n"), "\ncall N1TPK\n");
}

TEST(FetchFile, TheShippedFilesReadOnceTheirPlaceholdersAreFilledIn) {
  for (const char* name : {"LINFBB.FET", "LINBPQ.FET"}) {
    SCOPED_TRACE(name);
    FetchFile file;
    std::string error;
    const std::string shipped = support::ReadWholeFile(kShippedDir / name);
    // Unfilled, the file must be refused, and the message must name HOST. The same FetchFile then
    // goes into the second parse, so the values checked below must come out right after a failed
    // one.
    EXPECT_FALSE(ParseFetchText(shipped, file, error));
    EXPECT_NE(error.find("in place of HOST"), std::string::npos) << error;
    ASSERT_TRUE(ParseFetchText(Filled(name), file, error)) << error;
    EXPECT_EQ(file.host, "bbs.example.net");
    EXPECT_EQ(file.port, 6300u);
    EXPECT_EQ(file.call, "N1TPK");
    // A bye text may be empty, as the next test shows, but the shipped files must bring one.
    EXPECT_FALSE(file.listEnd.empty());
    EXPECT_FALSE(file.bye.empty());
  }
}

TEST(FetchFile, TheDialogueKeepsItsOrderAndItsText) {
  FetchFile file;
  std::string error;
  // The lines end in CR LF, and the CR must not become part of any value.
  ASSERT_TRUE(ParseFetchText("# comment\r\nhost 10.0.0.1\r\nport 23\r\ncall N1TPK\r\nstep-timeout 5\r\n"
                             "wait Callsign : \r\nsend <call>\r\nrefused Password error\r\n"
                             "answer lines per page => OP\r\nwait >\r\nlist L <from>- <from>\r\nend >\r\nbye\r\n",
                             file, error))
      << error;
  // Only wait, send, refused, answer and the second wait count as login steps; the settings before
  // them and the list, end and bye lines are held elsewhere. The steps are indexed below, so a
  // wrong count has to stop the test here.
  ASSERT_EQ(file.login.size(), 5u);
  EXPECT_EQ(file.login[0].kind, FetchStep::Kind::Wait);
  EXPECT_EQ(file.login[0].text, "Callsign : ");  // a trailing blank is part of the text
  EXPECT_EQ(file.login[2].kind, FetchStep::Kind::Refused);
  EXPECT_EQ(file.login[3].kind, FetchStep::Kind::Answer);
  // The answer line is split at its arrow, and the blanks around the arrow belong to neither half.
  EXPECT_EQ(file.login[3].text, "lines per page");
  EXPECT_EQ(file.login[3].reply, "OP");
  EXPECT_EQ(file.stepSeconds, 5u);
  // The text sets only step-timeout, so the other two limits must keep their defaults.
  EXPECT_EQ(file.connectSeconds, kDefaultConnectSeconds);
  EXPECT_EQ(file.listSeconds, kDefaultListSeconds);
  // Each <from> in the command is replaced, not just the first.
  EXPECT_EQ(ListCommandFrom(file, 542870), "L 542870- 542870");
  EXPECT_EQ(file.bye, "");

  std::string shown;
  // The returned text carries the real password, while the copy for showing keeps the word
  // <password> in its place; the call is filled in in both.
  EXPECT_EQ(SentText(file, "<call> <password>", "pw", shown), "N1TPK pw");
  EXPECT_EQ(shown, "N1TPK <password>");
}

struct BadFetchCase {
  const char* name;
  std::string text;
  std::string error;
};

TEST(FetchFile, ABadLineIsNamedWithWhatWasExpected) {
  const std::string good = "host h\nport 1\ncall c\nlist L <from>-\nend >\n";
  // Several texts lack required lines as well, such as "port 65536" with no host: the bad line
  // must be reported before anything missing. A missing line belongs to no place in the text, so
  // its message has no line number.
  const BadFetchCase cases[] = {
      {"unknown keyword", "host h\nhello there\n", "line 2: \"hello\" is not a line of a fetch file"},
      {"port out of range", "port 65536\n", "line 1: the port is a number from 1 to 65535"},
      {"port zero", "port 0\n", "line 1: the port is a number"},
      {"timeout not a number", "step-timeout soon\n", "line 1: \"step-timeout\" is a number of seconds"},
      {"keyword without text", "wait\n", "line 1: \"wait\" needs its text"},
      {"answer without arrow", "answer more?\n", "line 1: \"answer\" is written as"},
      {"list without its number", "list L\n", "line 1: the list command needs <from>"},
      {"dialogue after the list", good + "wait >\n", "line 6: \"wait\" after the list command"},
      {"no end prompt", "host h\nport 1\ncall c\nlist L <from>-\n", "the \"end\" line is missing"},
      {"no host", "port 1\ncall c\nlist L <from>-\nend >\n", "the \"host\" line is missing"},
      {"placeholder call", "call CALL\n", "line 1: put your BBS's login call in place of CALL"},
  };
  for (const BadFetchCase& c : cases) {
    SCOPED_TRACE(c.name);
    FetchFile file;
    std::string error;
    EXPECT_FALSE(ParseFetchText(c.text, file, error));
    // The expected text is only the start of the message, so the wording after it may change
    // freely.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
  }
}

struct NetrcCase {
  const char* name;
  std::string text, machine, login;
  bool found;
  std::string password;
};

TEST(Netrc, TheEntryOfTheMachineAndLoginGivesThePassword) {
  // An entry without a login fits any login, and the default counts only when no machine entry
  // fits, even if it stands first. A macro's body runs to the next blank line, so the entry inside
  // it is passed over. A fitting entry without a password counts as not found.
  const NetrcCase cases[] = {
      {"one line", "machine bbs login N1TPK password pw1\n", "bbs", "N1TPK", true, "pw1"},
      {"spread over lines", "machine bbs\n  login N1TPK\n  password pw1\n", "bbs", "N1TPK", true, "pw1"},
      {"login without regard to case", "machine bbs login n1tpk password pw1\n", "bbs", "N1TPK", true, "pw1"},
      {"another machine", "machine other login N1TPK password pw1\n", "bbs", "N1TPK", false, ""},
      {"another login", "machine bbs login N1ABC password pw1\n", "bbs", "N1TPK", false, ""},
      {"the first that fits",
       "machine bbs login N1ABC password a\nmachine bbs login N1TPK password b\nmachine bbs login N1TPK password c\n",
       "bbs", "N1TPK", true, "b"},
      {"an entry without login", "machine bbs password any\n", "bbs", "N1TPK", true, "any"},
      {"the default last", "default login N1TPK password d\nmachine bbs login N1TPK password m\n", "bbs", "N1TPK",
       true, "m"},
      {"the default", "default login N1TPK password d\n", "bbs", "N1TPK", true, "d"},
      {"quoted with blanks", "machine bbs login N1TPK password \"two words\"\n", "bbs", "N1TPK", true, "two words"},
      {"a macro passed over", "macdef init\nmachine bbs login N1TPK password no\n\nmachine bbs login N1TPK password yes\n",
       "bbs", "N1TPK", true, "yes"},
      {"no password", "machine bbs login N1TPK\n", "bbs", "N1TPK", false, ""},
  };
  for (const NetrcCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string password;
    EXPECT_EQ(platform::NetrcPassword(c.text, c.machine, c.login, password), c.found);
    if (c.found) {
      EXPECT_EQ(password, c.password);
    }
  }
}

TEST(Netrc, AFileOthersCanReadIsRefusedUnread) {
  support::TempDir home("netrc");
  const char* old = std::getenv("HOME");
  // Copied because setenv may invalidate the string that getenv returned; after that, the old
  // pointer is only tested for null.
  const std::string saved = old ? old : "";
  // Keeps the test away from the user's own .netrc, and the empty directory gives the NoFile
  // result below.
  setenv("HOME", home.Path().c_str(), 1);
  const fs::path netrc = home.Path() / ".netrc";
  std::string password, problem;
  EXPECT_EQ(platform::FindNetrcPassword("bbs", "N1TPK", password, problem), platform::NetrcResult::NoFile);
  // The unnamed stream is closed at the end of this statement, so the text is on file before it is
  // read.
  std::ofstream(netrc) << "machine bbs login N1TPK password pw1\n";
  struct Mode {
    mode_t mode;
    platform::NetrcResult result;
  };
  // Any right for group or others is refused, even 0620, which lets the group write but not read.
  // The owner needs no write permission. The last mode is a private one, which the NoEntry check
  // after the loop relies on.
  for (Mode m : {Mode{0600, platform::NetrcResult::Found}, Mode{0640, platform::NetrcResult::NotPrivate},
                 Mode{0604, platform::NetrcResult::NotPrivate}, Mode{0620, platform::NetrcResult::NotPrivate},
                 Mode{0400, platform::NetrcResult::Found}}) {
    // Shown in decimal on a failure: 0640 appears as 416.
    SCOPED_TRACE(m.mode);
    ASSERT_EQ(chmod(netrc.c_str(), m.mode), 0);
    // Otherwise "pw1" from the 0600 round would still be there when 0640 expects an empty
    // password.
    password.clear();
    EXPECT_EQ(platform::FindNetrcPassword("bbs", "N1TPK", password, problem), m.result);
    EXPECT_EQ(password, m.result == platform::NetrcResult::Found ? "pw1" : "");
  }
  EXPECT_EQ(platform::FindNetrcPassword("bbs", "N1ABC", password, problem), platform::NetrcResult::NoEntry);
  // The saved text is empty both for an unset HOME and for an empty one; the pointer tells them
  // apart.
  if (old) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
}

// A password that the stars themselves hold, or one the BBS echoes twice,
// is starred out each time and the line still ends.
TEST(FetchDialogue, TheBbsEchoOfThePasswordIsStarredOut) {
  // What is shown is the last line said, without its line end. The stars number eight whatever the
  // password's length, so they don't give it away: "**" between two letters becomes eight stars
  // between them.
  struct Case {
    const char* said;
    const char* password;
    const char* shown;
  } cases[] = {
      {"Password: s3cret\r\nWelcome s3cret\r\n", "s3cret", "Welcome ********"},
      {"Password: *\r\n", "*", "Password: ********"},
      {"Password: a**a\r\n", "**", "Password: a********a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(BbsSaid(c.said, c.password), c.shown);
  }
}

}  // namespace
