#include "platform/signals.h"

#include <signal.h>

#include <cstring>

#include "platform/runtime_error.h"

namespace platform {
namespace {

volatile sig_atomic_t gPending = 0;
bool gAbandoning = false;

constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGTERM};

void OnStopSignal(int sig) {
  if (!gPending) gPending = sig;
}

}  // namespace

void CatchUnlessIgnored(int sig, void (*handler)(int), int flags) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

void InstallStopSignals() {
  for (int sig : kStopSignals) CatchUnlessIgnored(sig, OnStopSignal, 0);
  // Output never decides the files: a closed pipe on standard output makes
  // writes fail, which the program passes over, instead of ending it.
  signal(SIGPIPE, SIG_IGN);
}

int PendingSignal() { return gPending; }

void TakePendingSignal() {
  if (!gPending || gAbandoning) return;
  gAbandoning = true;
  Abandon(128 + gPending, gPending);
}

void HoldStopSignals() { gAbandoning = true; }

}  // namespace platform
