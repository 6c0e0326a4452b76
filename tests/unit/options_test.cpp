// The command line: the modes, the batch run's options, and the one line
// that says what is wrong with a bad one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"

namespace {

using Mode = CommandLine::Mode;

// Parses the arguments after the program's name.
bool Parse(const std::vector<std::string>& args, CommandLine& line, std::string& error) {
  // The word list is completed before pointers into it are taken, since adding a word later could
  // move the strings and leave argv dangling.
  std::vector<std::string> words = {"hdr-sift"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // Ends the array with a null pointer as main's argv does; the count passed below does not
  // include it.
  argv.push_back(nullptr);
  // The words are destroyed on return, so whatever the parser stores in line and error has to be a
  // copy of its own: the callers read both afterwards.
  return ParseCommandLine(int(words.size()), argv.data(), line, error);
}

// Quotes each word, so that an empty argument or one containing a blank can be seen in a failure
// message.
std::string Show(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += (out.empty() ? "" : " ") + ("'" + a + "'");
  return out;
}

// A command line that is refused, with this one line.
void ExpectRefused(const std::vector<std::string>& args, const std::string& expected) {
  SCOPED_TRACE(Show(args));
  CommandLine line;
  std::string error;
  // Only the refusal and its text are checked. What a refused parse leaves in line is not relied
  // on.
  EXPECT_FALSE(Parse(args, line, error));
  EXPECT_EQ(error, expected);
}

// An option that needs a value takes the next word whatever it looks like: in --batch --tag
// --version the BBS is named --tag, and --version then ends the reading. Values read before Help
// or Version stay in line, as X.CFG does. A repeated option keeps its last value, so --clean 0
// --clean 99 gives 99, and --dry-run may come before --batch.
TEST(CommandLine, ModesAndBatchOptions) {
  // An empty optional means that the question was not answered on the command line, which is
  // different from an answer of No.
  const std::optional<Answer> none;
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    std::string config;
    std::string bbs;
    // Read as decimal even with a leading zero, so --clean=07 gives 7. An absent option also gives
    // 0, so this field alone does not tell it from --clean 0.
    uint16_t cleanDays;
    std::optional<Answer> tagging, privateMail;
    bool dryRun;
  } cases[] = {
      {{}, Mode::Screen, "", "", 0, none, none, false},
      {{"VK2BBS.CFG"}, Mode::Screen, "VK2BBS.CFG", "", 0, none, none, false},
      {{"A.CFG", "B.CFG"}, Mode::Screen, "A.CFG", "", 0, none, none, false},  // further ones are passed over
      {{"--", "--help"}, Mode::Screen, "--help", "", 0, none, none, false},
      {{"--help"}, Mode::Help, "", "", 0, none, none, false},
      {{"-h"}, Mode::Help, "", "", 0, none, none, false},
      {{"--version"}, Mode::Version, "", "", 0, none, none, false},
      {{"-V"}, Mode::Version, "", "", 0, none, none, false},
      // Help and version end the reading: what follows is not looked at.
      {{"X.CFG", "--help", "--bogus"}, Mode::Help, "X.CFG", "", 0, none, none, false},
      {{"--batch", "--tag", "--version"}, Mode::Version, "", "--tag", 0, none, none, false},
      {{"--batch", "VK2BBS"}, Mode::Batch, "", "VK2BBS", 0, none, none, false},
      {{"--batch=VK2BBS", "MY.CFG"}, Mode::Batch, "MY.CFG", "VK2BBS", 0, none, none, false},
      {{"--batch", "--clean"}, Mode::Batch, "", "--clean", 0, none, none, false},  // a value is the next word
      {{"--batch", "VK2BBS", "--clean", "30", "--tag", "yes", "--private-mail", "no", "--dry-run", "X.CFG"},
       Mode::Batch, "X.CFG", "VK2BBS", 30, Answer::Yes, Answer::No, true},
      {{"--clean=07", "--tag=no", "--private-mail=yes", "--batch", "B"}, Mode::Batch, "", "B", 7, Answer::No,
       Answer::Yes, false},
      {{"--batch", "B", "--clean", "0", "--clean", "99"}, Mode::Batch, "", "B", 99, none, none, false},
      {{"--batch", "B", "--tag", "yes", "--tag", "no"}, Mode::Batch, "", "B", 0, Answer::No, none, false},
      {{"--dry-run", "--batch", "B"}, Mode::Batch, "", "B", 0, none, none, true},
      {{"--serve"}, Mode::Serve, "", "", 0, none, none, false},
      {{"--serve", "VK2BBS.CFG"}, Mode::Serve, "VK2BBS.CFG", "", 0, none, none, false},
  };
  CommandLine line;  // one for all: each parse starts it afresh
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.args));
    // A new string each time, so that the check for an empty error concerns this parse and not an
    // earlier one.
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(line.mode, c.mode);
    EXPECT_EQ(line.configName, c.config);
    EXPECT_EQ(line.batchBbs, c.bbs);
    EXPECT_EQ(line.cleanDays, c.cleanDays);
    EXPECT_EQ(line.answers.tagging, c.tagging);
    EXPECT_EQ(line.answers.privateMail, c.privateMail);
    EXPECT_EQ(line.dryRun, c.dryRun);
  }
}

