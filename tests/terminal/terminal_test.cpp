// The terminal display as a user sees it: the probe draws known cells with
// the console primitives and reports every key byte it reads; the tests read
// the cells back from a libvterm screen and type keys as a terminal does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/whole_file.h"
#include "vterm_session.h"

namespace {

// A colour a cell should show: an RGB value, or an index of the terminal's
// colour table and (8 colours) whether bold brightens it.
struct Colour {
  bool indexed = false;
  uint32_t value = 0;
  bool bold = false;
};

Colour Rgb(uint32_t v) { return {false, v, false}; }
Colour Index(uint32_t i, bool bold = false) { return {true, i, bold}; }

std::string Describe(const Cell& c) {
  char text[160];
  std::snprintf(text, sizeof text, "fg %06X%s bg %06X%s%s%s", c.fg,
                c.fgIndexed ? (" (index " + std::to_string(c.fgIndex) + ")").c_str() : "", c.bg,
                c.bgIndexed ? (" (index " + std::to_string(c.bgIndex) + ")").c_str() : "",
                c.bold ? " bold" : "", c.blink ? " blink" : "");
  return text;
}

::testing::AssertionResult Shows(const Session& s, int column, int row, const Colour& fg,
                                 const Colour& bg) {
  Cell c = CellAt(s, column, row);
  bool fgOk = fg.indexed ? c.fgIndexed && uint32_t(c.fgIndex) == fg.value : c.fg == fg.value;
  bool bgOk = bg.indexed ? c.bgIndexed && uint32_t(c.bgIndex) == bg.value : c.bg == bg.value;
  if (fgOk && bgOk && c.bold == fg.bold) return ::testing::AssertionSuccess();
  char want[96];
  std::snprintf(want, sizeof want, "fg %s%06X%s bg %s%06X", fg.indexed ? "index " : "#", fg.value,
                fg.bold ? " bold" : "", bg.indexed ? "index " : "#", bg.value);
  return ::testing::AssertionFailure() << "cell (" << column << "," << row << ") shows "
                                       << Describe(c) << ", expected " << want;
}

// The probe in a pseudo-terminal, with its key file in a folder of its own.
class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty()) << "cannot make a temporary folder";
    keyFile_ = dir_ + "/keys";
  }
  void TearDown() override { EndSession(s_); }

  // Starts the probe and waits for its first complete screen.
  ::testing::AssertionResult Start(Launch launch, bool poll = false) {
    launch.argv = {TERMINAL_PROBE, keyFile_};
    if (poll) launch.argv.push_back("poll");
    launch.directory = dir_;
    std::string error = StartSession(s_, launch);
    if (!error.empty()) return ::testing::AssertionFailure() << error;
    if (!WaitForWaitFrame(s_, 0))
      return ::testing::AssertionFailure()
             << "no complete frame within 5 s; the terminal shows:\n" << ScreenText(s_)
             << "output: " << s_.output.substr(0, 400);
    return ::testing::AssertionSuccess();
  }

  std::string Keys() const { return support::ReadWholeFile(keyFile_); }

  // Waits until the probe has written `count` key bytes.
  bool WaitForKeys(size_t count, int timeoutMs = 3000) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
      if (Keys().size() >= count) return true;
      Pump(s_, 20);
    }
    return Keys().size() >= count;
  }

  // Removed with the fixture, after TearDown has stopped what ran in it.
  support::TempDir temp_{"probe"};
  std::string dir_ = temp_.Path().string(), keyFile_;
  Session s_;
};

// ---- what the screen shows ----

struct DisplayCase {
  const char* term;
  Colour blue, white, green, red, yellow, darkRed;
  bool altScreen;  // xterm-direct2 and linux describe no alternate screen
};

