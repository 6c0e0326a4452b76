// The terminal backend: the top-left 80 x 25 cells of the video buffer shown
// in the user's terminal through ncursesw, in the alternate screen, and the
// keys read from it as the DOS key stream. The user's screen and modes come
// back on every way out: Close, exit, and the fatal signals.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/backends.h"
#include "platform/cp437.h"
#include "platform/signals.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_restore.h"
#include "platform/video.h"

namespace platform::terminal {
namespace {

void Close();

constexpr long kPaintIntervalNs = 30'000'000;  // at most one repaint per 30 ms from Changed
constexpr int kReadTimeoutMs = 200;            // a lost KEY_RESIZE is caught this often
constexpr char kMetaSendsEscapeOn[] = "\x1b[?1036s\x1b[?1036h";
constexpr char kMetaSendsEscapeBack[] = "\x1b[?1036r";

struct TerminalState {
  SCREEN* screen = nullptr;
  FILE* file = nullptr;  // the terminal, for input and output
  int fd = -1;
  bool active = false;  // curses owns the terminal
  bool markFrames = false;
  unsigned frame = 0;
  bool dirty = true;
  bool fresh = false;  // the terminal's cells are unknown: draw every cell
  timespec lastPaint{};
  ColourDepth depth = ColourDepth::None;
  int indexedBelow = 8;
  std::map<std::pair<int, int>, int> pairs;  // (foreground, background) -> pair
  int nextPair = 1;
  int cursorShown = -1;  // what curs_set was last asked for
  int rows = 0;          // the size the last repaint was made for
  int columns = 0;
  std::array<wchar_t, 256> glyphs{};
  // Outside a UTF-8 locale: the terminal's own line-drawing character for a
  // frame byte, or none.
  std::array<const cchar_t*, 256> lineDrawing{};
  std::deque<uint8_t> pending;  // the rest of a keystroke already read
};

TerminalState gTerm;

long NanosecondsSince(const timespec& then) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - then.tv_sec) * 1'000'000'000L + (now.tv_nsec - then.tv_nsec);
}

// ---- start-up ----

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Only the character type comes from the user's locale, so that numbers and
// comparisons behave as they do in a headless run. A locale that is not
// UTF-8 is kept as it is: its terminal would show UTF-8 bytes as rubbish.
void ChooseLocale() {
  std::setlocale(LC_ALL, "");
  std::string ctype = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_ALL, "C");
  std::setlocale(LC_CTYPE, ctype.c_str());
}

// A stand-in for a glyph that the locale cannot show.
wchar_t AsciiGlyph(uint8_t b) {
  switch (b) {
    case 0x18: case 0x1E: return L'^';
    case 0x19: case 0x1F: return L'v';
    case 0x1A: case 0x10: return L'>';
    case 0x1B: case 0x11: return L'<';
    case 0xB3: case 0xBA: return L'|';
    case 0xC4: case 0xCD: return L'-';
    case 0xB0: case 0xB1: case 0xB2: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF:
      return L'#';
    default:
      break;
  }
  if (b >= 0xB4 && b <= 0xDA) return L'+';
  return L'?';
}

// The frames of code page 437 in the terminal's line-drawing set, which has
// single lines only: a double line becomes a single one.
const cchar_t* LineDrawingFor(uint8_t b) {
  switch (b) {
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return WACS_ULCORNER;
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return WACS_URCORNER;
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return WACS_LLCORNER;
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return WACS_LRCORNER;
    case 0xC4: case 0xCD: return WACS_HLINE;
    case 0xB3: case 0xBA: return WACS_VLINE;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return WACS_LTEE;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return WACS_RTEE;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return WACS_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return WACS_BTEE;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return WACS_PLUS;
    case 0xB0: case 0xB1: case 0xB2: return WACS_CKBOARD;
    case 0xDB: return WACS_BLOCK;
    default: return nullptr;
  }
}

void BuildGlyphs() {
  const bool utf8 = CodesetIsUtf8();
  for (int b = 0; b < 256; ++b) {
    gTerm.lineDrawing[size_t(b)] = utf8 ? nullptr : LineDrawingFor(uint8_t(b));
    wchar_t wc = wchar_t(Cp437ToUnicode(uint8_t(b)));
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    bool shows = std::wcrtomb(bytes, wc, &state) != size_t(-1) && wcwidth(wc) == 1;
    gTerm.glyphs[size_t(b)] = shows ? wc : AsciiGlyph(uint8_t(b));
  }
}

