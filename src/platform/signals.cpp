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

void InstallStopSignals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStopSignal;
  for (int sig : kStopSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

int PendingSignal() { return gPending; }

void TakePendingSignal() {
  if (!gPending || gAbandoning) return;
  gAbandoning = true;
  Abandon(128 + gPending);
}

void HoldStopSignals() { gAbandoning = true; }

}  // namespace platform
