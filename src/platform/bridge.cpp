#include "platform/bridge.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/copy_bytes.h"
#include "platform/signals.h"

namespace platform::bridge {
namespace {

// DOSBox rewrites HS-DOS.BRG by cutting it to nothing and writing it again:
// frames that stay broken for this long are damaged, not half-written.
constexpr int64_t kBadForMs = 300;
constexpr size_t kDosFileMax = 256;

volatile sig_atomic_t gStopSignal = 0;
std::set<int> gIgnoredAtStart;
volatile pid_t gChild = 0;

bool ReadSmallFile(const std::string& path, std::string& bytes, size_t limit) {
  bytes.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buffer[512];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, size_t(n));
    if (bytes.size() > limit) break;
  }
  close(fd);
  return true;
}

void NoteStop(int sig) {
  gStopSignal = sig;
  if (gChild > 0) kill(gChild, sig);
}

}  // namespace

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

void SleepMs(int milliseconds) {
  timespec ts{milliseconds / 1000, long(milliseconds % 1000) * 1'000'000L};
  nanosleep(&ts, nullptr);
}

Channel::Channel(const std::string& mainDirectory)
    : directory_(mainDirectory),
      dosPath_(mainDirectory + "/" + kDosFileName),
      hostPath_(mainDirectory + "/" + kHostFileName) {}

Channel::Read Channel::ReadDos(DosMessage& message, std::string& error) {
  std::string bytes;
  if (!ReadSmallFile(dosPath_, bytes, kDosFileMax) || bytes.empty()) {
    badSinceMs_ = 0;
    return Read::Nothing;
  }
  if (DecodeDos(bytes, message, error)) {
    badSinceMs_ = 0;
    return Read::Message;
  }
  // A whole frame with contents that are refused is no half-written file.
  if (FrameIntact(bytes)) return Read::Bad;
  if (!badSinceMs_) badSinceMs_ = NowMs();
  return NowMs() - badSinceMs_ >= kBadForMs ? Read::Bad : Read::Nothing;
}

bool Channel::DosFileThere() const { return access(dosPath_.c_str(), F_OK) == 0; }

std::string Channel::DosBytes() const {
  std::string bytes;
  ReadSmallFile(dosPath_, bytes, kDosFileMax);
  return bytes;
}

bool Channel::WriteHost(HostMessage message) {
  message.sequence = nextSequence_++;
  if (nextSequence_ == 0) nextSequence_ = 1;
  const std::string bytes = EncodeHost(message);
  // Written beside the file and renamed over it, so that the DOS side never
  // reads half a screen. The dot name is never one that DOS shows.
  const std::string aside = directory_ + "/.hs-host.tmp";
  int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  uint64_t reached = 0;
  const bool written = WriteAll(fd, bytes.data(), bytes.size(), reached) == kOk;
  close(fd);
  if (!written || rename(aside.c_str(), hostPath_.c_str()) != 0) {
    unlink(aside.c_str());
    return false;
  }
  return true;
}

void Channel::ContinueSequence() {
  std::string bytes;
  HostMessage last;
  std::string ignored;
  if (ReadSmallFile(hostPath_, bytes, kHeaderBytes + 4 + kScreenCellBytes + 2) && DecodeHost(bytes, last, ignored))
    nextSequence_ = uint16_t(last.sequence + 1) ? uint16_t(last.sequence + 1) : 1;
}

void Channel::RemoveFiles() const {
  unlink(dosPath_.c_str());
  unlink(hostPath_.c_str());
}

int RunServedChild(void (*body)(void*), void* context, const std::string& keyBuffer) {
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
      if (gIgnoredAtStart.count(sig) == 0) signal(sig, SIG_DFL);
    // A serve that is killed takes its run with it: the run is put back as
    // on SIGTERM, and the next start finds the tree as before.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(128 + SIGTERM);
    setenv("HDRSIFT_KEYBUFFER", keyBuffer.c_str(), 1);
    body(context);
    _exit(1);
  }
  gChild = pid;
  if (gStopSignal) kill(pid, gStopSignal);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  gChild = 0;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// A signal the caller's shell has the serve ignore (nohup) stays ignored,
// in the serve and in its runs.
void CatchServeStop() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN) gIgnoredAtStart.insert(sig);
    CatchUnlessIgnored(sig, NoteStop, 0);
  }
}

bool ServeStopRequested() { return gStopSignal != 0; }

std::string MakeKeyBufferFile() {
  const char* base = std::getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/hdr-sift-keys.XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  return path;
}

std::vector<Keystroke> TakeKeystrokes(const std::string& keyBuffer) {
  std::vector<Keystroke> keys;
  std::string bytes;
  if (!keyBuffer.empty() && ReadSmallFile(keyBuffer, bytes, 2 * kEndKeysMax))
    for (size_t i = 0; i + 1 < bytes.size() && keys.size() < kEndKeysMax; i += 2)
      keys.push_back({uint8_t(bytes[i]), uint8_t(bytes[i + 1])});
  if (!keyBuffer.empty()) unlink(keyBuffer.c_str());
  return keys;
}

}  // namespace platform::bridge