// The line for standard error when there is no terminal to run on.
std::string NoTerminal(const char* why) {
  return std::string("hdr-sift: ") + why +
         "; the screen needs a terminal (set HDRSIFT_KEYS to run with a key script instead)";
}

bool OpenTerminal(std::string& problem) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    gTerm.file = fdopen(fd, "r+");
    if (!gTerm.file) close(fd);
  }
  if (!gTerm.file) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      problem = NoTerminal("there is no terminal");
      return false;
    }
    gTerm.file = stdout;
  }
  gTerm.fd = fileno(gTerm.file);
  return true;
}

// newterm rather than initscr: an unknown TERM must not end the process
// inside curses. A type missing from terminfo falls back to the common ones;
// none of them is null.
SCREEN* OpenScreen() {
  FILE* in = gTerm.file == stdout ? stdin : gTerm.file;
  const char* wanted = std::getenv("TERM");
  if (wanted && *wanted) {
    if (SCREEN* s = newterm(wanted, gTerm.file, in)) return s;
  }
  for (const char* fallback : {"xterm-256color", "xterm", "vt100"}) {
    if (SCREEN* s = newterm(fallback, gTerm.file, in)) {
      if (wanted && *wanted)
        std::fprintf(stderr, "hdr-sift: terminal type \"%s\" is not known here; using %s\n",
                     wanted, fallback);
      else
        std::fprintf(stderr, "hdr-sift: TERM is not set; using %s\n", fallback);
      return s;
    }
  }
  return nullptr;
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

void WriteToTerminal(const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(gTerm.fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= size_t(n);
  }
}

void CloseAtExit() { Close(); }

// ---- drawing ----

int PairFor(int foreground, int background) {
  auto key = std::make_pair(foreground, background);
  auto found = gTerm.pairs.find(key);
  if (found != gTerm.pairs.end()) return found->second;
  if (gTerm.nextPair >= COLOR_PAIRS) return 0;  // all used: the terminal's defaults
  int pair = gTerm.nextPair++;
  if (init_extended_pair(pair, foreground, background) == ERR) pair = 0;
  gTerm.pairs.emplace(key, pair);
  return pair;
}

struct Look {
  attr_t attributes = A_NORMAL;
  int pair = 0;
};

// The terminal colours of the backgrounds that the frame shows: the eight
// background indices of the attributes, and the border around the 80 x 25
// cells. Chosen anew for each frame (DistinctBackgrounds), the backgrounds
// that cover most cells first, so that on 8 and 16 colours the page keeps
// its nearest colour and a smaller area that would take the same one moves.
struct BackgroundPlan {
  std::array<uint32_t, 8> rgb{};
  std::array<int, 8> number{};
  uint32_t borderRgb = 0;
  int border = 0;
};

BackgroundPlan PlanBackgrounds(bool borderShown) {
  std::array<long, 8> cells{};
  for (int index = 0; index < kScreenColumns * kScreenRows; ++index)
    ++cells[size_t((CellAttribute(index) >> 4) & 0x07)];
  long borderCells = borderShown ? long(COLS) * LINES - kScreenColumns * kScreenRows : 0;

  BackgroundPlan plan;
  std::vector<uint32_t> colours;  // each once, in the order first met
  std::vector<long> weights;
  auto count = [&](uint32_t rgb, long n) {
    if (n <= 0) return;
    for (size_t i = 0; i < colours.size(); ++i)
      if (colours[i] == rgb) {
        weights[i] += n;
        return;
      }
    colours.push_back(rgb);
    weights.push_back(n);
  };
  for (size_t i = 0; i < 8; ++i) {
    plan.rgb[i] = PaletteColour(Video.palette[i]);
    count(plan.rgb[i], cells[i]);
  }
  plan.borderRgb = PaletteColour(Video.border);
  count(plan.borderRgb, borderCells);

  std::vector<size_t> order(colours.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return weights[a] > weights[b]; });
  std::vector<uint32_t> ranked;
  for (size_t i : order) ranked.push_back(colours[i]);
  std::vector<int> numbers = DistinctBackgrounds(ranked, gTerm.depth, gTerm.indexedBelow);
  auto numberOf = [&](uint32_t rgb) {
    for (size_t i = 0; i < ranked.size(); ++i)
      if (ranked[i] == rgb) return numbers[i];
    return 0;  // not on the screen
  };
  for (size_t i = 0; i < 8; ++i) plan.number[i] = numberOf(plan.rgb[i]);
  plan.border = numberOf(plan.borderRgb);
  return plan;
}

