// The private-mail list under a configured name of any length: its files,
// its result lines and its RXMSG.TPK entries name one list, whether the mail
// comes from a BBS's capture or the list is chosen itself.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/example_config.h"
#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

struct NameCase {
  const char* configured;  // the configuration's private-mail list name
  const char* item;        // the name DOS gives its directory and files
  const char* tagName;     // the name its RXMSG.TPK entries hold
  friend std::ostream& operator<<(std::ostream& o, const NameCase& c) { return o << c.configured; }
};

class PrivateListNameTest : public ::testing::TestWithParam<NameCase> {};

void InstallWithPrivateName(const Tree& tree, const std::string& name, const std::vector<std::string>& dirs) {
  MakeInstallation(tree, dirs);
  std::string config = ExampleConfigText();
  // The line ends on both sides make only a line holding the bare name match, not a mention of it
  // within other text.
  const std::string line = "\r\nMSG_PRIV\r\n";
  const size_t at = config.find(line);
  ASSERT_NE(at, std::string::npos);
  config.replace(at, line.size(), "\r\n" + name + "\r\n");
  tree.Write(kCfg, config);
}

// Two mails to VK2XYZ, the call sign MakeInstallation sets by default, stand around one bulletin,
// so a capture of all three must be split between two lists.
const Header kMail1{"77001", "PN", "300", "VK2XYZ", "@VK2BBS", "VK3AA", "1222/0800", "Hello"};
const Header kNews{"77002", "B$", "300", "ALL", "@WW", "VK3AA", "1222/0801", "bulletin"};
const Header kMail2{"77003", "PN", "300", "VK2XYZ", "@VK2BBS", "VK4QQ", "1222/0802", "Second"};

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// One BBS capture feeds two lists here. The expected tree is the snapshot from before the run,
// changed entry by entry, so the files not named below are expected as they were.
TEST_P(PrivateListNameTest, MailFromABbsCaptureReachesThePrivateList) {
  const NameCase& c = GetParam();
  const std::string item = c.item;
  Tree tree;
  InstallWithPrivateName(tree, c.configured, {"VK2BBS"});
  const std::string capture = Capture({kMail1.Line(), kNews.Line(), kMail2.Line()});
  tree.Write(kCapture + "VK2BBS", capture);
  // Mail of an earlier run, whose entry keeps its flag and download BBS.
  const std::string earlier = Record(0x10, "77000", 'P', "100", "VK2XYZ", "@VK2BBS", "VK3AA", "261220", "earlier");
  tree.Write(kLists + item + ".LST", earlier);
  // The first entry belongs to another list and must come through untouched; the second is the
  // earlier mail's, under the name that entries use.
  const std::string oldTags = TagEntry(0, "VK3BBS", "VK3BBS", 500, 2) + TagEntry(5, "GB7AAA", c.tagName, 77000, 1);
  tree.Write(kRx, oldTags);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, "", Batch({"--batch", "VK2BBS"}));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // The three headers part into one for the BBS list and two for the private list. The four tagged
  // messages are the two entries already in RXMSG.TPK and the two new mails.
  EXPECT_EQ(r.output, Lines({"Header lines in capture file = 3",
                             "1 new header line(s) added to VK2BBS.LST file.",
                             "Capture file renamed to VK2BB_",
                             "2 new header line(s) added to " + item + ".LST file.",
                             "4 tagged message(s) for download. RXMSG.TPK updated."}));

  files.erase(kCapture + "VK2BBS");
  files[kCapture + "VK2BB_"] = capture;
  files[kLst] = kNews.Rec(0, "261222");
  // The number goes up to 77003, the last header in the capture, although that message went into
  // the private list.
  files[kNum] = NumFile(77003, 77003, 0);
  files[kLists + item + ".LST"] = earlier + kMail1.Rec(0x10, "261222") + kMail2.Rec(0x10, "261222");
  files[kLists + item + ".LS_"] = earlier;
  // The last figure follows the record's place in the private list: the earlier mail is 1, so the
  // new ones are 2 and 3.
  files[kRx] = Join({TagEntry(0, "VK3BBS", "VK3BBS", 500, 2), TagEntry(5, "GB7AAA", c.tagName, 77000, 1),
                     TagEntry(0, "VK2BBS", c.tagName, 77001, 2), TagEntry(0, "VK2BBS", c.tagName, 77003, 3)});
  files[kLists + "RXMSG.TP_"] = oldTags;
  ExpectFiles(tree, files);
}

// The argument is the short directory name, not the configured one, and must still be recognised
// as the private list; the new entry then names VK2BBS, the home BBS, as the one to download from.
TEST_P(PrivateListNameTest, ThePrivateListChosenItselfIsThePrivateList) {
  const NameCase& c = GetParam();
  const std::string item = c.item;
  Tree tree;
  InstallWithPrivateName(tree, c.configured, {item, "VK2BBS"});
  const std::string capture = Capture({kMail1.Line(), kNews.Line()});
  tree.Write(kCapture + item, capture);
  auto files = tree.Files();

  RunResult r = RunProgram(tree, "", Batch({"--batch", item}));
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  // The kept capture has its last character replaced: PRIVMAIL becomes PRIVMAI_.
  const std::string renamed = item.substr(0, item.size() - 1) + "_";
  EXPECT_EQ(r.output, Lines({"Header lines in capture file = 2",
                             "1 new header line(s) added to " + item + ".LST file.",
                             "Capture file renamed to " + renamed,
                             "1 tagged message(s) for download. RXMSG.TPK updated."}));

  // Only the mail for this station enters, as new mail with its entry.
  files.erase(kCapture + item);
  files[kCapture + renamed] = capture;
  files[kLists + item + ".LST"] = kMail1.Rec(0x10, "261222");
  files[kRx] = TagEntry(0, "VK2BBS", c.tagName, 77001, 1);
  ExpectFiles(tree, files);
}

// The file name is the first 8 characters and the entry name the first 9, so PRIVMAILXY gives
// PRIVMAIL and PRIVMAILX. In the last case .LST is dropped first.
INSTANTIATE_TEST_SUITE_P(PrivateListNames, PrivateListNameTest,
                         ::testing::Values(NameCase{"MSG_PRIV", "MSG_PRIV", "MSG_PRIV"},
                                           NameCase{"PRIVMAILS", "PRIVMAIL", "PRIVMAILS"},
                                           NameCase{"PRIVMAILXY", "PRIVMAIL", "PRIVMAILX"},
                                           NameCase{"PRIVATEMAIL", "PRIVATEM", "PRIVATEMA"},
                                           NameCase{"PRIVATEMAILS", "PRIVATEM", "PRIVATEMA"},
                                           // A name written as the list's file keeps one file of each kind.
                                           NameCase{"MSG_PRIV.LST", "MSG_PRIV", "MSG_PRIV"}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores here, so the
                           // dot of MSG_PRIV.LST has to go.
                           std::string name = info.param.configured;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace scenario