TEST_F(ProbeTest, CellsShowTheGlyphsAndThePaletteColours) {
  // Palette: index 3 = 11h (#0055AA), 5 = 24h (#FF0000), 2 = #00AA00,
  // 4 = #AA0000, 14 = #FFFF55, 15 = #FFFFFF.
  const DisplayCase cases[] = {
      {"xterm-direct2", Rgb(0x0055AA), Rgb(0xFFFFFF), Rgb(0x00AA00), Rgb(0xFF0000),
       Rgb(0xFFFF55), Rgb(0xAA0000), false},
      // The nearest in the 256-colour cube: #005FAF, #FFFFFF, #00AF00, #FF0000,
      // #FFFF5F, #AF0000 (libvterm's own table for the cube differs, so the
      // indices are compared).
      {"xterm-256color", Index(25), Index(231), Index(34), Index(196), Index(227), Index(124),
       true},
      // 8 colours, bold for the bright half: the blinking warning (#FF0000)
      // is bright red, not the nearer dark red, to stay readable on blue.
      {"xterm", Index(4), Index(7, true), Index(2), Index(1, true), Index(3, true), Index(1),
       true},
      {"linux", Index(4), Index(7, true), Index(2), Index(1, true), Index(3, true), Index(1),
       false},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.term);
    Launch launch;
    launch.term = c.term;
    ASSERT_TRUE(Start(launch));
    Session& s = s_;
    EXPECT_EQ(TextAt(s, 2, 1, 14), "Terminal probe");
    EXPECT_EQ(TextAt(s, 34, 9, 4), "╔══╗");
    EXPECT_EQ(TextAt(s, 17, 7, 2), "↑↓");
    EXPECT_EQ(TextAt(s, 4, 13, 7), "WARNING");
    EXPECT_EQ(TextAt(s, 79, 24, 1), "#");
    EXPECT_TRUE(Shows(s, 0, 0, c.white, c.blue));
    EXPECT_TRUE(Shows(s, 60, 20, c.white, c.blue));
    EXPECT_TRUE(Shows(s, 35, 9, c.white, c.green));
    EXPECT_TRUE(Shows(s, 18, 7, c.yellow, c.green));
    EXPECT_TRUE(Shows(s, 4, 13, c.red, c.blue));
    EXPECT_TRUE(Shows(s, 79, 24, c.yellow, c.darkRed));
    EXPECT_TRUE(CellAt(s, 4, 13).blink);
    EXPECT_TRUE(CellAt(s, 10, 13).blink);
    EXPECT_FALSE(CellAt(s, 3, 13).blink);
    EXPECT_FALSE(CellAt(s, 11, 13).blink);
    int column = -1, row = -1;
    CursorAt(s, column, row);
    EXPECT_EQ(column, 10);
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.altScreen, c.altScreen);
    EndSession(s_);
    s_ = Session{};
  }
}

TEST_F(ProbeTest, AreaBeyondTheScreenShowsTheBorderColour) {
  Launch launch;
  launch.term = "xterm-direct2";
  launch.rows = 30;
  launch.columns = 100;
  ASSERT_TRUE(Start(launch));
  EXPECT_EQ(TextAt(s_, 34, 9, 4), "╔══╗");
  // Border 11h is #0055AA.
  for (auto [column, row] : {std::pair{80, 0}, {99, 24}, {0, 25}, {99, 29}}) {
    Cell c = CellAt(s_, column, row);
    EXPECT_EQ(c.bg, 0x0055AAu) << "(" << column << "," << row << ") " << Describe(c);
    EXPECT_EQ(c.ch, U' ');
  }
}

// ---- keys ----

struct KeyCase {
  const char* name;
  VTermKey key;  // VTERM_KEY_NONE: type `ch`
  uint32_t ch;
  VTermModifier mod;
  std::string bytes;  // what the probe must read
};

