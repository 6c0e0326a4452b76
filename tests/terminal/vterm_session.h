// A program run in a pseudo-terminal whose output feeds a libvterm screen,
// so that a test reads back what a user would see, cell by cell, and types
// keys as the terminal encodes them.
#pragma once
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <cstdint>
#include <string>
#include <vector>

struct Session {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // held by the test, so the terminal's modes stay readable after the end
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::string output;  // every byte the program wrote
  size_t markerScan = 0;
  int frame = 0;        // number of the last frame marker seen
  std::string frameState;  // "wait" or "busy"
  int waitFrames = 0;      // frame markers seen with the state "wait"
  int bells = 0;
  bool altScreen = false;
  bool cursorVisible = true;
  bool exited = false;
  int status = 0;  // as waitpid reports it
  termios startModes{};
  bool jobControl = false;
};

// The program's process: the session's own, or with job control the
// terminal's foreground process group.
pid_t ProgramPid(Session& s);

struct Launch {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // NAME=VALUE to set, NAME alone to remove
  std::string directory;         // empty: the test's own
  std::string term = "xterm-256color";
  int rows = 25;
  int columns = 80;
  // Shown before the program starts: a shell leaves the cursor on the line
  // after the command.
  std::string userScreen = "USER SCREEN $ hdr-sift\r\n";
  // The program runs in a process group of its own under a waiting parent,
  // as a shell with job control starts it, so that it can be stopped.
  bool jobControl = false;
};

// Empty on success, else why the session could not start.
std::string StartSession(Session& s, const Launch& launch);
void EndSession(Session& s);

// Reads what the program writes for up to `ms` milliseconds.
void Pump(Session& s, int ms);
// Waits until a frame marker with the state "wait" newer than `afterWaitFrames`
// arrived (the program shows a complete screen and waits for a key), and
// nothing more: the marker follows the frame's bytes.
bool WaitForWaitFrame(Session& s, int afterWaitFrames, int timeoutMs = 5000);
bool WaitForExit(Session& s, int timeoutMs = 5000);

inline VTermKey FunctionKey(int n) { return VTermKey(VTERM_KEY_FUNCTION(n)); }
void SendKey(Session& s, VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
void SendChar(Session& s, uint32_t c, VTermModifier mod = VTERM_MOD_NONE);
void Resize(Session& s, int rows, int columns);

struct Cell {
  char32_t ch = 0;
  uint32_t fg = 0, bg = 0;  // as RGB
  bool fgIndexed = false, bgIndexed = false;
  int fgIndex = -1, bgIndex = -1;
  bool fgDefault = false, bgDefault = false;
  bool blink = false, bold = false, reverse = false;
};

Cell CellAt(const Session& s, int column, int row);
// The UTF-8 text of `length` cells from (column, row).
std::string TextAt(const Session& s, int column, int row, int length);
std::string RowText(const Session& s, int row);
std::string ScreenText(const Session& s);
void CursorAt(const Session& s, int& column, int& row);

std::string Hex(const std::string& bytes);
