// The headless backend: keys come from the HDRSIFT_KEYS script and every key
// wait appends the screen to the HDRSIFT_SCREENS transcript. It never
// touches a terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/key_script.h"
#include "platform/runtime_error.h"
#include "platform/screen_transcript.h"
#include "platform/video.h"

namespace platform::headless {
namespace {

std::deque<ScriptToken> gScript;
std::deque<uint8_t> gCurrent;  // the rest of the keystroke being delivered
bool gAnnounced = false;       // a key wait has already shown this keystroke
// The right Shift key was reported in this poll of a key wait: no key is
// ready in the same poll, so the wait ends without taking the next key.
bool gShiftPolled = false;
int gScreenNumber = 0;
// Where a key script used up ends the program: the driver's end.
void (*gScriptEnd)() = nullptr;

const char* KindName(platform::KeyWait kind) {
  return kind == platform::KeyWait::Key ? "key" : "wait";
}

void DumpScreen(const char* event) { AppendScreenToTranscript(++gScreenNumber, event); }

bool KeystrokeAhead() {
  for (const ScriptToken& t : gScript)
    if (!t.rightShift) return true;
  return false;
}

[[noreturn]] void Exhausted(const char* event) {
  DumpScreen(event);
  std::fputs("key script exhausted\n", stderr);
  std::fflush(stderr);
  if (gScriptEnd) gScriptEnd();
  Abandon(1);  // no driver to end it: an error all the same
}

bool Start(std::string& problem) {
  std::string error;
  std::vector<ScriptToken> tokens;
  if (!ParseKeyScript(std::getenv("HDRSIFT_KEYS"), tokens, error)) {
    problem = "hdr-sift: HDRSIFT_KEYS: " + error;
    return false;
  }
  gScript.assign(tokens.begin(), tokens.end());
  return true;
}

void Changed() {}

void KeyWait(platform::KeyWait kind) {
  if (!gCurrent.empty() || gAnnounced) return;  // the key is already there
  bool exhausted = kind == platform::KeyWait::Key ? !KeystrokeAhead() : gScript.empty();
  if (exhausted) Exhausted(KindName(kind));
  DumpScreen(KindName(kind));
  gAnnounced = kind == platform::KeyWait::Wait && !gScript.front().rightShift;
}

void FinalScreen() { DumpScreen("end"); }

void Close() {}

uint8_t ReadByte() {
  if (gCurrent.empty()) {
    while (!gScript.empty() && gScript.front().rightShift) gScript.pop_front();
    if (gScript.empty()) Exhausted("key");
    gCurrent.assign(gScript.front().bytes.begin(), gScript.front().bytes.end());
    gScript.pop_front();
    gAnnounced = false;
  }
  uint8_t b = gCurrent.front();
  gCurrent.pop_front();
  return b;
}

bool Ready() {
  if (gShiftPolled) {
    gShiftPolled = false;
    return false;
  }
  return !gCurrent.empty() || (!gScript.empty() && !gScript.front().rightShift);
}

void ShiftStates(uint8_t& shift, uint8_t& extended) {
  shift = extended = 0;
  if (gCurrent.empty() && !gScript.empty() && gScript.front().rightShift) {
    gScript.pop_front();
    shift = 0x01;
    gShiftPolled = true;
  }
}

void Beep() { AppendTranscriptText("=== beep ===\n"); }

}  // namespace
}  // namespace platform::headless

namespace platform {
void SetKeyScriptEnd(void (*end)()) { headless::gScriptEnd = end; }

const Backend kHeadlessBackend = {headless::Start,  headless::Changed, headless::KeyWait,
                                  headless::FinalScreen, headless::Close, headless::ReadByte,
                                  headless::Ready,  headless::ShiftStates, headless::Beep};
}  // namespace platform
