#include "platform/display.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/backends.h"
#include "platform/signals.h"
#include "platform/video.h"

namespace platform {
namespace {
bool gHeadless = false;
bool gStarted = false;
}  // namespace

void DisplayStart() {
  ResetVideo();
  gHeadless = std::getenv("HDRSIFT_KEYS") != nullptr;
  gStarted = true;
  InstallStopSignals();
  if (gHeadless) headless::Start();
  else terminal::Start();
}

bool Headless() { return gHeadless; }

void DisplayChanged() {
  if (!gStarted) return;
  if (gHeadless) headless::Changed();
  else terminal::Changed();
}

void DisplayKeyWait(KeyWait kind) {
  TakePendingSignal();
  if (gHeadless) headless::KeyWait(kind);
  else terminal::KeyWait(kind);
}

void DisplayFinalScreen() {
  if (!gStarted) return;
  if (gHeadless) headless::FinalScreen();
  else terminal::FinalScreen();
}

void DisplayClose() {
  if (!gStarted) return;
  if (gHeadless) headless::Close();
  else terminal::Close();
}

uint8_t KeyboardReadByte() {
  TakePendingSignal();
  return gHeadless ? headless::ReadByte() : terminal::ReadByte();
}

bool KeyboardReady() {
  TakePendingSignal();
  return gHeadless ? headless::Ready() : terminal::Ready();
}

void KeyboardShiftStates(uint8_t& shift, uint8_t& extended) {
  shift = extended = 0;
  if (gHeadless) headless::ShiftStates(shift, extended);
}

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
  if (gHeadless) return;  // a script never waits for real time
  struct timespec ts;
  ts.tv_sec = microseconds / 1000000;
  ts.tv_nsec = long(microseconds % 1000000) * 1000;
  nanosleep(&ts, nullptr);
}

void SpeakerBeep(uint32_t, uint32_t) {
  if (gHeadless) headless::Beep();
  else terminal::Beep();
}

}  // namespace platform