// Keys read by ReadKey, or first seen by the keyboard-ready poll of WaitKey.
class KeyTest : public ProbeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KeyTest, KeysReachTheProgramAsDosBytes) {
  const KeyCase cases[] = {
      {"F1", FunctionKey(1), 0, VTERM_MOD_NONE, std::string("\x00\x3B", 2)},
      {"F10", FunctionKey(10), 0, VTERM_MOD_NONE, std::string("\x00\x44", 2)},
      {"Up", VTERM_KEY_UP, 0, VTERM_MOD_NONE, std::string("\x00\x48", 2)},
      {"Down", VTERM_KEY_DOWN, 0, VTERM_MOD_NONE, std::string("\x00\x50", 2)},
      {"Left", VTERM_KEY_LEFT, 0, VTERM_MOD_NONE, std::string("\x00\x4B", 2)},
      {"Right", VTERM_KEY_RIGHT, 0, VTERM_MOD_NONE, std::string("\x00\x4D", 2)},
      {"PgUp", VTERM_KEY_PAGEUP, 0, VTERM_MOD_NONE, std::string("\x00\x49", 2)},
      {"PgDn", VTERM_KEY_PAGEDOWN, 0, VTERM_MOD_NONE, std::string("\x00\x51", 2)},
      {"Home", VTERM_KEY_HOME, 0, VTERM_MOD_NONE, std::string("\x00\x47", 2)},
      {"End", VTERM_KEY_END, 0, VTERM_MOD_NONE, std::string("\x00\x4F", 2)},
      {"Enter", VTERM_KEY_ENTER, 0, VTERM_MOD_NONE, "\x0D"},
      {"Esc", VTERM_KEY_ESCAPE, 0, VTERM_MOD_NONE, "\x1B"},
      {"Backspace", VTERM_KEY_BACKSPACE, 0, VTERM_MOD_NONE, "\x08"},
      {"Tab", VTERM_KEY_TAB, 0, VTERM_MOD_NONE, "\x09"},
      {"Ctrl-C", VTERM_KEY_NONE, 'c', VTERM_MOD_CTRL, "\x03"},
      {"letter", VTERM_KEY_NONE, 'a', VTERM_MOD_NONE, "a"},
      {"digit", VTERM_KEY_NONE, '7', VTERM_MOD_NONE, "7"},
      {"e acute", VTERM_KEY_NONE, 0xE9, VTERM_MOD_NONE, "\x82"},
      {"euro sign (not in code page 437)", VTERM_KEY_NONE, 0x20AC, VTERM_MOD_NONE, ""},
      {"Alt+L", VTERM_KEY_NONE, 'l', VTERM_MOD_ALT, std::string("\x00\x26", 2)},
      {"Alt+Shift+Q", VTERM_KEY_NONE, 'Q', VTERM_MOD_ALT, std::string("\x00\x10", 2)},
      {"Alt+X", VTERM_KEY_NONE, 'x', VTERM_MOD_ALT, std::string("\x00\x2D", 2)},
  };
  ASSERT_TRUE(Start(Launch{}, GetParam()));
  std::string expected;
  for (const KeyCase& k : cases) {
    SCOPED_TRACE(k.name);
    int frames = s_.waitFrames;
    if (k.key != VTERM_KEY_NONE) SendKey(s_, k.key, k.mod);
    else SendChar(s_, k.ch, k.mod);
    expected += k.bytes;
    if (k.bytes.empty()) {
      Pump(s_, 300);  // time to deliver a byte it must not deliver
      EXPECT_EQ(Hex(Keys()), Hex(expected));
      EXPECT_EQ(s_.waitFrames, frames) << "a key wait for a dropped key";
      continue;
    }
    ASSERT_TRUE(WaitForKeys(expected.size())) << "got " << Hex(Keys());
    EXPECT_EQ(Hex(Keys()), Hex(expected));
    if (&k == &cases[std::size(cases) - 1]) break;
    // One repaint per keystroke: the wait for the scan code of an extended
    // key, which is already there, draws nothing.
    ASSERT_TRUE(WaitForWaitFrame(s_, frames));
    Pump(s_, 60);
    EXPECT_EQ(s_.waitFrames, frames + 1);
  }
  ASSERT_TRUE(WaitForExit(s_));
  EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 0) << s_.status;
}

