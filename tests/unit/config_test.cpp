// The three configuration readers, run in-process in a temporary directory
// with drive C mapped to a temporary TPK tree and the headless console.
// Paths that end the run are death tests; the error line is then read back
// from the screen transcript.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/example_config.h"
#include "config/program_config.h"
#include "config/run_context.h"
#include "config/terminal_config.h"
#include "console/screen_view.h"
#include "driver/fatal_error.h"
#include "platform/display.h"
#include "support/screen_transcript.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace fs = std::filesystem;

namespace {

using support::ReadWholeFile;
using support::Screen;
using support::WriteWholeFile;

// Writes configuration files line by line into a temporary tree, runs the readers on them
// in-process and compares the resulting records, the returned errors and the recorded screens. The
// fixture prepares the process first: working directory, drive mapping, scripted keys and
// transcript path come from SetUp, and TearDown gives the old state back. Tests that loop over a
// table call Fresh for each case, so that no value or screen of one case reaches the next. Because
// a reader could end the whole process, an exit handler turns an exit in the middle of a test into
// a failure.
std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A reader that ends the run where a test expects it to return would end
// the whole test program with status 0, which would read as a pass.
bool gMustReturn = false;

// Runs as an exit handler. In the middle of a test the flag is still set, and _exit replaces the
// status 0 by 1 without starting the exit handling again; stderr is unbuffered, so the message
// gets out although _exit flushes nothing. After a normal end TearDown has cleared the flag and
// the status stays as it was.
void FailIfEndedEarly() {
  if (!gMustReturn) return;
  std::fputs("config_test: a configuration reader ended the run\n", stderr);
  _exit(1);
}

// The variables SetUp changes. One that is set there but not listed here would leak into later
// tests. Saved values are matched to these names by index.
constexpr const char* kEnvironment[] = {"HDRSIFT_DRIVE_C", "HDRSIFT_DRIVE_D", "HDRSIFT_KEYS",
                                        "HDRSIFT_SCREENS"};

// GoogleTest makes a new fixture object for each test, so the members start empty, while the
// environment, the working directory and gMustReturn belong to the process and have to be put back
// by hand.
class ConfigTest : public ::testing::Test {
 protected:
  // Optional, so that SetUp chooses the moment the folder is made and TearDown the moment it goes,
  // after the process has left it.
  std::optional<support::TempDir> dir_;
  RunContext ctx_;
  uint8_t helpPage_ = 1;
  // Made by Fresh. Load and ReadTerminal dereference it, so neither may run before Fresh has.
  std::unique_ptr<Reporter> view_;
  // The result tests false on success, hence the EXPECT_FALSE(Load()) in the tests. The file is
  // found through the working directory, which SetUp has set to the folder ConfigFile() names.
  RunError Load() { return LoadProgramConfig(ctx_.configFile, ctx_.config, *view_); }
  // Takes the folder and file name from ctx_.config. After Fresh alone these are the built-in
  // values, which lead to TerminalFile() through the mapped drive C.
  RunError ReadTerminal() { return ReadTerminalConfig(ctx_.config, ctx_.terminal, *view_); }
  fs::path root_;
  fs::path startDir_;
  // Keeps "not set" apart from "set to nothing", so that TearDown can unset a variable instead of
  // leaving it empty.
  struct SavedVariable {
    bool set;
    std::string value;
  };
  std::vector<SavedVariable> savedEnvironment_;  // given back to later tests

  void SetUp() override {
    // The static is initialised once per process, so the handler is registered once however many
    // tests run; the comma expression merely gives it a value.
    static bool guarded = (std::atexit(FailIfEndedEarly), true);
    (void)guarded;
    gMustReturn = true;
    startDir_ = fs::current_path();
    for (const char* name : kEnvironment) {
      const char* value = std::getenv(name);
      savedEnvironment_.push_back({value != nullptr, value ? value : ""});
    }
    // A short tag: a main directory given as a path must fit in 40 characters.
    dir_.emplace("cfg");
    root_ = dir_->Path();
    fs::create_directories(root_ / "cwd");
    fs::create_directories(root_ / "c" / "TPK");
    fs::current_path(root_ / "cwd");
    setenv("HDRSIFT_DRIVE_C", (root_ / "c").c_str(), 1);
    unsetenv("HDRSIFT_DRIVE_D");
    // Keys for the prompts the readers show, so that a key wait is answered without a person at
    // the keyboard.
    setenv("HDRSIFT_KEYS", "xxxxxx", 1);
    setenv("HDRSIFT_SCREENS", Transcript().c_str(), 1);
    // Comes last because starting the display depends on the variables set above.
    Fresh();
  }