Look ColourLook(uint32_t foregroundRgb, uint32_t backgroundRgb, int background, bool blink) {
  Look look;
  if (blink) look.attributes |= A_BLINK;
  ShownColour fg =
      ForegroundOver(foregroundRgb, backgroundRgb, background, gTerm.depth, gTerm.indexedBelow);
  if (fg.bold) look.attributes |= A_BOLD;
  look.pair = PairFor(fg.number, background);
  return look;
}

// Attribute byte: bits 0-3 foreground index, 4-6 background index, 7 blink;
// each index goes through the palette.
Look LookForAttribute(uint8_t attr, const BackgroundPlan& plan) {
  if (gTerm.depth == ColourDepth::None) {
    MonochromeLook mono = MonochromeFor(attr);
    Look look;
    if (mono.reverse) look.attributes |= A_REVERSE;
    if (mono.bold) look.attributes |= A_BOLD;
    if (mono.blink) look.attributes |= A_BLINK;
    return look;
  }
  size_t bg = (attr >> 4) & 0x07;
  return ColourLook(PaletteColour(Video.palette[attr & 0x0F]), plan.rgb[bg], plan.number[bg],
                    (attr & 0x80) != 0);
}

void SetCell(cchar_t& cell, wchar_t glyph, const Look& look) {
  wchar_t text[2] = {glyph, 0};
  int pair = look.pair;
  setcchar(&cell, text, look.attributes, 0, &pair);
}

// A line-drawing character keeps its alternate character set with the
// cell's look.
void SetLineCell(cchar_t& cell, const cchar_t& drawing, const Look& look) {
  wchar_t text[CCHARW_MAX + 1] = {};
  attr_t attributes = 0;
  short ignored = 0;
  getcchar(&drawing, text, &attributes, &ignored, nullptr);
  int pair = look.pair;
  setcchar(&cell, text, look.attributes | (attributes & A_ALTCHARSET), 0, &pair);
}

void ShowCursor(int visibility) {
  if (gTerm.cursorShown == visibility) return;
  curs_set(visibility);
  gTerm.cursorShown = visibility;
}

void DrawCells() {
  bool borderShown = COLS > kScreenColumns || LINES > kScreenRows;
  BackgroundPlan plan;
  if (gTerm.depth != ColourDepth::None) plan = PlanBackgrounds(borderShown);
  std::array<Look, 256> looks;
  std::array<bool, 256> known{};
  cchar_t line[kScreenColumns];
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      int index = r * kScreenColumns + c;
      uint8_t attr = CellAttribute(index);
      if (!known[attr]) {
        looks[attr] = LookForAttribute(attr, plan);
        known[attr] = true;
      }
      const uint8_t character = CellCharacter(index);
      if (const cchar_t* drawing = gTerm.lineDrawing[character]) SetLineCell(line[c], *drawing, looks[attr]);
      else SetCell(line[c], gTerm.glyphs[character], looks[attr]);
    }
    mvadd_wchnstr(r, 0, line, kScreenColumns);
  }
  if (borderShown) {
    Look border;  // without colours: the terminal's own background
    if (gTerm.depth != ColourDepth::None)
      border = ColourLook(plan.borderRgb, plan.borderRgb, plan.border, false);
    size_t width = size_t(COLS);
    std::vector<cchar_t> blank(width);
    for (cchar_t& cell : blank) SetCell(cell, L' ', border);
    for (int r = 0; r < kScreenRows; ++r)
      mvadd_wchnstr(r, kScreenColumns, blank.data(), COLS - kScreenColumns);
    for (int r = kScreenRows; r < LINES; ++r) mvadd_wchnstr(r, 0, blank.data(), COLS);
  }
  int column = Video.cursorColumn < kScreenColumns ? Video.cursorColumn : kScreenColumns - 1;
  int row = Video.cursorRow < kScreenRows ? Video.cursorRow : kScreenRows - 1;
  move(row, column);
  ShowCursor(CursorVisible() ? 1 : 0);
}

void DrawEnlargeRequest() {
  char text[96];
  std::snprintf(text, sizeof text, "Please enlarge this window to 80 x 25 or more (now %d x %d)",
                COLS, LINES);
  if (int(std::strlen(text)) > COLS)
    std::snprintf(text, sizeof text, "Enlarge to 80 x 25 (now %d x %d)", COLS, LINES);
  int length = int(std::strlen(text));
  erase();
  mvaddnstr(LINES / 2, length < COLS ? (COLS - length) / 2 : 0, text, COLS);
  move(0, 0);
  ShowCursor(0);
}

// After a stop the screen must be drawn again even when nothing changed.
void NoticeResume() {
  if (TakeResumed()) gTerm.fresh = gTerm.dirty = true;
}

