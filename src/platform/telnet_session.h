// A telnet client connection: a TCP connection whose option negotiation
// libtelnet answers, with a time limit on the connection and on every wait
// for the peer. It knows nothing of what is said over it.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct telnet_t;

namespace platform {

enum class TelnetResult {
  Ok,
  Refused,     // nobody listens at the address (or it cannot be reached)
  NoAddress,   // the host name does not resolve
  TimedOut,    // no answer within the time limit
  Closed,      // the peer closed the connection
  Failed,      // a socket or protocol error, named in the error text
};

class TelnetSession {
 public:
  TelnetSession();
  ~TelnetSession();
  TelnetSession(const TelnetSession&) = delete;
  TelnetSession& operator=(const TelnetSession&) = delete;

  // Connects to `host` (a name or an address) at `port`, within `seconds`.
  TelnetResult Connect(const std::string& host, unsigned port, unsigned seconds, std::string& error);
  // Sends the text as one line, ended with CR as a terminal's Enter sends it.
  TelnetResult SendLine(std::string_view text, std::string& error);
  // Reads what the peer sends until `enough` says the text received so far
  // (option negotiation taken out) is enough, the peer closes, or `seconds`
  // pass without the text being enough. The text accumulates in Received().
  TelnetResult ReadUntil(const std::function<bool(const std::string&)>& enough, unsigned seconds,
                         std::string& error);
  std::string& Received() { return received_; }
  const std::string& Received() const { return received_; }
  void Close();

  // The data bytes of one event from libtelnet; called from its handler.
  void Deliver(const char* bytes, size_t size);
  void Transmit(const char* bytes, size_t size);
  void ProtocolError(const char* message);

 private:
  // One read from the socket, within `milliseconds`, fed to libtelnet.
  TelnetResult ReadSome(int milliseconds, std::string& error);

  int fd_ = -1;
  telnet_t* telnet_ = nullptr;
  std::string received_;
  bool lastWasCr_ = false;
  bool sendFailed_ = false;
  std::string protocolError_;
};

}  // namespace platform
