/*
 * Runs a program on a pseudo-terminal with libvterm as the terminal, so that tests can type keys
 * and inspect the screen. StartSession sets up the emulator and forks the program. Pump then
 * carries output to both s.output and the emulator, returns the emulator's answers, and notes
 * frame markers and the exit. The waiting functions call Pump repeatedly; without it, program
 * output does not reach the screen. EndSession kills what still runs and frees the emulator and
 * descriptors.
 */
#include "vterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace {

// The monotonic clock keeps timeouts right when the system time is changed.
long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  Session& s = *static_cast<Session*>(user);
  if (prop == VTERM_PROP_ALTSCREEN) s.altScreen = value->boolean;
  if (prop == VTERM_PROP_CURSORVISIBLE) s.cursorVisible = value->boolean;
  return 1;
}

int OnBell(void* user) {
  ++static_cast<Session*>(user)->bells;
  return 1;
}

// libvterm keeps a pointer to this table, so it must outlive every session. The user pointer tells
// the callbacks which session they serve.
VTermScreenCallbacks gCallbacks = {};

// libvterm only queues the bytes for keys and query answers; this passes them to the program and
// copes with partial writes.
void FlushKeyboard(Session& s) {
  char buffer[256];
  size_t n;
  while ((n = vterm_output_read(s.vt, buffer, sizeof buffer)) > 0) {
    size_t done = 0;
    while (done < n) {
      ssize_t w = write(s.master, buffer + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      done += size_t(w);
    }
  }
}

// Frame markers: ESC ] 7777 ; N ; STATE BEL.
void ScanMarkers(Session& s) {
  static const std::string kStart = "\x1b]7777;";
  for (;;) {
    size_t at = s.output.find(kStart, s.markerScan);
    if (at == std::string::npos) {
      // Steps back by the length of kStart, 7 bytes, so a marker start split between two reads is
      // still found. After 100 bytes the next search begins at 93.
      s.markerScan = s.output.size() > kStart.size() ? s.output.size() - kStart.size() : 0;
      return;
    }
    size_t end = s.output.find('\x07', at);
    if (end == std::string::npos) {
      // The marker has begun but its BEL has not arrived, so the next call starts again here.
      s.markerScan = at;
      return;
    }
    std::string body = s.output.substr(at + kStart.size(), end - at - kStart.size());
    size_t semi = body.find(';');
    // A body of "12;wait" gives frame 12 and state "wait", and raises waitFrames by one.
    s.frame = std::atoi(body.substr(0, semi).c_str());
    s.frameState = semi == std::string::npos ? "" : body.substr(semi + 1);
    if (s.frameState == "wait") ++s.waitFrames;
    s.markerScan = end + 1;
  }
}

// Once the child has been reaped its pid may be reused, so exited prevents a second wait.
void Reap(Session& s, bool block) {
  if (s.exited || s.pid <= 0) return;
  int status = 0;
  pid_t r = waitpid(s.pid, &status, block ? 0 : WNOHANG);
  if (r == s.pid) {
    s.exited = true;
    s.status = status;
  }
}

}  // namespace

