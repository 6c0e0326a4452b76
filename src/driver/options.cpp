/*
 * Turns the words of the command line into a CommandLine in one pass from left to right, then
 * checks the combination once the whole line has been read. During the pass the mode and the
 * values go straight into the result, while a few local strings remember which restricted option
 * was seen last. The checks after the loop hold these strings against the final mode, so
 * `--dry-run --batch BBS` works as well as the other order. The small helpers turn one value's
 * text into a typed field and only answer good or bad; the caller words the error. The first
 * problem found ends the parse with a single line of text.
 */
#include "driver/options.h"

#include <optional>
#include <string_view>
#include <vector>

#include "hdrsift_version.h"

namespace {

// "--name=value" or "--name value"; false when the value is missing.
bool TakeValue(std::string_view arg, std::string_view name, const std::vector<std::string_view>& args,
               size_t& i, std::string& value, bool& matched) {
  // There are three outcomes in two flags: true without `matched` means the word is some other
  // option, true with it means the value was taken, and false means this option stood last with no
  // value after it. The caller must therefore test the return value before `matched`.
  matched = false;
  if (arg == name) {
    matched = true;
    if (i + 1 >= args.size()) return false;
    // Moves the caller's loop index too, so the value is not read again as an operand. Whatever
    // word comes next is taken, even one that begins with '-': `--batch --check` gives the value
    // "--check".
    value = std::string(args[++i]);
    return true;
  }
  // The length test comes first so that the character after the name exists. Asking for '=' there
  // keeps a longer word from matching a shorter name: "--tags=yes" has 's' where "--tag" needs
  // '='. A bare "--tag=" does match, with an empty value, which the caller's checks then refuse.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    matched = true;
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return true;
}

// Only the exact lower-case words count, so "Yes" is refused. A refused value leaves `answer` as
// it was, and an option never given leaves it empty, which stays distinct from "no".
bool YesNo(const std::string& value, std::optional<Answer>& answer) {
  if (value == "yes") answer = Answer::Yes;
  else if (value == "no") answer = Answer::No;
  else return false;
  return true;
}

// At most two characters, all digits, bounds the result to 0-99, so std::stoi cannot throw and the
// cast loses nothing. The length counts as written: "07" gives 7, but "007" is refused.
bool Days(const std::string& value, uint16_t& days) {
  if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  days = uint16_t(std::stoi(value));
  return true;
}

// The names match exactly, in lower case; `format` keeps its earlier value when none fits.
bool Format(const std::string& value, ShowFormat& format) {
  if (value == "text") format = ShowFormat::Text;
  else if (value == "tsv") format = ShowFormat::Tsv;
  else if (value == "json") format = ShowFormat::Json;
  else return false;
  return true;
}

// Five digits at most keep std::stoul from overflowing, and the range test then does the rest:
// "99999" passes the first line but fails against 86400, one day. `seconds` is written even when
// the range test refuses it, so the result counts only when this returns true. `least` is 1 for
// --wait and 0 for --settle.
bool Seconds(const std::string& value, unsigned& seconds, unsigned least) {
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  seconds = unsigned(std::stoul(value));
  return seconds >= least && seconds <= 86400;
}

// --fetch alone is a mode of its own, whose first operand is the BBS; with
// --batch or --check it is the fetch before the run or the check.
bool TakeFetchMode(CommandLine& line, std::string& stray, const std::string& third, std::string& error) {
  if (!line.fetch) return true;
  using Mode = CommandLine::Mode;
  // Screen is the default mode, so finding it here means that no option chose another one.
  if (line.mode == Mode::Screen) {
    line.mode = Mode::Fetch;
    // The loop has filed the operands as if the first were the configuration file, so each moves
    // down one place, in this order so that none is overwritten before it is read. For `--fetch
    // VK2BBS MY.CFG` the loop left configName "VK2BBS" and stray "MY.CFG"; afterwards fetchBbs is
    // "VK2BBS", configName "MY.CFG" and stray empty. A third operand would now be the stray one,
    // and is reported as unexpected.
    line.fetchBbs = line.configName;
    line.configName = stray;
    stray = third;
    if (line.fetchBbs.empty()) {
      error = "option '--fetch' needs a BBS name, or goes with --batch or --check";
      return false;
    }
    return true;
  }
  if (line.mode != Mode::Batch && line.mode != Mode::Check) {
    error = "option '--fetch' goes alone with a BBS name, or with --batch or --check";
    return false;
  }
  return true;
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
  // Every field starts from its default, whatever the caller passed in. After a failure the fields
  // read so far stay set, so `line` is of use only when the result is true.
  line = CommandLine{};
  // With argc 0 the end falls back to argv + 1, which gives an empty range rather than an end
  // before its beginning. The views refer to argv's own characters, so values that must last are
  // copied into strings.
  std::vector<std::string_view> args(argv + 1, argv + (argc > 0 ? argc : 1));
  bool batchOnly = false;  // an option that only a batch run takes was given
  bool formatGiven = false;
  // Holds the last batch-only option given, for the error text: `--clean 5 --tag yes` without
  // --batch complains of --tag.
  std::string batchOption;
  std::string notForUndo;  // the last batch-only option that --undo does not take
  bool optionsEnd = false;
  bool configTaken = false;
  std::string stray;  // the first operand after the configuration file
  std::string third;  // and the one after that
  std::string notForFetch;  // the last option of a run that --fetch BBS does not take
  // An index rather than a range loop, because TakeValue steps `i` past a value given as a
  // separate word.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (optionsEnd || arg.empty() || arg[0] != '-') {
      // One configuration file; the screen run passes over further operands.
      if (!configTaken) line.configName = std::string(arg);
      else if (stray.empty()) stray = std::string(arg);
      else if (third.empty()) third = std::string(arg);
      // A flag of its own, because an empty first operand also takes the configuration file's
      // place: after `""`, the next operand is a stray one although configName is empty.
      configTaken = true;
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    // Returns at once, so later words are not read and the checks below do not apply: `--help
    // --nonsense` shows the help, while `--nonsense --help` stops at the unknown option.
    if (arg == "--help" || arg == "-h") {
      line.mode = CommandLine::Mode::Help;
      return true;
    }
    if (arg == "--version" || arg == "-V") {
      line.mode = CommandLine::Mode::Version;
      return true;
    }
    // The options that set a mode simply overwrite it, so the last one on the line decides.
    if (arg == "--check") {
      line.mode = CommandLine::Mode::Check;
      continue;
    }
    if (arg == "--undo") {
      line.mode = CommandLine::Mode::Undo;
      continue;
    }
    if (arg == "--serve") {
      line.mode = CommandLine::Mode::Serve;
      continue;
    }
    if (arg == "--fetch") {
      // Only noted here, since its meaning depends on the mode options, which may still follow;
      // TakeFetchMode settles it after the loop.
      line.fetch = true;
      continue;
    }
    if (arg == "--demo") {
      line.demo = true;
      continue;
    }
    if (arg == "--show-tags") {
      line.mode = CommandLine::Mode::ShowTags;
      continue;
    }
    if (arg == "--dry-run") {
      line.dryRun = true;
      batchOnly = true;
      // notForUndo is left alone because --undo accepts a dry run; --fetch BBS does not.
      batchOption = notForFetch = "--dry-run";
      continue;
    }
    if (arg == "--verbose") {
      line.verbose = true;
      batchOnly = true;
      // The reverse of --dry-run: --fetch BBS accepts --verbose and --undo does not, so only
      // notForUndo is set.
      batchOption = notForUndo = "--verbose";
      continue;
    }
    // Its value is optional, so it is never taken from the next word.
    if (arg == "--wait" || arg.substr(0, 7) == "--wait=") {
      // Neither notForUndo nor notForFetch is set, since both of those modes may wait for the
      // tree.
      batchOnly = true;
      batchOption = "--wait";
      if (arg == "--wait") {
        line.waitSeconds = kDefaultWaitSeconds;
        continue;
      }
      // Drops the seven characters of "--wait=". An empty rest is refused, and so is 0, the value
      // waitSeconds has when the option is absent.
      const std::string value(arg.substr(7));
      if (!Seconds(value, line.waitSeconds, 1)) {
        error = "option '--wait' needs a number of seconds from 1 to 86400, not '" + value + "'";
        return false;
      }
      continue;
    }
    std::string value;
    bool matched = false;
    struct ValueOption {
      std::string_view name;
      const char* expected;
    };
    // The `expected` text completes both error messages, for a missing value and for a bad one.
    // The order of the rows does not matter, because TakeValue compares whole names. --wait cannot
    // be a row: TakeValue would take the next word as its value.
    static const ValueOption kOptions[] = {{"--batch", "a BBS name"},
                                           {"--clean", "a number of days from 0 to 99"},
                                           {"--tag", "yes or no"},
                                           {"--private-mail", "yes or no"},
                                           {"--settle", "a number of seconds from 0 to 86400"},
                                           {"--log", "a file name or none"},
                                           {"--show", "a BBS name"},
                                           {"--format", "text, tsv or json"}};
    bool known = false;
    for (const ValueOption& o : kOptions) {
      if (!TakeValue(arg, o.name, args, i, value, matched)) {
        error = "option '" + std::string(o.name) + "' needs " + o.expected;
        return false;
      }
      // The word belongs to another row, or to none; `known` stays false when the whole table has
      // been tried.
      if (!matched) continue;
      known = true;
      bool good = true;
      if (o.name == "--batch") {
        line.mode = CommandLine::Mode::Batch;
        line.batchBbs = value;
        // Assigned afresh at each --batch, so the last one decides. The comparison is exact: "all"
        // means every BBS, "ALL" is taken as the name of one.
        line.everyBbs = value == kEveryBbs;
        good = !value.empty();
      } else if (o.name == "--log") {
        line.logFile = value;  // the screen run logs too
        good = !value.empty();
      } else if (o.name == "--show") {
        line.mode = CommandLine::Mode::Show;
        line.showBbs = value;
        good = !value.empty();
      } else if (o.name == "--format") {
        // showFormat alone cannot tell `--format text` from no --format at all, as Text is its
        // default; the check after the loop needs to know.
        formatGiven = true;
        good = Format(value, line.showFormat);
      } else {
        // The four options that reach this branch fit neither --undo nor --fetch BBS, so all three
        // names are set. The last `else` below stands for --private-mail; a new row in the table
        // without a branch of its own would end up there and be read as yes or no.
        batchOnly = true;
        batchOption = notForUndo = notForFetch = std::string(o.name);
        if (o.name == "--clean") good = Days(value, line.cleanDays);
        else if (o.name == "--tag") good = YesNo(value, line.answers.tagging);
        else if (o.name == "--settle") good = Seconds(value, line.settleSeconds, 0);
        else good = YesNo(value, line.answers.privateMail);
      }
      if (!good) {
        error = "option '" + std::string(o.name) + "' needs " + o.expected + ", not '" + value + "'";
        return false;
      }
      break;
    }
    // A lone "-" ends here as well, since it begins with '-' and matches no option.
    if (!known) {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  // Must come before the other checks, because it may change the mode and the operands they look
  // at. Left in Screen mode, `--fetch BBS --wait` would be refused below as lacking --batch.
  if (!TakeFetchMode(line, stray, third, error)) return false;
  // A dry run leaves every file as it was; a fetch writes the capture.
  if (line.fetch && line.dryRun && line.mode == CommandLine::Mode::Batch) {
    error = "option '--fetch' writes the capture, which a dry run never does: fetch with --fetch BBS first, "
            "then --batch BBS --dry-run";
    return false;
  }
  // Applies to the fetch on its own; with --batch, options such as --clean belong to the run that
  // follows the fetch.
  if (line.mode == CommandLine::Mode::Fetch && !notForFetch.empty()) {
    error = "option '" + notForFetch + "' belongs to a run (--batch BBS --fetch), not to --fetch BBS";
    return false;
  }
  // An undo may be tried first, and may wait for the tree like a batch run.
  if (line.mode == CommandLine::Mode::Undo && !notForUndo.empty()) {
    error = "option '" + notForUndo + "' belongs to a batch run, not to --undo";
    return false;
  }
  if (line.mode == CommandLine::Mode::Undo || line.mode == CommandLine::Mode::Fetch) batchOnly = false;
  // Screen mode at this point means that no mode was asked for, so a batch-only option would have
  // been silently without effect.
  if (batchOnly && line.mode == CommandLine::Mode::Screen) {
    error = "option '" + batchOption + "' belongs to a batch run (--batch BBS)";
    return false;
  }
  if (batchOnly && line.mode == CommandLine::Mode::Serve) {
    error = "option '" + batchOption + "' belongs to a batch run, not to --serve";
    return false;
  }
  // The two modes that print records; they share the refusal of batch options, and they alone take
  // --format.
  const bool reading = line.mode == CommandLine::Mode::Show || line.mode == CommandLine::Mode::ShowTags;
  if ((line.mode == CommandLine::Mode::Check || reading) && batchOnly) {
    error = "option '" + batchOption + "' belongs to a batch run, not to " +
            (reading ? (line.mode == CommandLine::Mode::Show ? "--show" : "--show-tags") : "--check");
    return false;
  }
  if (formatGiven && !reading) {
    error = "option '--format' belongs to --show and --show-tags";
    return false;
  }
  // A script's forgotten option name must not pass unseen.
  if ((line.mode != CommandLine::Mode::Screen) && !stray.empty()) {
    error = "unexpected operand '" + stray + "' after the configuration file '" + line.configName + "'";
    return false;
  }
  return true;
}

// The raw string is printed exactly as it stands, so its spacing is the layout the user sees, and
// the character pair that closes it must not occur in the text. The limits and defaults in it are
// typed by hand: a change to kDefaultWaitSeconds, kDefaultSettleSeconds or the ranges checked
// above must be repeated here.
std::string UsageText() {
  return R"(Usage: hdr-sift [--demo] [--log FILE|none] [CONFIG]
       hdr-sift --batch BBS|all [--clean DAYS] [--tag yes|no]
                [--private-mail yes|no] [--dry-run] [--verbose]
                [--wait[=SECONDS]] [--settle SECONDS] [--log FILE|none]
                [--fetch] [CONFIG]
       hdr-sift --check [--fetch] [CONFIG]
       hdr-sift --fetch BBS [--verbose] [--wait[=SECONDS]] [--log FILE|none]
                [CONFIG]
       hdr-sift --undo [--dry-run] [--wait[=SECONDS]] [CONFIG]
       hdr-sift --show BBS | --show-tags [--format text|tsv|json] [CONFIG]
       hdr-sift --serve [--log FILE|none] [CONFIG]
       hdr-sift --help | --version

Merges the header lines of a captured BBS listing into TPK's list of that
BBS, with cleaning, tagging, the .NUM update and the private-mail list. A run
is all or nothing: every file is as before it, or its complete result.

Without --batch the program shows its menu on an 80 x 25 terminal screen.
CONFIG is the configuration file (default HDR-SIFT.CFG in the current
directory, else in $XDG_CONFIG_HOME/hdr-sift/); a name such as VK2BBS.CFG
allows only that BBS and the private-mail list, and is looked for in the same
two places. A CONFIG with a '/' in it is a host path, used as written.
Without CONFIG, --batch BBS and --batch all use BBS.CFG for BBS when it is
beside the general file.

Options:
  --batch BBS            update the list of BBS (a menu item) without the menu
                         and without any key wait; the result lines go to
                         standard output, an error line to standard error
  --batch all            the same for every BBS with a capture file waiting,
                         each run on its own, each line under its BBS's name
  --clean DAYS           remove plain headers older than DAYS days (0-99;
                         default 0, no cleaning)
  --tag yes|no           tag bulletins as CONFIG.TPK's BR RXMSG lines ask
                         (default no)
  --private-mail yes|no  take new private mail found at a BBS other than the
                         home BBS into the private-mail list (default no)
  --dry-run              do the whole run, show its results, then put every
                         file back as it was
  --wait[=SECONDS]       when another run holds the tree, wait for it (default
                         600 seconds) rather than end at once
  --verbose              also print the message numbers removed, added and
                         tagged
  --settle SECONDS       --batch all: leave a capture changed less than SECONDS
                         ago for the next run (default 120; 0 takes every one)
  --log FILE|none        append the run's line to FILE rather than to
                         $XDG_STATE_HOME/hdr-sift/runs.log, or to no log
  --check                say which configuration, drives, directories and
                         files a run would use, which shipped BBS
                         configuration reads a capture that the
                         configuration does not, whether another run holds
                         the tree, and whether a run could start; no file
                         is changed; each BBS's fetch file is shown too
  --fetch BBS            fetch the messages above BBS's list from the BBS
                         over telnet, as its BBS.FET file says, into its
                         capture file (the password from ~/.netrc); with
                         --batch: fetch first, then run; with --check:
                         also log in and out of each BBS
  --undo                 take back the last complete run of the tree: each
                         file it replaced gets its kept backup (_) back, the
                         capture its name; refused when a file has changed
                         since; with --dry-run only say what it would do
  --show BBS             print the list of BBS, one record a line: the mark,
                         the fields, the date as 2026-12-20, the title
  --show-tags            print RXMSG.TPK's entries the same way
  --format text|tsv|json the form of --show's lines (default text; tsv has a
                         header row; json is one object a line)
  --serve                run the screen program on TPK's own screen in DOSBox:
                         each start of HDR-SIFT.COM in the main TPK
                         directory is one screen run, until SIGINT or SIGTERM
  --demo                 run on a fresh copy of the demo installation in a
                         new temporary directory, C: mapped to it
  -h, --help             show this text and end
  -V, --version          show the version and end

Environment:
  HDRSIFT_DRIVE_A ... HDRSIFT_DRIVE_Z   host directory of each DOS drive
                         (else as $XDG_CONFIG_HOME/hdr-sift/drives says;
                         C: defaults to $HOME)
  XDG_CONFIG_HOME        the place of hdr-sift/HDR-SIFT.CFG and hdr-sift/drives
                         (default ~/.config)
  XDG_STATE_HOME         the place of the run log, hdr-sift/runs.log (default
                         ~/.local/state)
  HDRSIFT_DATE           today's date as YYYY-MM-DD, for cleaning and dates
  HDRSIFT_HEAP           memory budget in bytes for held headers
  HDRSIFT_KEYBUFFER      file that takes the keystrokes left for TPK
  HDRSIFT_KEYS           run the screen program headless with this key script
  HDRSIFT_SCREENS        file to which a headless run appends its screens
  HDRSIFT_FRAME_MARKER   mark each finished repaint in the terminal (tests)
  HDRSIFT_FAIL_STEP      make a file step fail, for testing (see the manual)
  HDRSIFT_NO_LINKS       make byte copies instead of hard links, for testing
  NO_COLOR               show the screen without colours

Exit status:
  0        the run finished (a screen run: also after an "Error!" line, once
           every file was put back)
  1        batch run: an error stopped the run and every file was put back
           (--batch all: the highest status of its runs)
  2        bad usage (a batch run: also a missing CONFIG or none found), or a
           malformed HDRSIFT_* setting or drives file
  3        batch run: BBS is not an item of the menu, or not allowed by CONFIG
  4        batch run: a run-time error (its report names the DOS status)
  N        screen run: a run-time error with DOS status N
  10-14    --fetch: 10 no connection, 11 login refused, 12 unexpected
           prompt or no answer, 13 the BBS closed the connection before the
           listing was complete, 14 fetch file or ~/.netrc not usable
  75       batch run: another run holds the tree (still, after --wait); try
           again later
  98       the HDRSIFT_KEYS key script ran out
  128+N    signal N ended the program before the run was complete; a run
           under way was put back first (a signal after it: 0)
)";
}

// Starting from a std::string makes each `+` a concatenation; two string literals cannot be added
// to each other.
std::string VersionText() { return std::string("hdr-sift ") + HDRSIFT_VERSION + "\nbuild: " + HDRSIFT_BUILD + "\n"; }
