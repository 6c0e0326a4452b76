#include "platform/display.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/backends.h"
#include "platform/bridge.h"
#include "platform/memory.h"
#include "platform/runtime_error.h"
#include "platform/signals.h"
#include "platform/video.h"

namespace platform {
namespace {

// The batch run shows nothing and never waits: a wait that may end without
// a key ends at once (as if right Shift were held), and a key asked for is a
// fault of the program, reported as a run-time error.
namespace batch {
bool Start(std::string&) { return true; }
void Changed() {}
void KeyWait(KeyWait kind) {
  if (kind == platform::KeyWait::Wait) return;
  std::fputs("hdr-sift: a key was asked for in a batch run\n", stderr);
  RunTimeError(kGeneralFailure, "batch key");
}
void FinalScreen() {}
void Close() {}
uint8_t ReadByte() {
  KeyWait(platform::KeyWait::Key);
  return 0;
}
bool Ready() { return false; }
void ShiftStates(uint8_t& shift, uint8_t& extended) {
  shift = 0x01;
  extended = 0;
}
void Beep() {}
}  // namespace batch

constexpr Backend kBatch = {batch::Start,  batch::Changed,  batch::KeyWait, batch::FinalScreen, batch::Close,
                            batch::ReadByte, batch::Ready, batch::ShiftStates, batch::Beep};

// One backend, chosen once at the start.
const Backend* gBackend = nullptr;

bool Begin(const Backend& backend, std::string& problem) {
  ResetVideo();
  LoadMemoryBudget();
  gBackend = &backend;
  InstallStopSignals();
  return gBackend->start(problem);
}

}  // namespace

bool DisplayStart(std::string& problem) {
  if (bridge::BridgeDisplayWanted()) return Begin(kBridgeBackend, problem);
  return Begin(std::getenv("HDRSIFT_KEYS") != nullptr ? kHeadlessBackend : kTerminalBackend, problem);
}

void DisplayStartBatch() {
  std::string none;
  (void)Begin(kBatch, none);  // the batch backend needs nothing to start
}

bool Headless() { return gBackend == &kHeadlessBackend; }

bool Batch() { return gBackend == &kBatch; }

void DisplayChanged() {
  if (gBackend) gBackend->changed();
}

void DisplayKeyWait(KeyWait kind) {
  TakePendingSignal();
  gBackend->keyWait(kind);
}

void DisplayFinalScreen() {
  if (gBackend) gBackend->finalScreen();
}

void DisplayClose() {
  if (gBackend) gBackend->close();
}

uint8_t KeyboardReadByte() {
  TakePendingSignal();
  return gBackend->readByte();
}

bool KeyboardReady() {
  TakePendingSignal();
  return gBackend->ready();
}

void KeyboardShiftStates(uint8_t& shift, uint8_t& extended) { gBackend->shiftStates(shift, extended); }

// A terminal delivers no make codes of keys that the BIOS ignores.
uint8_t KeyboardPort60() { return 0; }

void KeyboardPushKeystroke(uint8_t character, uint8_t scan) {
  const char* path = std::getenv("HDRSIFT_KEYBUFFER");
  if (!path || !*path) return;
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;  // a full keyboard buffer is not reported either
  uint8_t bytes[2] = {character, scan};
  ssize_t ignored = write(fd, bytes, 2);
  (void)ignored;
  close(fd);
}

void MicroWait(uint32_t microseconds) {
  if (!gBackend || gBackend != &kTerminalBackend) return;  // a script never waits for real time
  struct timespec ts;
  ts.tv_sec = microseconds / 1000000;
  ts.tv_nsec = long(microseconds % 1000000) * 1000;
  nanosleep(&ts, nullptr);
}

void SpeakerBeep(uint32_t, uint32_t) { gBackend->beep(); }

}  // namespace platform