  // Start values, a new key script and an empty transcript, for each case.
  void Fresh() {
    // The old transcript goes before the display starts, so that Screens() returns the current
    // case's screens alone. Removing a file that is not there is no error.
    fs::remove(Transcript());
    std::string problem;
    ASSERT_TRUE(platform::DisplayStart(problem)) << problem;
    ctx_ = RunContext{};
    view_ = MakeScreenView(helpPage_);
  }

  // The order matters: the flag is cleared first so that a normal program end passes the exit
  // handler, and the working directory moves back before dir_.reset() removes the folder it was
  // in.
  void TearDown() override {
    gMustReturn = false;
    fs::current_path(startDir_);
    dir_.reset();
    for (size_t i = 0; i < savedEnvironment_.size(); ++i) {
      if (savedEnvironment_[i].set) setenv(kEnvironment[i], savedEnvironment_[i].value.c_str(), 1);
      else unsetenv(kEnvironment[i]);
    }
  }

  // This and the two paths below are built from root_, so they mean something only once SetUp has
  // set it.
  std::string Transcript() const { return (root_ / "screens.txt").string(); }
  fs::path ConfigFile() const { return root_ / "cwd" / "HDR-SIFT.CFG"; }
  fs::path TerminalFile() const { return root_ / "c" / "TPK" / "CONFIG.TPK"; }

  std::vector<Screen> Screens() const { return support::ReadTranscript(Transcript()).screens; }