// --wait's value is optional: the next word is never taken for it. "all"
// is every BBS, and --settle says how old its captures must be.
TEST(CommandLine, WaitEveryBbsAndSettle) {
  struct Case {
    std::vector<std::string> args;
    // 0 means that --wait was not given. It can't be confused with a given value, since --wait=0
    // is refused. A bare --wait stands for 600 seconds, and in --wait X.CFG the word after it
    // stays an operand and becomes the configuration name.
    unsigned wait;
    std::string config;
    // Only the lower-case word all sets this, whether given as the next word or after an equals
    // sign.
    bool everyBbs;
    // The default of 120 is there even when a single BBS is named. Unlike --wait, this option
    // accepts 0 and takes its value from the next word.
    unsigned settle;
  } cases[] = {
      {{"--batch", "B"}, 0, "", false, 120},
      {{"--batch", "B", "--wait"}, 600, "", false, 120},
      {{"--batch", "B", "--wait=45"}, 45, "", false, 120},
      {{"--batch", "B", "--wait", "X.CFG"}, 600, "X.CFG", false, 120},
      {{"--batch", "all"}, 0, "", true, 120},
      {{"--batch=all", "--settle", "0"}, 0, "", true, 0},
      {{"--batch", "ALL", "--settle=300"}, 0, "", false, 300},  // a BBS named ALL
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.args));
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    EXPECT_EQ(line.waitSeconds, c.wait);
    EXPECT_EQ(line.configName, c.config);
    EXPECT_EQ(line.everyBbs, c.everyBbs);
    EXPECT_EQ(line.settleSeconds, c.settle);
  }
}

// A missing value and an empty one are told apart: --batch at the end only says what is needed,
// while --batch= adds "not ''". An unknown option stops the reading at once, but whether an option
// suits the mode depends on the whole line, so --tag yes --private-mail no without --batch names
// --private-mail, the last one. A second operand, passed over in screen mode, is refused by the
// batch, check, serve and show-tags modes.
TEST(CommandLine, BadUsageSaysWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-"}, "unknown option '-'"},
      {{"--tagx", "yes"}, "unknown option '--tagx'"},
      {{"--batch", "B", "--help=yes"}, "unknown option '--help=yes'"},
      {{"--batch"}, "option '--batch' needs a BBS name"},
      {{"--batch="}, "option '--batch' needs a BBS name, not ''"},
      {{"--batch", "B", "--clean"}, "option '--clean' needs a number of days from 0 to 99"},
      {{"--batch", "B", "--clean", "100"}, "option '--clean' needs a number of days from 0 to 99, not '100'"},
      {{"--batch", "B", "--clean=-1"}, "option '--clean' needs a number of days from 0 to 99, not '-1'"},
      {{"--batch", "B", "--clean", "1x"}, "option '--clean' needs a number of days from 0 to 99, not '1x'"},
      {{"--batch", "B", "--clean="}, "option '--clean' needs a number of days from 0 to 99, not ''"},
      {{"--batch", "B", "--tag"}, "option '--tag' needs yes or no"},
      {{"--batch", "B", "--tag", "YES"}, "option '--tag' needs yes or no, not 'YES'"},
      {{"--batch", "B", "--tag=y"}, "option '--tag' needs yes or no, not 'y'"},
      {{"--batch", "B", "--private-mail"}, "option '--private-mail' needs yes or no"},
      {{"--batch", "B", "--private-mail", "maybe"}, "option '--private-mail' needs yes or no, not 'maybe'"},
      // The batch run's options without --batch; the last one given is named.
      {{"--clean", "5"}, "option '--clean' belongs to a batch run (--batch BBS)"},
      {{"--dry-run"}, "option '--dry-run' belongs to a batch run (--batch BBS)"},
      {{"--batch", "all", "--fetch", "--dry-run"},
       "option '--fetch' writes the capture, which a dry run never does: fetch with --fetch BBS first, then "
       "--batch BBS --dry-run"},
      {{"--tag", "yes", "--private-mail", "no", "X.CFG"},
       "option '--private-mail' belongs to a batch run (--batch BBS)"},
      {{"--wait"}, "option '--wait' belongs to a batch run (--batch BBS)"},
      {{"--check", "--clean=3"}, "option '--clean' belongs to a batch run, not to --check"},
      {{"--show", "VK2BBS", "--tag=yes"}, "option '--tag' belongs to a batch run, not to --show"},
      {{"--show", "VK2BBS", "--format", "xml"}, "option '--format' needs text, tsv or json, not 'xml'"},
      {{"--format=tsv"}, "option '--format' belongs to --show and --show-tags"},
      {{"--show"}, "option '--show' needs a BBS name"},
      {{"--show-tags", "A.CFG", "B.CFG"}, "unexpected operand 'B.CFG' after the configuration file 'A.CFG'"},
      {{"--check", "A.CFG", "B.CFG"}, "unexpected operand 'B.CFG' after the configuration file 'A.CFG'"},
      {{"--settle", "5"}, "option '--settle' belongs to a batch run (--batch BBS)"},
      {{"--verbose"}, "option '--verbose' belongs to a batch run (--batch BBS)"},
      {{"--batch", "all", "--settle", "x"}, "option '--settle' needs a number of seconds from 0 to 86400, not 'x'"},
      {{"--batch", "B", "--wait=0"}, "option '--wait' needs a number of seconds from 1 to 86400, not '0'"},
      {{"--batch", "B", "--wait="}, "option '--wait' needs a number of seconds from 1 to 86400, not ''"},
      {{"--batch", "B", "--wait=86401"}, "option '--wait' needs a number of seconds from 1 to 86400, not '86401'"},
      // A batch run takes one operand: a second is a forgotten option name.
      {{"--batch", "B", "X.CFG", "yes"}, "unexpected operand 'yes' after the configuration file 'X.CFG'"},
      {{"A.CFG", "--batch", "B", "--", "-z"}, "unexpected operand '-z' after the configuration file 'A.CFG'"},
      // A bad option stops the reading before a later --help.
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
      {{"--serve", "--clean=3"}, "option '--clean' belongs to a batch run, not to --serve"},
      {{"--serve", "A.CFG", "B.CFG"}, "unexpected operand 'B.CFG' after the configuration file 'A.CFG'"},
  };
  // The message is compared whole, so a change to its wording or quoting has to be made in this
  // table as well.
  for (const Case& c : cases) ExpectRefused(c.args, c.error);
}

}  // namespace

