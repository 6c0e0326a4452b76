// SIGINT, SIGTERM and SIGHUP do not end the program where they land: they
// are noted, and take effect at the next file step or key wait, so that a
// step under way finishes and the run can be rolled back. The program is
// then abandoned with exit status 128 + the signal number.
#pragma once

namespace platform {

// Gives `sig` this handler and flags, unless the caller's shell has the
// program ignore it (nohup): such a signal stays ignored.
void CatchUnlessIgnored(int sig, void (*handler)(int), int flags);

// Notes the three signals from now on; a signal the caller's shell has the
// program ignore (nohup) stays ignored.
void InstallStopSignals();

// The signal noted and not yet acted on, or 0.
int PendingSignal();

// When a signal is pending, abandons the program (platform::Abandon) with
// 128 + its number; otherwise returns. A second signal while the program is
// already being abandoned is only noted.
void TakePendingSignal();

// The program is ending by another way: signals are only noted from now on.
void HoldStopSignals();

}  // namespace platform
