// A second terminal emulator: the probe in a detached tmux session (its own
// socket and TMUX_TMPDIR), the screen read with capture-pane -e and keys
// typed with send-keys, which encodes them as tmux does for its own users.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

// status is the raw waitpid value, so 0 means a normal exit with code 0, while -1 means no status
// was obtained.
struct ToolResult {
  int status = -1;
  std::string output;
};

// Runs argv[0] directly, with no shell and no PATH search, so it must be a path. The child's
// stdout and stderr go into one string, which lets a failed assertion print tmux's own message.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& tmuxDir) {
  int out[2];
  ToolResult result;
  if (pipe(out) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    unsetenv("TMUX");  // a test run inside tmux must not talk to the user's server
    setenv("TMUX_TMPDIR", tmuxDir.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only if execv fails; _exit leaves without running the exit handlers and stdio
    // flushes inherited from the test process.
    _exit(127);
  }
  // The parent has to drop its write end or read would never see end of file. Output is drained
  // before waitpid because a child blocked on a full pipe could not exit.
  close(out[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
  close(out[0]);
  waitpid(pid, &result.status, 0);
  return result;
}

// A default cell has three uses: blank screen content, the pen after a reset, and the answer of At
// outside the capture.
struct PaneCell {
  std::string ch = " ";  // UTF-8
  int fg = -1, bg = -1;  // 256-colour indices, -1 default
  bool blink = false;
};

// The cells of one line of capture-pane -e: text with SGR sequences; the
// pen carries over from the line before.
std::vector<PaneCell> ParseLine(const std::string& line, PaneCell& pen) {
  std::vector<PaneCell> cells;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      // A sequence runs to the first of these letters. Only m changes the pen, the others are
      // skipped whole, and a sequence with no end drops the rest of the line.
      size_t end = line.find_first_of("ABCDEFGHJKmsu", i + 2);
      if (end == std::string::npos) break;
      if (line[end] == 'm') {
        std::vector<int> p;
        std::string params = line.substr(i + 2, end - i - 2);
        size_t at = 0;
        // The body runs at least once, so ESC[m yields the single parameter 0 and resets the pen.
        // "38;5;196" gives 38, 5 and 196.
        do {
          size_t semi = params.find(';', at);
          p.push_back(std::atoi(params.substr(at, semi - at).c_str()));
          at = semi == std::string::npos ? semi : semi + 1;
        } while (at != std::string::npos);
        for (size_t k = 0; k < p.size(); ++k) {
          if (p[k] == 0) pen = PaneCell{};
          else if (p[k] == 5) pen.blink = true;
          else if (p[k] == 25) pen.blink = false;
          else if (p[k] == 39) pen.fg = -1;
          else if (p[k] == 49) pen.bg = -1;
          else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
            (p[k] == 38 ? pen.fg : pen.bg) = p[k + 2];
            // Steps over the 5 and the index; otherwise the 5 in 38;5;196 would also turn on
            // blink.
            k += 2;
          } else if (p[k] >= 30 && p[k] <= 37) pen.fg = p[k] - 30;
          else if (p[k] >= 40 && p[k] <= 47) pen.bg = p[k] - 40;
        }
      }
      i = end + 1;
      continue;
    }
    // The lead byte tells the length of the UTF-8 character: "╔" starts with 0xE2 and takes three
    // bytes. Each character becomes one cell, so an index equals a column only while characters
    // are one column wide.
    size_t length = 1;
    unsigned char lead = (unsigned char)line[i];
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    PaneCell cell = pen;
    cell.ch = line.substr(i, length);
    cells.push_back(cell);
    i += length;
  }
  return cells;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef TMUX_PROGRAM
    // A fatal failure here keeps the test body from running. TearDown still runs, finds socket_
    // empty and calls no tmux.
    FAIL() << "tmux was not found when the build was configured (Debian package tmux)";
#else
    ASSERT_FALSE(dir_.empty());
    socket_ = dir_ + "/socket";
    // remain-on-exit keeps the pane after its command ends, so the session does not close with the
    // probe.
    support::WriteWholeFile(dir_ + "/tmux.conf",
                            "set -g default-terminal tmux-256color\nset -g status off\n"
                            "set -g escape-time 10\nset -g remain-on-exit on\n");