INSTANTIATE_TEST_SUITE_P(ReadOrPoll, KeyTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WaitKeyThenReadKey" : "ReadKey";
                         });

// ---- window size ----

TEST_F(ProbeTest, SmallWindowAsksToBeEnlargedAndDropsKeys) {
  ASSERT_TRUE(Start(Launch{}));
  Resize(s_, 20, 60);
  ASSERT_TRUE(WaitForWaitFrame(s_, s_.waitFrames));
  EXPECT_NE(ScreenText(s_).find("Please enlarge this window to 80 x 25 or more (now 60 x 20)"),
            std::string::npos)
      << ScreenText(s_);
  SendChar(s_, 'q');
  Pump(s_, 400);
  EXPECT_EQ(Keys(), "");

  int frames = s_.waitFrames;
  Resize(s_, 25, 80);
  ASSERT_TRUE(WaitForWaitFrame(s_, frames));
  EXPECT_EQ(ScreenText(s_).find("enlarge"), std::string::npos) << ScreenText(s_);
  EXPECT_EQ(TextAt(s_, 2, 1, 14), "Terminal probe");
  EXPECT_EQ(TextAt(s_, 34, 9, 4), "╔══╗");
  EXPECT_EQ(TextAt(s_, 79, 24, 1), "#");
  EXPECT_TRUE(Shows(s_, 40, 20, Index(231), Index(25)));
  SendChar(s_, 'k');
  ASSERT_TRUE(WaitForKeys(1));
  EXPECT_EQ(Keys(), "k");
}

TEST_F(ProbeTest, StartInASmallWindowWaitsUntilItIsLargeEnough) {
  Launch launch;
  launch.rows = 20;
  launch.columns = 70;
  ASSERT_TRUE(Start(launch));
  EXPECT_NE(ScreenText(s_).find("(now 70 x 20)"), std::string::npos) << ScreenText(s_);
  int frames = s_.waitFrames;
  Resize(s_, 25, 80);
  ASSERT_TRUE(WaitForWaitFrame(s_, frames));
  EXPECT_EQ(TextAt(s_, 34, 9, 4), "╔══╗");
  EXPECT_TRUE(Shows(s_, 0, 0, Index(231), Index(25)));
}

// ---- giving the terminal back ----

// The modes a shell expects; raw mode clears all of these.
void ExpectUserModes(const Session& s) {
  termios now{};
  ASSERT_EQ(tcgetattr(s.slave, &now), 0);
  const tcflag_t l = ICANON | ECHO | ISIG | IEXTEN, i = ICRNL | IXON, o = OPOST | ONLCR;
  EXPECT_EQ(now.c_lflag & l, s.startModes.c_lflag & l);
  EXPECT_EQ(now.c_iflag & i, s.startModes.c_iflag & i);
  EXPECT_EQ(now.c_oflag & o, s.startModes.c_oflag & o);
}

void ExpectUserScreen(const Session& s) {
  EXPECT_FALSE(s.altScreen) << "still in the alternate screen";
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(RowText(s, 0).substr(0, 13), "USER SCREEN $") << ScreenText(s);
  size_t on = s.output.find("\x1b[?1036s\x1b[?1036h");
  size_t back = s.output.rfind("\x1b[?1036r");
  size_t lastFrame = s.output.rfind("\x1b]7777;");
  EXPECT_NE(on, std::string::npos) << "meta-sends-escape not set";
  EXPECT_NE(back, std::string::npos) << "meta-sends-escape not put back";
  if (back != std::string::npos && lastFrame != std::string::npos) {
    EXPECT_GT(back, lastFrame);
  }
  ExpectUserModes(s);
}

struct EndCase {
  const char* name;
  int signal;  // 0: Alt+X, the program's own end
};

