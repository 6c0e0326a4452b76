// The bridge backend: a served run's screen is TPK's DOS screen in DOSBox.
// Each changed screen goes to HDR-SIFT.COM through HS-HOST.BRG, and its keys
// and shift states come back through HS-DOS.BRG. A DOS side that stops
// writing is a terminal that went away: the run is abandoned as on a
// hangup, and so put back. As in the headless backend, every key wait adds
// the screen to the HDRSIFT_SCREENS transcript when that is set.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/backends.h"
#include "platform/bridge.h"
#include "platform/runtime_error.h"
#include "platform/screen_transcript.h"
#include "platform/signals.h"
#include "platform/video.h"

namespace platform::bridge {
namespace {

// HDR-SIFT.COM writes at least every 0.3 s; five seconds of silence is a
// DOSBox that was closed or killed, not one slowed down by a busy machine.
constexpr int64_t kDosSilentMs = 5000;
// The host writes at least this often, so that the DOS side can tell a
// host that went away from one that is thinking.
constexpr int64_t kHostBeatMs = 1000;
// A repaint while the run works is sent at most this often; a key wait
// sends the screen at once.
constexpr int64_t kPaintIntervalMs = 30;
constexpr int kPollMs = 2;

struct BridgeState {
  bool wanted = false;
  bool gone = false;  // the DOS side went away: nothing more is sent or read
  Channel channel;
  uint16_t session = 0;
  uint16_t keysTaken = 0;
  uint8_t shift = 0, extended = 0;
  uint16_t lastDosSequence = 0;
  int64_t lastHeardMs = 0;
  int64_t lastPollMs = 0;
  int64_t lastSentMs = 0;
  HostMessage sent;  // the last screen sent; no cells before the first
  std::deque<uint8_t> pending;  // the rest of a keystroke
  bool announced = false;
  int screenNumber = 0;
};

BridgeState gBridge;

[[noreturn]] void DosSideGone(const char* why) {
  gBridge.gone = true;
  std::fprintf(stderr, "hdr-sift: the DOS side %s: the run ends as on a hangup\n", why);
  std::fflush(stderr);
  Abandon(128 + SIGHUP, SIGHUP);
}

// Compared in place, without building a message: a key wait asks this at
// every poll.
bool SameAsSent() {
  const HostMessage& s = gBridge.sent;
  return !s.cells.empty() && s.keyAcknowledged == gBridge.keysTaken && s.cursorColumn == Video.cursorColumn &&
         s.cursorRow == Video.cursorRow && s.cursorStart == Video.cursorStart && s.cursorEnd == Video.cursorEnd &&
         std::equal(s.cells.begin(), s.cells.end(), reinterpret_cast<const char*>(Video.memory.data()));
}

void Send(bool evenUnchanged) {
  if (gBridge.gone) return;
  if (!evenUnchanged && SameAsSent()) return;
  HostMessage m;
  m.kind = HostKind::Screen;
  m.session = gBridge.session;
  m.keyAcknowledged = gBridge.keysTaken;
  m.cursorColumn = Video.cursorColumn;
  m.cursorRow = Video.cursorRow;
  m.cursorStart = Video.cursorStart;
  m.cursorEnd = Video.cursorEnd;
  m.cells.assign(reinterpret_cast<const char*>(Video.memory.data()), kScreenCellBytes);
  if (!gBridge.channel.WriteHost(m)) DosSideGone("cannot be written to (HS-HOST.BRG)");
  gBridge.sent = std::move(m);
  gBridge.lastSentMs = NowMs();
}

void PushKey(uint8_t character, uint8_t scan) {
  if (character == 0) {
    gBridge.pending.push_back(0);
    gBridge.pending.push_back(scan);
  } else {
    gBridge.pending.push_back(character);
  }
}

// One look at the DOS side's file: a new key, the shift states, and that
// the DOS side is still there.
void Poll() {
  if (gBridge.gone) return;
  DosMessage m;
  std::string error;
  const int64_t now = NowMs();
  // After a stretch of work without a look, the DOS side's silence counts
  // from now: it may have written all along, and the file can be caught
  // between DOSBox cutting it and writing it again.
  if (now - gBridge.lastPollMs > kDosSilentMs / 2) gBridge.lastHeardMs = now;
  gBridge.lastPollMs = now;
  switch (gBridge.channel.ReadDos(m, error)) {
    case Channel::Read::Bad:
      DosSideGone(("sent a damaged message (" + error + ")").c_str());
    case Channel::Read::Nothing:
      if (!gBridge.channel.DosFileThere()) DosSideGone("removed its files");
      break;
    case Channel::Read::Message:
      if (m.session != gBridge.session) DosSideGone("was replaced by another session");
      if (m.sequence != gBridge.lastDosSequence) {
        gBridge.lastDosSequence = m.sequence;
        gBridge.lastHeardMs = now;
      }
      gBridge.shift = m.shift;
      gBridge.extended = m.extended;
      if (m.keySequence == uint16_t(gBridge.keysTaken + 1)) {
        gBridge.keysTaken = m.keySequence;
        // The acknowledgement, which lets the next key come, goes with the
        // next screen sent: the one this key changes.
        PushKey(m.character, m.scan);
      } else if (m.keySequence != gBridge.keysTaken) {
        DosSideGone("lost count of its keys");
      }
      break;
  }
  if (now - gBridge.lastHeardMs > kDosSilentMs) DosSideGone("stopped answering");
  if (now - gBridge.lastSentMs >= kHostBeatMs) Send(true);
}

bool Start(std::string&) {
  Video.displayCode = 0x08;  // DOSBox's VGA
  Video.rowsMinus1 = kScreenRows - 1;
  gBridge.lastHeardMs = gBridge.lastPollMs = NowMs();
  return true;
}

void Changed() {
  if (NowMs() - gBridge.lastSentMs >= kPaintIntervalMs) Send(false);
}

void KeyWait(platform::KeyWait kind) {
  Send(false);
  if (!gBridge.pending.empty() || gBridge.announced) return;
  AppendScreenToTranscript(++gBridge.screenNumber, kind == platform::KeyWait::Key ? "key" : "wait");
  gBridge.announced = kind == platform::KeyWait::Wait;
}

void FinalScreen() {
  Send(false);
  AppendScreenToTranscript(++gBridge.screenNumber, "end");
}

// HDR-SIFT.COM puts TPK's screen back itself, once the end is sent.
void Close() {}

// One turn of a wait for a key: the screen if it changed, a look at the DOS
// side, and a short sleep when that brought no key.
void WaitTurn() {
  Send(false);
  Poll();
  if (gBridge.pending.empty()) SleepMs(kPollMs);
}

uint8_t ReadByte() {
  while (gBridge.pending.empty()) {
    TakePendingSignal();
    WaitTurn();
  }
  uint8_t b = gBridge.pending.front();
  gBridge.pending.pop_front();
  if (gBridge.pending.empty() || b == 0) gBridge.announced = false;
  return b;
}

bool Ready() {
  if (!gBridge.pending.empty()) return true;
  WaitTurn();
  return !gBridge.pending.empty();
}

void ShiftStates(uint8_t& shift, uint8_t& extended) {
  shift = gBridge.shift;
  extended = gBridge.extended;
}

void Beep() { AppendTranscriptText("=== beep ===\n"); }

}  // namespace

void UseBridgeDisplay(const std::string& mainDirectory, const DosMessage& request) {
  gBridge = {};
  gBridge.wanted = true;
  gBridge.channel = Channel(mainDirectory);
  gBridge.session = request.session;
  gBridge.lastDosSequence = request.sequence;
}

bool BridgeDisplayWanted() { return gBridge.wanted; }

}  // namespace platform::bridge

namespace platform {
const Backend kBridgeBackend = {bridge::Start,  bridge::Changed, bridge::KeyWait,
                                bridge::FinalScreen, bridge::Close, bridge::ReadByte,
                                bridge::Ready,  bridge::ShiftStates, bridge::Beep};
}  // namespace platform