bool TooSmall() { return COLS < kScreenColumns || LINES < kScreenRows; }

// A SIGWINCH can be lost just before curses reads; the size is asked of the
// terminal itself too.
bool SizeChanged() {
  winsize size{};
  if (ioctl(gTerm.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS))
    resizeterm(size.ws_row, size.ws_col);
  return LINES != gTerm.rows || COLS != gTerm.columns;
}

// `waiting`: the program waits for a key, so the screen is complete.
void Paint(bool waiting) {
  if (!gTerm.active) return;
  SizeChanged();
  bool fresh = TakeResumed() || gTerm.fresh || LINES != gTerm.rows || COLS != gTerm.columns;
  gTerm.fresh = false;
  if (fresh) {
    // After a resize or a stop the terminal's cells are not what curses
    // believes; and curs_set only speaks when it thinks the state changes.
    clearok(curscr, TRUE);
    if (gTerm.cursorShown >= 0) curs_set(gTerm.cursorShown ? 0 : 1);
    gTerm.cursorShown = -1;
  }
  gTerm.rows = LINES;
  gTerm.columns = COLS;
  if (TooSmall()) DrawEnlargeRequest();
  else DrawCells();
  wnoutrefresh(stdscr);
  doupdate();
  std::fflush(gTerm.file);
  gTerm.dirty = false;
  clock_gettime(CLOCK_MONOTONIC, &gTerm.lastPaint);
  if (gTerm.markFrames) {
    char marker[48];
    int n = std::snprintf(marker, sizeof marker, "\x1b]7777;%u;%s\x07", ++gTerm.frame,
                          waiting ? "wait" : "busy");
    WriteToTerminal(marker, size_t(n));
  }
}

// ---- keys ----

// One result of curses within `timeoutMs` (0: only what is there already),
// decoded into `pending`. While the window is too small the user cannot see
// what a key would act on, so keys are dropped; only the ways to end the
// program get through (KeyEndsProgram), or a user who cannot enlarge the
// window could not leave it.
bool ReadInput(int timeoutMs) {
  wtimeout(stdscr, timeoutMs);
  wint_t value = 0;
  int result = wget_wch(stdscr, &value);
  if (result == ERR) return false;
  if (result == KEY_CODE_YES && value == KEY_RESIZE) {
    Paint(true);
    return true;
  }
  if (!TooSmall()) {
    DecodeInput(result == KEY_CODE_YES, uint32_t(value), gTerm.pending);
    return true;
  }
  std::deque<uint8_t> key;
  DecodeInput(result == KEY_CODE_YES, uint32_t(value), key);
  if (KeyEndsProgram(key)) gTerm.pending.insert(gTerm.pending.end(), key.begin(), key.end());
  return true;
}

// ---- start-up, continued ----

// The no-color.org convention: NO_COLOR set to anything but the empty string.
bool NoColourWanted() {
  const char* value = std::getenv("NO_COLOR");
  return value && *value;
}

// Ctrl-Z stops the program as in any other full-screen program of a shell
// with job control: the terminal driver sends the stop at once, during a
// run too (the run waits, stopped), while Ctrl-C and the other keys still
// come as bytes. Without job control (the stop ignored) Ctrl-Z stays a byte.
void LetCtrlZStop() {
  struct sigaction stop;
  if (sigaction(SIGTSTP, nullptr, &stop) != 0 || stop.sa_handler == SIG_IGN) return;
  termios modes{};
  if (tcgetattr(gTerm.fd, &modes) != 0) return;
  modes.c_lflag |= ISIG;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (modes.c_cc[VSUSP] == _POSIX_VDISABLE) modes.c_cc[VSUSP] = 0x1A;
  if (tcsetattr(gTerm.fd, TCSANOW, &modes) == 0) def_prog_mode();
}

// The modes and keys of the DOS console: Ctrl-C and Enter arrive as bytes.
// Returns the number of colours the terminal has.
int ConfigureCurses() {
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(50);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  RegisterAltKeys();
  LetCtrlZStop();
  int colours = 0;
  if (NoColourWanted()) {
    // The user's choice, not the terminal's lack: the program still gets a
    // colour display when the terminal has one, and curses never starts
    // colour, so every cell stays in the terminal's own colours.
    colours = has_colors() && tigetnum("colors") > 0 ? tigetnum("colors") : 0;
    gTerm.depth = ColourDepth::None;
    return colours;
  }
  if (has_colors() && start_color() == OK) colours = COLORS;
  // Fewer than eight colours cannot tell the screen's parts apart: such a
  // terminal gets the rendering without colours, as NO_COLOR asks for.
  gTerm.depth = colours >= 8 ? DepthFor(colours, tigetflag("RGB") > 0 || tigetnum("RGB") > 0) : ColourDepth::None;
  int indexed = tigetnum("CO");
  gTerm.indexedBelow = indexed > 8 ? indexed : 8;
  return colours;
}