TEST_F(ProbeTest, EveryEndGivesTheUserScreenAndModesBack) {
  const EndCase cases[] = {{"Alt+X", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
                           {"SIGINT", SIGINT}, {"SIGSEGV", SIGSEGV}};
  rlimit noCore{0, 0};  // SIGSEGV is to end the probe, not to leave a core file
  setrlimit(RLIMIT_CORE, &noCore);
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Start(Launch{}));
    ASSERT_TRUE(s_.altScreen);
    if (c.signal) kill(s_.pid, c.signal);
    else SendChar(s_, 'x', VTERM_MOD_ALT);
    ASSERT_TRUE(WaitForExit(s_));
    if (c.signal == SIGSEGV) {
      EXPECT_TRUE(WIFSIGNALED(s_.status) && WTERMSIG(s_.status) == c.signal) << s_.status;
    } else if (c.signal) {
      // Noted, and acted on at the next key wait: the program ends itself.
      EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 128 + c.signal) << s_.status;
    } else {
      EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 0) << s_.status;
    }
    ExpectUserScreen(s_);
    EndSession(s_);
    s_ = Session{};
  }
}

// A user who cannot enlarge the window must still be able to leave: of all
// keys only Ctrl-C and Alt+X get through while the window is too small.
TEST_F(ProbeTest, InASmallWindowOnlyTheEndingKeysGetThrough) {
  Launch launch;
  launch.rows = 20;
  launch.columns = 60;
  ASSERT_TRUE(Start(launch));
  ASSERT_NE(ScreenText(s_).find("(now 60 x 20)"), std::string::npos) << ScreenText(s_);
  SendChar(s_, 'q');
  SendKey(s_, FunctionKey(1));
  SendChar(s_, 'l', VTERM_MOD_ALT);
  SendKey(s_, VTERM_KEY_ENTER);
  SendChar(s_, 'c', VTERM_MOD_CTRL);
  ASSERT_TRUE(WaitForKeys(1));
  SendChar(s_, 'x', VTERM_MOD_ALT);
  ASSERT_TRUE(WaitForExit(s_)) << "still running; keys read: " << Hex(Keys());
  EXPECT_EQ(Hex(Keys()), "03 00 2D");
  EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 0) << s_.status;
  ExpectUserScreen(s_);
}

bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'T';
}

// The program stopped as a shell's job (by `stop`) gives the terminal back
// to the user.
void StopAndExpectTheTerminalBack(Session& s, pid_t program, const std::function<void()>& stop) {
  stop();
  for (int i = 0; i < 100 && !Stopped(program); ++i) Pump(s, 20);
  ASSERT_TRUE(Stopped(program)) << "the program did not stop";
  Pump(s, 50);
  EXPECT_FALSE(s.altScreen);
  ExpectUserModes(s);
}

// SIGCONT (the shell's fg) draws the screen again, and the program goes on:
// Alt+X ends it.
void ContinueAndExpectTheScreenBack(Session& s, pid_t program, const std::function<void()>& drawn) {
  int frames = s.waitFrames;
  kill(program, SIGCONT);
  ASSERT_TRUE(WaitForWaitFrame(s, frames));
  EXPECT_TRUE(s.altScreen);
  EXPECT_EQ(TextAt(s, 34, 9, 4), "╔══╗");
  drawn();
  SendChar(s, 'x', VTERM_MOD_ALT);
  ASSERT_TRUE(WaitForExit(s));
  EXPECT_TRUE(WIFEXITED(s.status) && WEXITSTATUS(s.status) == 0) << s.status;
}

TEST_F(ProbeTest, StopGivesTheTerminalBackAndContinueRedraws) {
  Launch launch;
  launch.jobControl = true;
  ASSERT_TRUE(Start(launch));
  pid_t program = ProgramPid(s_);
  ASSERT_GT(program, 0);
  StopAndExpectTheTerminalBack(s_, program, [&] { kill(program, SIGTSTP); });
  if (HasFatalFailure()) return;
  EXPECT_EQ(RowText(s_, 0).substr(0, 13), "USER SCREEN $");
  ContinueAndExpectTheScreenBack(s_, program, [&] { EXPECT_TRUE(Shows(s_, 0, 0, Index(231), Index(25))); });
  ExpectUserScreen(s_);
}

