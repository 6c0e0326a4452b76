#include "platform/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/copy_bytes.h"
#include "platform/signals.h"

namespace platform::terminal {
namespace {

// SIGHUP, SIGINT and SIGTERM are not among them: they are noted and end the
// program at its next step (signals.h), which gives the terminal back too.
constexpr int kFatalSignals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Fixed storage: the handlers must not touch the heap.
struct RestoreData {
  int fd = -1;
  termios user{};
  termios program{};
  char leave[512] = {};
  size_t leaveLength = 0;
  char resume[512] = {};
  size_t resumeLength = 0;
};

RestoreData gRestore;
volatile sig_atomic_t gArmed = 0;
volatile sig_atomic_t gResumed = 0;

// What the terminal could not take is lost: nothing is left to tell it to.
void WriteToTerminal(const char* data, size_t length) {
  uint64_t written = 0;
  (void)WriteAll(gRestore.fd, data, length, written);
}

void GiveBack() {
  WriteToTerminal(gRestore.leave, gRestore.leaveLength);
  tcsetattr(gRestore.fd, TCSANOW, &gRestore.user);
}

void OnFatalSignal(int sig) {
  // SA_RESETHAND has put the default action back; the signal, raised again,
  // ends the process as it would have without us once the handler returns.
  int saved = errno;
  if (gArmed) {
    gArmed = 0;
    GiveBack();
  }
  raise(sig);
  errno = saved;
}

void OnStop(int) {
  int saved = errno;
  if (gArmed) GiveBack();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the process stops here
  // Continued.
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, nullptr);
  if (gArmed) {
    tcsetattr(gRestore.fd, TCSANOW, &gRestore.program);
    WriteToTerminal(gRestore.resume, gRestore.resumeLength);
    gResumed = 1;
  }
  errno = saved;
}

size_t CopyLimited(char* to, size_t capacity, const std::string& from) {
  size_t n = from.size() < capacity ? from.size() : capacity;
  std::memcpy(to, from.data(), n);
  return n;
}

}  // namespace

void InstallSignalHandlers() {
  for (int sig : kFatalSignals) CatchUnlessIgnored(sig, OnFatalSignal, SA_RESETHAND);
  struct sigaction old;
  if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnStop;
    sigaction(SIGTSTP, &action, nullptr);
  }
}

void ArmRestore(int fd, const termios& user, const termios& program, const std::string& leave,
                const std::string& resume) {
  gArmed = 0;
  gRestore.fd = fd;
  gRestore.user = user;
  gRestore.program = program;
  gRestore.leaveLength = CopyLimited(gRestore.leave, sizeof gRestore.leave, leave);
  gRestore.resumeLength = CopyLimited(gRestore.resume, sizeof gRestore.resume, resume);
  gArmed = 1;
}

void DisarmRestore() { gArmed = 0; }

bool TakeResumed() {
  if (!gResumed) return false;
  gResumed = 0;
  return true;
}

}  // namespace platform::terminal