#endif
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux({"kill-server"});
  }

  ToolResult Tmux(std::vector<std::string> args) {
#ifdef TMUX_PROGRAM
    // These options belong to tmux itself and must stand before the command name. The same socket
    // in each call reaches the same server.
    args.insert(args.begin(), {TMUX_PROGRAM, "-S", socket_, "-f", dir_ + "/tmux.conf"});
#endif
    return RunTool(args, dir_);
  }

  // -N keeps trailing spaces, so blank cells at the end of a row still have their columns. One pen
  // serves all rows of a capture and starts at the defaults.
  std::vector<std::vector<PaneCell>> Capture() {
    ToolResult r = Tmux({"capture-pane", "-p", "-e", "-N", "-t", "probe"});
    std::vector<std::vector<PaneCell>> rows;
    PaneCell pen;
    size_t at = 0;
    while (at < r.output.size()) {
      size_t nl = r.output.find('\n', at);
      if (nl == std::string::npos) nl = r.output.size();
      rows.push_back(ParseLine(r.output.substr(at, nl - at), pen));
      at = nl + 1;
    }
    return rows;
  }

  // A cell not captured yet reads as blank, so callers can poll before the probe has drawn.
  static PaneCell At(const std::vector<std::vector<PaneCell>>& rows, int column, int row) {
    if (row >= int(rows.size()) || column >= int(rows[size_t(row)].size())) return PaneCell{};
    return rows[size_t(row)][size_t(column)];
  }

  std::string Keys() { return support::ReadWholeFile(dir_ + "/keys"); }

  // Polls for about three seconds. It accepts more bytes than asked for, and the caller's
  // comparison then shows any surplus.
  bool WaitForKeys(size_t count) {
    for (int i = 0; i < 150 && Keys().size() < count; ++i) usleep(20000);
    return Keys().size() >= count;
  }

  // Removed with the fixture, after TearDown has stopped what ran in it.
  support::TempDir temp_{"tmux"};
  // Initialised from temp_, which therefore has to be declared before it.
  std::string dir_ = temp_.Path().string(), socket_;
};

TEST_F(TmuxTest, ScreenAndKeysThroughTmux) {
  // The last argument is a shell command line, so the shell can write the probe's exit code to the
  // status file once the probe ends.
  ToolResult started = Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "probe",
                             std::string(TERMINAL_PROBE) + " " + dir_ + "/keys; echo $? >" +
                                 dir_ + "/status"});
  ASSERT_EQ(started.status, 0) << started.output;

  // No frame marker comes through tmux: wait until the last cell drawn shows.
  std::vector<std::vector<PaneCell>> rows;
  // If the time runs out, the loop just ends and the checks below report on the last capture.
  for (int i = 0; i < 150; ++i) {
    rows = Capture();
    if (At(rows, 79, 24).ch == "#" && At(rows, 4, 13).blink) break;
    usleep(20000);
  }
  EXPECT_EQ(At(rows, 34, 9).ch + At(rows, 35, 9).ch + At(rows, 37, 9).ch, "╔═╗");
  EXPECT_EQ(At(rows, 17, 7).ch + At(rows, 18, 7).ch, "↑↓");
  // Colours from 16 on form a 6x6x6 cube: 25 is 16 + 0*36 + 1*6 + 3, so red level 0, green level 1
  // (5F) and blue level 3 (AF).
  EXPECT_EQ(At(rows, 0, 0).bg, 25) << "index 3 is #0055AA, nearest #005FAF";
  EXPECT_EQ(At(rows, 0, 0).fg, 231);
  EXPECT_EQ(At(rows, 35, 9).bg, 34);
  EXPECT_TRUE(At(rows, 4, 13).blink);
  EXPECT_EQ(At(rows, 4, 13).fg, 196);
  EXPECT_FALSE(At(rows, 3, 13).blink);
  EXPECT_EQ(At(rows, 79, 24).bg, 124);

  struct Key {
    std::vector<std::string> sent;  // send-keys arguments
    std::string bytes;
  };
  // Strings that begin with a zero byte need the explicit length 2, or the constructor would stop
  // at once and leave them empty. -l makes send-keys take its argument as text, not as a key name.
  const Key keys[] = {
      {{"F1"}, std::string("\0\x3B", 2)},   {{"Up"}, std::string("\0\x48", 2)},
      {{"PPage"}, std::string("\0\x49", 2)}, {{"NPage"}, std::string("\0\x51", 2)},
      {{"Enter"}, "\x0D"},                   {{"Escape"}, "\x1B"},
      {{"C-c"}, "\x03"},                     {{"M-l"}, std::string("\0\x26", 2)},
      {{"-l", "é"}, "\x82"},                 {{"M-x"}, std::string("\0\x2D", 2)},
  };
  // The key file keeps growing, so each round compares all bytes so far. Waiting for one key
  // before sending the next ties a mismatch to the key in the trace.
  std::string expected;
  for (const Key& k : keys) {
    SCOPED_TRACE(k.sent.back());
    std::vector<std::string> args = {"send-keys", "-t", "probe"};
    args.insert(args.end(), k.sent.begin(), k.sent.end());
    ASSERT_EQ(Tmux(args).status, 0);
    expected += k.bytes;
    ASSERT_TRUE(WaitForKeys(expected.size())) << "got " << Keys().size() << " bytes";
    EXPECT_EQ(Keys(), expected);
  }
  // tmux does not always report the exit status of a pane's command; the
  // pane's shell writes it down.
  for (int i = 0; i < 150 && support::ReadWholeFile(dir_ + "/status").empty(); ++i) usleep(20000);
  EXPECT_EQ(support::ReadWholeFile(dir_ + "/status"), "0\n") << "the probe's exit status";
}

}  // namespace