namespace {

// --fetch alone is a mode whose first operand is the BBS; with --batch or
// --check it is a flag.
TEST(CommandLine, FetchAloneNamesItsBbsAndWithBatchOrCheckIsAFlag) {
  // Operands get their meaning only once the mode is known: VK2BBS --fetch names the BBS although
  // it comes first, and MY.CFG after --batch VK2BBS --fetch is the configuration. As --fetch takes
  // no value, the --batch after it is still read as an option. --verbose and --wait go with a lone
  // --fetch too.
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    std::string fetchBbs, configName, batchBbs;
  } cases[] = {
      {{"--fetch", "VK2BBS"}, Mode::Fetch, "VK2BBS", "", ""},
      {{"--fetch", "VK2BBS", "MY.CFG", "--verbose", "--wait=30"}, Mode::Fetch, "VK2BBS", "MY.CFG", ""},
      {{"VK2BBS", "--fetch"}, Mode::Fetch, "VK2BBS", "", ""},
      {{"--batch", "VK2BBS", "--fetch", "MY.CFG"}, Mode::Batch, "", "MY.CFG", "VK2BBS"},
      {{"--fetch", "--batch", "all"}, Mode::Batch, "", "", "all"},
      {{"--check", "--fetch"}, Mode::Check, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.args));
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.args, line, error)) << error;
    EXPECT_EQ(line.mode, c.mode);
    // The flag is set in each of these modes, so it does not show by itself that a fetch is the
    // whole job; the mode does.
    EXPECT_TRUE(line.fetch);
    // Filled only when --fetch is the mode. In a batch run the name is in batchBbs and this stays
    // empty.
    EXPECT_EQ(line.fetchBbs, c.fetchBbs);
    EXPECT_EQ(line.configName, c.configName);
    EXPECT_EQ(line.batchBbs, c.batchBbs);
  }
  // A lone --fetch takes two operands, the BBS and the configuration file, so the third word is
  // the one refused. --clean and --dry-run get a message of their own here, pointing to --batch
  // BBS --fetch, and --undo and --show do not combine with --fetch.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } bad[] = {
      {{"--fetch"}, "option '--fetch' needs a BBS name, or goes with --batch or --check"},
      {{"--fetch", "B", "X.CFG", "yes"}, "unexpected operand 'yes' after the configuration file 'X.CFG'"},
      {{"--fetch", "B", "--clean", "14"}, "option '--clean' belongs to a run (--batch BBS --fetch), not to --fetch BBS"},
      {{"--fetch", "B", "--dry-run"}, "option '--dry-run' belongs to a run (--batch BBS --fetch), not to --fetch BBS"},
      {{"--undo", "--fetch"}, "option '--fetch' goes alone with a BBS name, or with --batch or --check"},
      {{"--show", "B", "--fetch"}, "option '--fetch' goes alone with a BBS name, or with --batch or --check"},
  };
  for (const auto& c : bad) ExpectRefused(c.args, c.error);
}

}  // namespace