// Returns an empty string on success, otherwise an error message.
std::string StartSession(Session& s, const Launch& launch) {
  s.vt = vterm_new(launch.rows, launch.columns);
  if (!s.vt) return "vterm_new failed";
  vterm_set_utf8(s.vt, 1);
  s.screen = vterm_obtain_screen(s.vt);
  vterm_screen_enable_altscreen(s.screen, 1);
  gCallbacks.settermprop = OnTermProp;
  gCallbacks.bell = OnBell;
  vterm_screen_set_callbacks(s.screen, &gCallbacks, &s);
  vterm_screen_reset(s.screen, 1);
  // What the user had on the screen before the program started.
  vterm_input_write(s.vt, launch.userScreen.data(), launch.userScreen.size());

  termios modes{};
  cfmakeraw(&modes);
  // The assignments replace the flags cfmakeraw set: the program starts on an ordinary
  // line-buffered, echoing terminal.
  modes.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_cflag = CS8 | CREAD;
  modes.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  cfsetispeed(&modes, B38400);
  cfsetospeed(&modes, B38400);
  s.startModes = modes;
  winsize size{};
  size.ws_row = (unsigned short)launch.rows;
  size.ws_col = (unsigned short)launch.columns;

  std::vector<char*> argv;
  for (const std::string& a : launch.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = forkpty(&s.master, nullptr, &modes, &size);
  if (pid < 0) return std::string("forkpty failed: ") + std::strerror(errno);
  if (pid == 0) {
    setenv("TERM", launch.term.c_str(), 1);
    unsetenv("HDRSIFT_KEYS");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C.UTF-8", 1);  // a test of another locale sets LANG in its launch
    setenv("HDRSIFT_FRAME_MARKER", "1", 1);
    // "NAME=value" sets a variable and a bare "NAME" removes it. This comes after the defaults
    // above so that a launch can override them.
    for (const std::string& e : launch.env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos) unsetenv(e.c_str());
      else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
    // The first child plays the shell: it stays session leader while the program runs in a
    // foreground process group of its own.
    if (launch.jobControl) {
      pid_t program = fork();
      if (program == 0) {
        // tcsetpgrp from a background group raises SIGTTOU, which would stop the process. The
        // default is restored before execv because an ignored signal stays ignored across it.
        signal(SIGTTOU, SIG_IGN);
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
      }
      int status = 0;
      while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
      }
      // Dies of the same signal as the program, so that s.status shows how the program ended.
      if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
      }
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    execv(argv[0], argv.data());
    std::fprintf(stderr, "exec %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  s.pid = pid;
  s.jobControl = launch.jobControl;
  // O_NOCTTY keeps the test process from taking this as its controlling terminal. Close-on-exec on
  // both ends keeps them out of programs started later.
  s.slave = open(ptsname(s.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  fcntl(s.master, F_SETFD, FD_CLOEXEC);
  return "";
}

pid_t ProgramPid(Session& s) {
  if (!s.jobControl) return s.pid;
  for (int i = 0; i < 200; ++i) {
    pid_t group = tcgetpgrp(s.master);
    if (group > 0 && group != s.pid) return group;
    Pump(s, 10);
  }
  return -1;
}

void EndSession(Session& s) {
  if (s.pid > 0 && !s.exited) {
    if (s.jobControl) {
      // The program's group is killed separately, since killing the first child would not end it.
      // The lookup needs the master still open.
      pid_t group = tcgetpgrp(s.master);
      if (group > 0 && group != s.pid) kill(-group, SIGKILL);
    }
    kill(s.pid, SIGKILL);
    Reap(s, true);
  }
  if (s.master >= 0) close(s.master);
  if (s.slave >= 0) close(s.slave);
  if (s.vt) vterm_free(s.vt);
  // Cleared so that a second call closes and frees nothing twice.
  s.master = s.slave = -1;
  s.vt = nullptr;
}

// Makes at least one pass, even with ms at 0. Each successful read leads straight to another poll,
// so waiting output is taken in even after the time is up.
void Pump(Session& s, int ms) {
  long until = NowMs() + ms;
  for (;;) {
    long left = until - NowMs();
    pollfd p{s.master, POLLIN, 0};
    int r = poll(&p, 1, left > 0 ? int(left) : 0);
    if (r > 0 && (p.revents & POLLIN)) {
      char buffer[8192];
      ssize_t n = read(s.master, buffer, sizeof buffer);
      if (n > 0) {
        s.output.append(buffer, size_t(n));
        vterm_input_write(s.vt, buffer, size_t(n));
        FlushKeyboard(s);  // answers to the program's queries, if any
        ScanMarkers(s);
        continue;
      }
    }
    // The exit is looked for only when a pass read nothing, so output already waiting comes first.
    Reap(s, false);
    if (left <= 0 || s.exited) return;
    if (r > 0 && !(p.revents & POLLIN)) usleep(5000);  // POLLHUP with nothing to read
  }
}

// Take s.waitFrames before sending a key and pass it here: with 3 passed, it returns true once the
// count reaches 4.
bool WaitForWaitFrame(Session& s, int afterWaitFrames, int timeoutMs) {
  long until = NowMs() + timeoutMs;
  while (s.waitFrames <= afterWaitFrames) {
    if (NowMs() >= until || s.exited) return false;
    Pump(s, 20);
  }
  // The marker follows the frame's bytes, so the screen holds the whole frame.
  return true;
}

bool WaitForExit(Session& s, int timeoutMs) {
  long until = NowMs() + timeoutMs;
  while (!s.exited && NowMs() < until) Pump(s, 20);
  // Picks up output written between the last empty poll and the exit.
  Pump(s, 0);
  return s.exited;
}

// libvterm encodes the key according to the modes the program has set.
void SendKey(Session& s, VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(s.vt, key, mod);
  FlushKeyboard(s);
}

void SendChar(Session& s, uint32_t c, VTermModifier mod) {
  vterm_keyboard_unichar(s.vt, c, mod);
  FlushKeyboard(s);
}

void Resize(Session& s, int rows, int columns) {
  vterm_set_size(s.vt, rows, columns);
  winsize size{};
  size.ws_row = (unsigned short)rows;
  size.ws_col = (unsigned short)columns;
  // The kernel tells the foreground group of a changed size with SIGWINCH; the emulator already
  // has the new size when the redraw is pumped in.
  ioctl(s.master, TIOCSWINSZ, &size);
}

Cell CellAt(const Session& s, int column, int row) {
  VTermScreenCell raw;
  // If the emulator has no cell at this position, the zeroes make it read as a space.
  std::memset(&raw, 0, sizeof raw);
  VTermPos pos{row, column};
  vterm_screen_get_cell(s.screen, pos, &raw);
  Cell cell;
  cell.ch = raw.chars[0] ? raw.chars[0] : U' ';
  cell.blink = raw.attrs.blink;
  cell.bold = raw.attrs.bold;
  cell.reverse = raw.attrs.reverse;
  cell.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg);
  cell.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
  cell.fgIndexed = VTERM_COLOR_IS_INDEXED(&raw.fg);
  cell.bgIndexed = VTERM_COLOR_IS_INDEXED(&raw.bg);
  if (cell.fgIndexed) cell.fgIndex = raw.fg.indexed.idx;
  if (cell.bgIndexed) cell.bgIndex = raw.bg.indexed.idx;
  // Conversion overwrites a colour with its RGB form, so it works on copies. Red 00, green 55 and
  // blue AA are then packed as 0x0055AA.
  VTermColor fg = raw.fg, bg = raw.bg;
  vterm_screen_convert_color_to_rgb(s.screen, &fg);
  vterm_screen_convert_color_to_rgb(s.screen, &bg);
  cell.fg = (uint32_t(fg.rgb.red) << 16) | (uint32_t(fg.rgb.green) << 8) | fg.rgb.blue;
  cell.bg = (uint32_t(bg.rgb.red) << 16) | (uint32_t(bg.rgb.green) << 8) | bg.rgb.blue;
  return cell;
}

// length counts columns, not bytes, and blank cells become spaces, so RowText keeps trailing
// blanks.
std::string TextAt(const Session& s, int column, int row, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) platform::AppendUtf8(out, CellAt(s, c, row).ch);
  return out;
}

std::string RowText(const Session& s, int row) {
  int rows = 0, columns = 0;
  vterm_get_size(s.vt, &rows, &columns);
  return TextAt(s, 0, row, columns);
}

std::string ScreenText(const Session& s) {
  int rows = 0, columns = 0;
  vterm_get_size(s.vt, &rows, &columns);
  std::string out;
  for (int r = 0; r < rows; ++r) out += RowText(s, r) + "\n";
  return out;
}

void CursorAt(const Session& s, int& column, int& row) {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
  column = pos.col;
  row = pos.row;
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes above 0x7F from giving a negative index. The bytes 1B 5B come out as
  // "1B 5B".
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}
