// The host end of the DOS bridge: the two message files in the main TPK
// directory (bridge_format.h), the bridge display backend that a served run
// uses, and the child process that each served run is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bridge_format.h"

namespace platform::bridge {

// The message files of one main TPK directory (a host path).
class Channel {
 public:
  enum class Read { Nothing, Message, Bad };

  Channel() = default;
  explicit Channel(const std::string& mainDirectory);

  // The DOS side's latest message. A broken frame is taken as half-written
  // at first, and reported as Bad, with the reason in `error`, once frames
  // have stayed broken for a while; a whole frame with refused contents
  // (a hostile configuration name) is Bad at once.
  Read ReadDos(DosMessage& message, std::string& error);
  // The DOS side's file is there (a session is open or was left behind).
  bool DosFileThere() const;
  // The raw bytes of the DOS side's file, empty when there is none.
  std::string DosBytes() const;
  // Replaces the host's file as a whole (written aside, then renamed), with
  // the next sequence number; false when it cannot be written.
  bool WriteHost(HostMessage message);
  // The sequence numbers go on from the host file already there.
  void ContinueSequence();
  void RemoveFiles() const;
  const std::string& DosPath() const { return dosPath_; }

 private:
  std::string directory_, dosPath_, hostPath_;
  uint16_t nextSequence_ = 1;
  int64_t badSinceMs_ = 0;
};

// Milliseconds on a clock that only goes forward.
int64_t NowMs();
void SleepMs(int milliseconds);

// The served run's display is the DOS side's screen: DisplayStart chooses
// the bridge backend when this was called first (in the child).
void UseBridgeDisplay(const std::string& mainDirectory, const DosMessage& request);
bool BridgeDisplayWanted();

// Runs `body` in a child process and returns its exit status (128 + the
// signal for a child ended by a signal). SIGINT and SIGTERM that reach
// this process meanwhile are passed on to the child, whose run then puts
// itself back. `keyBuffer` is the file the child's keystrokes for TPK go to.
int RunServedChild(void (*body)(void*), void* context, const std::string& keyBuffer);

// SIGINT and SIGTERM end the serve loop: they are noted here.
void CatchServeStop();
bool ServeStopRequested();

// A private file for the keystrokes a served run leaves, and reading them
// back as the BIOS buffer holds them.
std::string MakeKeyBufferFile();
std::vector<Keystroke> TakeKeystrokes(const std::string& keyBuffer);

}  // namespace platform::bridge