// What a signal handler writes to leave the program's screen, and to come
// back after a stop.
void PrepareRestore(const termios& user) {
  termios program{};
  tcgetattr(gTerm.fd, &program);
  std::string leave = Capability("sgr0") + Capability("cnorm") + Capability("rmkx") +
                      Capability("rmcup") + kMetaSendsEscapeBack;
  std::string resume = Capability("smcup") + Capability("smkx") + kMetaSendsEscapeOn;
  ArmRestore(gTerm.fd, user, program, leave, resume);
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(CloseAtExit);
    atExitRegistered = true;
  }
}

bool Start(std::string& problem) {
  ChooseLocale();
  if (!OpenTerminal(problem)) return false;
  termios user{};
  tcgetattr(gTerm.fd, &user);
  InstallSignalHandlers();
  gTerm.screen = OpenScreen();
  if (!gTerm.screen) {
    problem = NoTerminal("no terminal description could be loaded (is ncurses-base installed?)");
    return false;
  }
  set_term(gTerm.screen);
  ConfigureCurses();
  BuildGlyphs();
  gTerm.markFrames = std::getenv("HDRSIFT_FRAME_MARKER") != nullptr;
  PrepareRestore(user);
  // Never meta(): it makes xterm send Alt+letter as an 8-bit character.
  WriteToTerminal(kMetaSendsEscapeOn, sizeof kMetaSendsEscapeOn - 1);
  gTerm.active = true;
  gTerm.dirty = true;
  // What start-up asks of the display: a screen it can draw on, with
  // colours or without, and the screen's rows. Only a terminal that cannot
  // move its cursor is no such screen.
  const char* cursorAddress = tigetstr("cup");
  const bool addressable = cursorAddress != nullptr && cursorAddress != reinterpret_cast<const char*>(-1);
  Video.displayCode = addressable ? 0x08 : 0x01;
  int rows = LINES < 50 ? LINES : 50;
  Video.rowsMinus1 = uint8_t(rows > 0 ? rows - 1 : 0);
  return true;
}

void Changed() {
  if (!gTerm.active) return;
  gTerm.dirty = true;
  if (NanosecondsSince(gTerm.lastPaint) >= kPaintIntervalNs) Paint(false);
}

void KeyWait(platform::KeyWait) {
  if (!gTerm.active || !gTerm.pending.empty()) return;
  Paint(true);
}

void FinalScreen() {
  if (gTerm.active && gTerm.dirty) Paint(false);
}

void Close() {
  if (!gTerm.active) return;
  gTerm.active = false;
  DisarmRestore();
  endwin();
  // newterm's screen is not freed by endwin; nothing draws on it after this.
  delscreen(gTerm.screen);
  gTerm.screen = nullptr;
  std::fflush(gTerm.file);
  WriteToTerminal(kMetaSendsEscapeBack, sizeof kMetaSendsEscapeBack - 1);
}

uint8_t ReadByte() {
  while (gTerm.pending.empty()) {
    if (!gTerm.active) return 0x1B;  // nothing to read from once the terminal is given back
    TakePendingSignal();
    NoticeResume();
    if (gTerm.dirty) Paint(true);
    if (!ReadInput(kReadTimeoutMs) && SizeChanged()) Paint(true);
  }
  uint8_t b = gTerm.pending.front();
  gTerm.pending.pop_front();
  return b;
}

bool Ready() {
  if (!gTerm.pending.empty()) return true;
  if (!gTerm.active) return false;
  NoticeResume();
  if (gTerm.dirty) Paint(true);
  if (!ReadInput(0) && SizeChanged()) Paint(true);
  return !gTerm.pending.empty();
}

void Beep() {
  if (gTerm.active) beep();
}

// A terminal has no shift states to poll: the keys come as bytes.
void ShiftStates(uint8_t& shift, uint8_t& extended) { shift = extended = 0; }

}  // namespace
}  // namespace platform::terminal

namespace platform {
const Backend kTerminalBackend = {terminal::Start,  terminal::Changed, terminal::KeyWait,
                                  terminal::FinalScreen, terminal::Close, terminal::ReadByte,
                                  terminal::Ready,  terminal::ShiftStates, terminal::Beep};
}  // namespace platform