  // A program configuration of all 24 parameter lines, the FBB 7.00 set.
  static std::vector<std::string> ParameterLines() {
    // Tests change lines by index: 0 terminal file name, 1 to 3 the main, lists and capture
    // folders, 4 private list, 5 first-line pattern, 6 date format, 7 month names, then 8 to 23 as
    // eight pairs of position and length. Index 13, for example, is the sixth number and so the
    // length of the third pair. Inserting a line here shifts the indexes the tests use.
    return {"CONFIG.TPK", "C:\\TPK\\", "C:\\TPK\\LISTS\\", "C:\\TPK\\CAPTURE\\", "MSG_PRIV",
            "Msg#   TSLD  Dim  To", "MMDD", "Jan/Feb/Mar/Apr/May/Jun/Jul/Aug/Sep/Oct/Nov/Dec",
            "1", "6", "8", "4", "12", "6", "19", "6", "25", "7", "33", "6", "40", "4", "50", "35"};
  }
};

// Row and column count from 0. The column is checked before compare, which throws when it starts
// beyond the end of the string; a row that ends inside the text simply compares unequal.
bool Shows(const Screen& s, size_t column, size_t row, const std::string& text) {
  return row < s.rows.size() && column <= s.rows[row].size() &&
         s.rows[row].compare(column, text.size(), text) == 0;
}

// ---------------------------------------------------------------- example

TEST(ExampleConfigText, IsByteExact) {
  std::string text = ExampleConfigText();
  EXPECT_EQ(text.size(), 1697u);
  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at CR LF only. When the loop ends, start is just after the last pair, so equality with
  // the text's size proves there is no unfinished last line.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  ASSERT_EQ(lines.size(), 54u);
  // A lone CR or LF would have stayed inside a line of the split above, and this finds it.
  for (const std::string& line : lines)
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;

  struct Case {
    size_t number;
    const char* text;
  };
  const Case cases[] = {
      {1, "#  Configuration file for HDR-SIFT.  Rename to HDR-SIFT.CFG before use."},
      {2, "#"},
      {9, "C:\\TPK\\"},
      {17, "# N.B. Directory names above must have trailing \\  (40 characters maximum)"},
      {22, "# Example 6: Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)"},
      {23, "Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)"},
      {35, "# parts of a message header.  Numbers run position, number of characters. "},
      {38, "#^      ^   ^      ^     ^       ^      ^         ^"},
      {39, "1  Msg#"},
      {54, "35"},
  };
  for (const Case& c : cases) EXPECT_EQ(lines[c.number - 1], c.text) << "line " << c.number;
}

TEST_F(ConfigTest, ExampleReadBackGivesBuiltInValues) {
  WriteWholeFile(ConfigFile(), ExampleConfigText());
  EXPECT_FALSE(Load());
  const ProgramConfigRecord defaults;
  // A missing file would give the same default values, so this check is what shows that the
  // example was really read.
  EXPECT_FALSE(ctx_.configFile.missing);
  EXPECT_EQ(ctx_.config.terminalConfigName, defaults.terminalConfigName);
  EXPECT_EQ(ctx_.config.mainDir, defaults.mainDir);
  EXPECT_EQ(ctx_.config.listsDir, defaults.listsDir);
  EXPECT_EQ(ctx_.config.captureDir, defaults.captureDir);
  EXPECT_EQ(ctx_.config.privateListName, defaults.privateListName);
  EXPECT_EQ(ctx_.config.firstLinePattern, defaults.firstLinePattern);  // 75 cut to 40
  EXPECT_EQ(ctx_.config.dateFormat, defaults.dateFormat);
  EXPECT_EQ(ctx_.config.monthNames, defaults.monthNames);
  // Position and length of each field, positions counting from 1, in the order of the number lines
  // in the example.
  const int numbers[8][2] = {{1, 6}, {8, 4}, {12, 6}, {19, 6}, {25, 7}, {33, 6}, {40, 4}, {50, 35}};
  for (int e = 1; e <= 8; ++e) {
    EXPECT_EQ(ctx_.config.fieldTable[e - 1].position, numbers[e - 1][0]) << "entry " << e;
    EXPECT_EQ(ctx_.config.fieldTable[e - 1].length, numbers[e - 1][1]) << "entry " << e;
  }
}

// A configuration that cannot be opened leaves the defaults and writes the
// example, replacing an older one; a read-only example only loses the notice.
TEST_F(ConfigTest, MissingConfigWritesExampleButNeverOverAnExistingOne) {
  struct Case {
    const char* name;
    bool exampleThere;
    const char* notice;
  };
  const Case cases[] = {{"absent", false, "Made a HDR_SIFT.CFG file. Must be renamed"},
                        {"an edited example is there", true, "HDR_SIFT.CFG is already there: not replaced"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    fs::path example = root_ / "cwd" / "HDR_SIFT.CFG";
    // The configuration must be absent to reach this path, and the example is put back only for
    // the case that wants one.
    fs::remove_all(ConfigFile());
    fs::remove(example);
    if (c.exampleThere) WriteWholeFile(example, "edited");

    // A missing configuration is no error: the run goes on with the defaults after the notice.
    EXPECT_FALSE(Load());

    EXPECT_TRUE(ctx_.configFile.missing);
    const ProgramConfigRecord defaults;
    EXPECT_EQ(ctx_.config.mainDir, defaults.mainDir);
    EXPECT_EQ(ctx_.config.monthNames, defaults.monthNames);
    // An example the user has already edited must keep its text; the notice on row 7 then says
    // that it was not replaced.
    EXPECT_EQ(ReadWholeFile(example), c.exampleThere ? "edited" : ExampleConfigText());
    std::vector<Screen> screens = Screens();
    ASSERT_EQ(screens.size(), 1u);  // the one key wait
    EXPECT_TRUE(Shows(screens[0], 25, 3, "HDR-SIFT.CFG file is missing!"));
    EXPECT_TRUE(Shows(screens[0], 21, 5, "FBB 7.00 and C:\\ defaults will be used"));
    EXPECT_TRUE(Shows(screens[0], 19, 7, c.notice));
    // The beep is looked for in the raw transcript text, beside the parsed screens.
    EXPECT_NE(ReadWholeFile(Transcript()).find("=== beep ==="), std::string::npos);
  }
}

// ----------------------------------------------------------- parameters

TEST_F(ConfigTest, ParameterLinesAreCutAndUpperCased) {
  // Each changed line goes beyond its limit or differs in case: the terminal file name is cut to
  // 12 characters and keeps its case, the pattern to 40, and the date format to 10, so
  // "dd-mmm/yyyy-long" becomes "DD-MMM/YYY". Folder and list name are upper-cased, the month names
  // are not.
  std::vector<std::string> lines = ParameterLines();
  lines[0] = "config-2.tpk_and_more";
  lines[1] = "c:\\tpk\\";
  lines[4] = "msg_priv";
  lines[5] = std::string("Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)");
  lines[6] = "dd-mmm/yyyy-long";
  // Dots separate the names here where the usual line has slashes. With three names given, the
  // fourth is empty rather than the built-in one.
  lines[7] = "jan.feb.mar";
  // Inserted after the edits by index, since it moves the lines behind it down by one. As a
  // comment it does not count as a parameter.
  lines.insert(lines.begin() + 3, "# a comment between parameter lines");
  WriteWholeFile(ConfigFile(), CrLfLines(lines) + "ignored after the numbers\r\n");
  EXPECT_FALSE(Load());
  EXPECT_EQ(ctx_.config.terminalConfigName, "config-2.tpk");
  EXPECT_EQ(ctx_.config.mainDir, "C:\\TPK\\");
  EXPECT_EQ(ctx_.config.privateListName, "MSG_PRIV");
  EXPECT_EQ(ctx_.config.firstLinePattern, "Msg#   TSLD  Dim  To    @ BBS   From   D");
  EXPECT_EQ(ctx_.config.dateFormat, "DD-MMM/YYY");
  EXPECT_EQ(ctx_.config.monthLine, "jan.feb.mar");
  EXPECT_EQ(ctx_.config.monthNames[0], "jan");
  EXPECT_EQ(ctx_.config.monthNames[2], "mar");
  EXPECT_EQ(ctx_.config.monthNames[3], "");
}

// The paging prompt comes from a line after the sixteen numbers that starts
// with PROMPT=; any other line there still means nothing, so an older file
// gives no prompt.
TEST_F(ConfigTest, PagingPromptLineAfterTheNumbers) {
  struct Case {
    const char* name;
    std::vector<std::string> after;  // the lines after the numbers
    const char* prompt;
  } cases[] = {
      {"none", {}, ""},
      {"another line", {"ENTER = continue ->"}, ""},
      {"given", {"# a comment", "PROMPT=ENTER = continue, A = Abort, R/V # = Read message # ->"},
       "ENTER = continue, A = Abort, R/V # = Read message # ->"},
      {"any case, blanks kept", {"ignored", "prompt=<CR> = Continue..> "}, "<CR> = Continue..> "},
      {"empty", {"PROMPT="}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    std::vector<std::string> lines = ParameterLines();
    // ParameterLines ends with the sixteenth number, so appended lines fall in the part where
    // PROMPT= is recognised. The cases fix that the keyword may have any case, that a trailing
    // blank belongs to the prompt, and that comments or other lines may come before it.
    lines.insert(lines.end(), c.after.begin(), c.after.end());
    WriteWholeFile(ConfigFile(), CrLfLines(lines));
    EXPECT_FALSE(Load());
    EXPECT_EQ(ctx_.config.pagingPrompt, c.prompt);
  }
  // Before the numbers end, the line is a parameter line like any other.
  Fresh();
  std::vector<std::string> lines = ParameterLines();
  // Index 5 is the first-line pattern, so the text is stored there whole and pagingPrompt stays
  // empty.
  lines[5] = "PROMPT=x";
  WriteWholeFile(ConfigFile(), CrLfLines(lines));
  EXPECT_FALSE(Load());
  EXPECT_EQ(ctx_.config.firstLinePattern, "PROMPT=x");
  EXPECT_EQ(ctx_.config.pagingPrompt, "");
}

TEST_F(ConfigTest, ShortFileKeepsDefaultsButEmptiesMonthNames) {
  // Three parameters follow the comment, the third of them empty, and then the file ends.
  // Parameters that were not reached keep their defaults, except the month names, which end up
  // empty.
  WriteWholeFile(ConfigFile(), CrLfLines({"# only", "CONFIG", "C:\\OTHER\\", ""}));
  EXPECT_FALSE(Load());
  const ProgramConfigRecord defaults;
  EXPECT_EQ(ctx_.config.terminalConfigName, "CONFIG");
  EXPECT_EQ(ctx_.config.mainDir, "C:\\OTHER\\");
  EXPECT_EQ(ctx_.config.listsDir, "");  // an empty line is an empty parameter
  EXPECT_EQ(ctx_.config.captureDir, defaults.captureDir);
  EXPECT_EQ(ctx_.config.FieldOf(Field::Text).length, defaults.FieldOf(Field::Text).length);
  for (const std::string& name : ctx_.config.monthNames) EXPECT_EQ(name, "");
}

// A main directory given as a path is upper-cased like any other and still
// found, so the free-space check measures it instead of ending the run.
TEST_F(ConfigTest, PathMainDirPassesTheFreeSpaceCheck) {
  std::vector<std::string> lines = ParameterLines();
  // The folder on disk is "TPK" but the line says "tpk" and is upper-cased on reading, so finding
  // it depends on a lookup that ignores case.
  lines[1] = (root_ / "c" / "tpk").string() + "/";
  // A longer path would be cut at 40 characters and name another folder, so the test stops here
  // with a clear reason.
  ASSERT_LE(lines[1].size(), 40u) << "temporary directory too deep for a main directory";
  WriteWholeFile(ConfigFile(), CrLfLines(lines));
  EXPECT_FALSE(Load());
  std::string expected = lines[1];
  // The cast keeps bytes above 0x7F from reaching toupper as negative values, for which its
  // behaviour is undefined.
  for (char& ch : expected) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(ctx_.config.mainDir, expected);
}

TEST_F(ConfigTest, NumberLinesKeepTheLowByte) {
  struct Case {
    const char* line;
    uint8_t value;
  };
  // Only the low byte is kept: 300 - 256 = 44, and -5 becomes 256 - 5 = 251. A $ marks
  // hexadecimal, so $12 is 18. Blanks before the number and text after it do no harm.
  const Case cases[] = {{"1  Msg#", 1}, {"  6", 6}, {"$12", 18}, {"300", 44}, {"-5", 251}};
  for (const Case& c : cases) {
    Fresh();
    std::vector<std::string> lines = ParameterLines();
    lines[8 + 5] = c.line;  // the sixth number: the size field's length
    WriteWholeFile(ConfigFile(), CrLfLines(lines));
    EXPECT_FALSE(Load());
    EXPECT_EQ(ctx_.config.FieldOf(Field::Size).length, c.value) << c.line;
  }
}

// The reader returns the error; the driver shows it and ends the run.
TEST_F(ConfigTest, FaultyLinesAreErrors) {
  struct Case {
    int lineIndex;
    const char* line;
    const char* error;
  };
  // Indexes follow ParameterLines. 256 at index 8 has a low byte of 0 and is refused as a
  // position, while 300 passes as a length in the test above. An empty line is an empty parameter
  // among the text lines but an error among the numbers. The name CONFI fails where CONFIG alone
  // is accepted in the short-file test.
  const Case cases[] = {
      {8, "256", "Error!  Numbers HDR-SIFT.CFG"}, {9, "x", "Error!  Numbers HDR-SIFT.CFG"},
      {23, "$0C", "Error!  Numbers HDR-SIFT.CFG"}, {12, "", "Error!  Numbers HDR-SIFT.CFG"},
      {0, "TPK.CFG", "Error!  HDR-SIFT.CFG"},         {0, "CONFI", "Error!  HDR-SIFT.CFG"},
      {1, "D:\\TPK\\", "Error! No such drive! D:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Fresh();
    std::vector<std::string> lines = ParameterLines();
    lines[c.lineIndex] = c.line;
    WriteWholeFile(ConfigFile(), CrLfLines(lines));
    RunError e = Load();
    EXPECT_EQ(e.kind, RunError::Kind::File);
    // The message is put together from the returned status, name and note, as nothing has been
    // shown on the screen for it yet.
    EXPECT_EQ(ErrorLine(e.status, e.name + e.note), c.error);
  }
}

TEST(ConfigDateFormat, DeriveDateFormatFindsTheLetters) {
  struct Case {
    const char* format;
    bool mmdd;
    uint8_t letters, day, month, year;
  };
  // Positions count from 1 and 0 means absent. DD-MMM has its day at 1, three month letters from 4
  // and no year; YYMMDD has year 1, month 3, day 5. MMDD is a case of its own: the flag is set and
  // the other values stay 0.
  const Case cases[] = {{"MMDD", true, 0, 0, 0, 0},
                        {"DD-MMM", false, 3, 1, 4, 0},
                        {"DD/MM/YY", false, 2, 1, 4, 7},
                        {"YYMMDD", false, 2, 5, 3, 1}};
  for (const Case& c : cases) {
    ProgramConfigRecord config;
    config.dateFormat = c.format;
    DeriveDateFormat(config);
    EXPECT_EQ(config.mmddFormat, c.mmdd) << c.format;
    EXPECT_EQ(config.monthLetterCount, c.letters) << c.format;
    EXPECT_EQ(config.dayPos, c.day) << c.format;
    EXPECT_EQ(config.monthPos, c.month) << c.format;
    EXPECT_EQ(config.yearPos, c.year) << c.format;
  }
}

// ------------------------------------------------------------ CONFIG.TPK

std::vector<std::string> Numbered(const std::string& prefix, int count,
                                  const std::string& suffix = "") {
  // Counting starts at 101, so each number has three digits: with the prefix "E" and a suffix of
  // two blanks the first is "E101  ", exactly the six characters of a stored value.
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(100 + i) + suffix);
  return lines;
}

// Takes the first list by value, so it can be extended and returned without touching the caller's.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(ConfigTest, TerminalConfigLines) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string myCall, homeBbs;
    std::vector<std::string> exclusions, tags;
  };
  // 12 characters plus 4988 make a line of 5000. It must neither end the reading nor spoil the
  // next line, and its value is cut to six letters like any other.
  const std::string longLine = "BR RXMSG TO " + std::string(4988, 'n');
  // Calls, tags and exclusions are stored upper-cased in exactly six characters, cut or padded
  // with blanks. The last MYCALL wins, but the first FE whose value is not a number: "2" and "$1F"
  // are passed over, "12 X" is not. In the column case the X stands at column 41, beyond the 40
  // that count, so the tag is blank. The binary strings carry an explicit length because a zero
  // byte would otherwise end them. Of 20 exclusions 19 are kept, and of 51 tags 50.
  const Case cases[] = {
      {"call cut to 6", {"MYCALL VK2XYZ-1", "FE XX9AB"}, "VK2XYZ", "XX9AB", {}, {}},
      {"call padded", {"MYCALL AB1", "FE XX9AB"}, "AB1   ", "XX9AB", {}, {}},
      {"empty call", {"MYCALL ", "FE XX9AB"}, "      ", "XX9AB", {}, {}},
      {"last call wins, others not calls",
       {"MYCALL AB1", "MYCALL CD2", "MYCALL=X", "MYCALLX", "FE XX9AB"}, "CD2   ", "XX9AB", {}, {}},
      {"lower case", {"mycall ab1", "fe xx9ab", "br rxmsg to news", "# nomsg ab cd"},
       "AB1   ", "XX9AB", {"AB CD "}, {"NEWS  "}},
      {"tag kinds",
       {"MYCALL AB1", "FE XX9AB", "BR RXMSG TO TPK", "BR RXMSG FROM VK2XYZ", "BR RXMSG BBS WW",
        "BR RXMSG AT X", "BR RXMSG"},
       "AB1   ", "XX9AB", {}, {"TPK   ", "VK2XYZ", "WW    "}},
      {"numbers passed over", {"MYCALL AB1", "FE 2", "FE  $1F", "FE XX9AB", "FE YY1"}, "AB1   ",
       "XX9AB", {}, {}},
      {"blank spoils a number", {"MYCALL AB1", "FE 12 X"}, "AB1   ", "12 X", {}, {}},
      {"bare FE", {"MYCALL AB1", "FE"}, "AB1   ", "", {}, {}},
      {"trailing blanks of the home BBS", {"MYCALL AB1", "FE AB   "}, "AB1   ", "AB", {}, {}},
      {"beyond column 40",
       {"MYCALL AB1", "FE XX9AB", std::string(40, '-') + "MYCALL ZZ9ZZ",
        "BR RXMSG FROM" + std::string(27, ' ') + "X"},
       "AB1   ", "XX9AB", {}, {"      "}},
      {"binary and long lines",
       {std::string("MYCALL A\0B\xff", 11), std::string("\0\0FE Q", 6), longLine, "FE XX9AB"},
       std::string("A\0B\xff  ", 6), "XX9AB", {}, {"NNNNNN"}},
      {"19 exclusions", Join({"MYCALL AB1", "FE XX9AB"}, Numbered("# NOMSG E", 20)), "AB1   ",
       "XX9AB", Numbered("E", 19, "  "), {}},
      {"50 tags", Join({"MYCALL AB1", "FE XX9AB"}, Numbered("BR RXMSG TO T", 51)), "AB1   ",
       "XX9AB", {}, Numbered("T", 50, "  ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    WriteWholeFile(TerminalFile(), CrLfLines(c.lines));
    // No program configuration is loaded here; the built-in folder and file name left by Fresh
    // lead to the file just written.
    EXPECT_FALSE(ReadTerminal());
    EXPECT_EQ(ctx_.terminal.myCall, c.myCall);
    EXPECT_EQ(ctx_.terminal.homeBbs, c.homeBbs);
    EXPECT_EQ(ctx_.terminal.exclusionValues, c.exclusions);
    EXPECT_EQ(ctx_.terminal.tagValues, c.tags);
  }
}

TEST_F(ConfigTest, UnusableTerminalConfigIsAnErrorAfterTheInstallationHelp) {
  struct Case {
    const char* name;
    bool present;
    std::vector<std::string> lines;
    const char* error;
  };
  // A bare MYCALL without the blank after it is no call line, whereas "MYCALL " above gives a call
  // of six blanks. "FE 2" is passed over as a number, so no home BBS remains.
  const Case cases[] = {
      {"missing", false, {}, "Error! File not found C:\\TPK\\CONFIG.TPK"},
      {"no call sign", true, {"FE XX9AB", "MYCALL"}, "Error!  C:\\TPK\\CONFIG.TPK"},
      {"no home BBS", true, {"MYCALL AB1", "FE 2"}, "Error!  C:\\TPK\\CONFIG.TPK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Clears what an earlier case wrote, so that the missing case stays missing wherever it stands
    // in the table.
    fs::remove(TerminalFile());
    if (c.present) WriteWholeFile(TerminalFile(), CrLfLines(c.lines));
    RunError e = ReadTerminal();
    EXPECT_EQ(ErrorLine(e.status, e.name + e.note), c.error);
    std::vector<Screen> screens = Screens();
    ASSERT_GE(screens.size(), 2u);  // the report, the help
    const Screen& report = screens.front();
    EXPECT_TRUE(Shows(report, 28, 10, "Problem with"));
    EXPECT_TRUE(Shows(report, 41, 10, "CONFIG.TPK"));
    // Compares two truths: the line about the home BBS or MYCALL has to appear when the file was
    // there but incomplete, and must not appear when the file itself was missing.
    EXPECT_EQ(Shows(report, 25, 11, "Can't find home BBS or MYCALL"), c.present);
    EXPECT_TRUE(Shows(report, 25, 12, "Please check the installation"));
    EXPECT_TRUE(Shows(screens[1], 2, 5, "Installation"));  // help page 5
  }
}

}  // namespace