// Outside a UTF-8 locale no UTF-8 byte goes to the terminal: the frames
// come from its own line-drawing set, with single lines, and the arrows as
// ASCII stand-ins.
TEST_F(ProbeTest, APosixLocaleGetsTheTerminalsLineDrawing) {
  for (const char* lang : {"C", "POSIX"}) {
    SCOPED_TRACE(lang);
    Launch launch;
    launch.env.push_back(std::string("LANG=") + lang);
    ASSERT_TRUE(Start(launch));
    EXPECT_EQ(TextAt(s_, 2, 1, 14), "Terminal probe");
    EXPECT_EQ(TextAt(s_, 34, 9, 4), "┌──┐") << ScreenText(s_);
    EXPECT_EQ(TextAt(s_, 17, 7, 2), "^v");
    for (unsigned char c : s_.output) ASSERT_LT(c, 0x80) << "a byte above 7Fh went to the terminal";
    EndSession(s_);
    s_ = Session{};
  }
}

// Ctrl-Z typed at the terminal stops the program as a shell's job, the
// terminal given back; the shell's fg (SIGCONT) draws the screen again.
TEST_F(ProbeTest, CtrlZSuspendsAndFgRedraws) {
  Launch launch;
  launch.jobControl = true;
  ASSERT_TRUE(Start(launch));
  pid_t program = ProgramPid(s_);
  ASSERT_GT(program, 0);
  StopAndExpectTheTerminalBack(s_, program, [&] { SendChar(s_, 'z', VTERM_MOD_CTRL); });
  if (HasFatalFailure()) return;
  ContinueAndExpectTheScreenBack(s_, program, [] {});
}

// ---- start-up ----

TEST_F(ProbeTest, UnknownTerminalTypeFallsBackWithANotice) {
  Launch launch;
  launch.term = "hdrsift-no-such-terminal";
  ASSERT_TRUE(Start(launch));
  EXPECT_NE(s_.output.find("terminal type \"hdrsift-no-such-terminal\" is not known here; using "
                           "xterm-256color"),
            std::string::npos);
  EXPECT_EQ(TextAt(s_, 34, 9, 4), "╔══╗");
  SendChar(s_, 'x', VTERM_MOD_ALT);
  ASSERT_TRUE(WaitForExit(s_));
  EXPECT_TRUE(WIFEXITED(s_.status) && WEXITSTATUS(s_.status) == 0) << s_.status;
}

TEST_F(ProbeTest, NoFrameMarkersUnlessAskedFor) {
  Launch launch;
  launch.env = {"HDRSIFT_FRAME_MARKER"};
  launch.argv = {TERMINAL_PROBE, keyFile_};
  launch.directory = dir_;
  ASSERT_EQ(StartSession(s_, launch), "");
  for (int i = 0; i < 250 && TextAt(s_, 34, 9, 4) != "╔══╗"; ++i) Pump(s_, 20);
  ASSERT_EQ(TextAt(s_, 34, 9, 4), "╔══╗");
  SendChar(s_, 'x', VTERM_MOD_ALT);
  ASSERT_TRUE(WaitForExit(s_));
  EXPECT_EQ(s_.output.find("\x1b]7777"), std::string::npos);
}

TEST_F(ProbeTest, WithoutATerminalTheProgramRefusesClearly) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();  // no controlling terminal
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    unsetenv("HDRSIFT_KEYS");
    execl(TERMINAL_PROBE, TERMINAL_PROBE, keyFile_.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(err[1]);
  std::string message;
  char buffer[512];
  ssize_t n;
  while ((n = read(err[0], buffer, sizeof buffer)) > 0) message.append(buffer, size_t(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(message.find("needs a terminal"), std::string::npos) << message;
  EXPECT_NE(message.find("HDRSIFT_KEYS"), std::string::npos) << message;
}

}  // namespace
