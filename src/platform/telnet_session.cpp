/*
 * Holds a telnet conversation over one non-blocking socket, with libtelnet between the socket and
 * the text. Bytes read by ReadSome go into libtelnet, which calls Handler back with text for
 * received_ or with bytes to send, its negotiation replies included. These callbacks return
 * nothing, so they leave failures in sendFailed_ and protocolError_ for the calling method to look
 * at. Connect must succeed before lines can be sent or read.
 */
#include "platform/telnet_session.h"

#include <fcntl.h>
#include <libtelnet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/signals.h"

namespace platform {

namespace {

// What this client agrees to: the peer may echo and suppress go-ahead, as a
// BBS's telnet port does; every other option is refused by libtelnet.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// Negotiation events fall to the default: libtelnet answers them itself, and the answers arrive
// here as TELNET_EV_SEND.
void Handler(telnet_t*, telnet_event_t* event, void* user) {
  auto* session = static_cast<TelnetSession*>(user);
  switch (event->type) {
    case TELNET_EV_DATA: session->Deliver(event->data.buffer, event->data.size); break;
    case TELNET_EV_SEND: session->Transmit(event->data.buffer, event->data.size); break;
    case TELNET_EV_ERROR: session->ProtocolError(event->error.msg); break;
    default: break;
  }
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Never negative, because poll takes a negative timeout as no limit at all. Part milliseconds are
// cut off, so 0.9 ms left counts as 0, which ReadUntil treats as time up.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : int(left.count());
}

// A non-blocking connect to one address, waited for until the deadline.
TelnetResult ConnectOne(const addrinfo* a, std::chrono::steady_clock::time_point deadline, int& fd, int& err) {
  fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
  if (fd < 0) {
    err = errno;
    return TelnetResult::Failed;
  }
  if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) return TelnetResult::Ok;
  if (errno != EINPROGRESS) {
    err = errno;
  } else {
    pollfd p{fd, POLLOUT, 0};
    int n = poll(&p, 1, RemainingMs(deadline));
    if (n == 0) {
      close(fd);
      fd = -1;
      return TelnetResult::TimedOut;
    }
    // A writable socket only means that the attempt has ended; SO_ERROR tells how. It also
    // overwrites a code left in err by an earlier address, with 0 on success.
    socklen_t len = sizeof err;
    if (n < 0) err = errno;
    else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err == 0) return TelnetResult::Ok;
  }
  close(fd);
  fd = -1;
  return err == ECONNREFUSED || err == ENETUNREACH || err == EHOSTUNREACH ? TelnetResult::Refused
                                                                           : TelnetResult::Failed;
}

}  // namespace

TelnetSession::TelnetSession() = default;

TelnetSession::~TelnetSession() { Close(); }

void TelnetSession::Close() {
  if (telnet_) telnet_free(telnet_);
  telnet_ = nullptr;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

TelnetResult TelnetSession::Connect(const std::string& host, unsigned port, unsigned seconds, std::string& error) {
  Close();
  // One deadline for all addresses: with 10 s given, an address that fails after 2 s leaves at
  // most 8 s for the next. That is why a timeout ends the loop below, while a refusal moves on to
  // the next address.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error = gai_strerror(rc);
    return TelnetResult::NoAddress;
  }
  TelnetResult result = TelnetResult::Refused;
  int err = ECONNREFUSED;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    result = ConnectOne(a, deadline, fd_, err);
    if (result == TelnetResult::Ok || result == TelnetResult::TimedOut) break;
  }
  freeaddrinfo(found);
  if (result == TelnetResult::TimedOut) error = "no answer within " + std::to_string(seconds) + " s";
  if (result != TelnetResult::Ok) {
    if (error.empty()) error = ErrnoText(err);
    return result;
  }
  // libtelnet keeps this object's address for its callbacks, so the session must stay where it is
  // while connected.
  telnet_ = telnet_init(kOptions, Handler, 0, this);
  if (!telnet_) {
    Close();
    error = "out of memory";
    return TelnetResult::Failed;
  }
  received_.clear();
  return TelnetResult::Ok;
}

// lastWasCr_ outlives the call because a CR NUL pair may be split between two reads: "A", CR and
// then NUL, "B" still gives "A", CR, "B".
void TelnetSession::Deliver(const char* bytes, size_t size) {
  // A bare CR travels as CR NUL; the NUL is not part of the text.
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\0' && lastWasCr_) {
      lastWasCr_ = false;
      continue;
    }
    lastWasCr_ = bytes[i] == '\r';
    received_ += bytes[i];
  }
}

// Runs inside telnet_send and telnet_recv. The socket may take only part of the bytes, so the loop
// goes on with the rest, waiting up to 30 s for room each time. After a failure nothing more is
// sent.
void TelnetSession::Transmit(const char* bytes, size_t size) {
  while (size > 0 && !sendFailed_) {
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, 30000) <= 0) {
      sendFailed_ = true;
      break;
    }
    // With MSG_NOSIGNAL a connection the peer has closed gives an error here instead of raising
    // SIGPIPE.
    ssize_t n = send(fd_, bytes, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      sendFailed_ = true;
      break;
    }
    bytes += n;
    size -= size_t(n);
  }
}

void TelnetSession::ProtocolError(const char* message) { protocolError_ = message ? message : "telnet error"; }

TelnetResult TelnetSession::SendLine(std::string_view text, std::string& error) {
  if (!telnet_) {
    error = "not connected";
    return TelnetResult::Closed;
  }
  std::string line(text);
  line += '\r';
  // A bare CR, as a terminal's Enter: a BBS reads the NUL of the telnet
  // CR NUL form as the first character of the next line (LinFBB does).
  // telnet_send doubles any IAC byte in the text.
  telnet_send(telnet_, line.data(), line.size());
  // telnet_send has already run Transmit by now, so the flag covers this line too.
  if (sendFailed_) {
    error = "the connection broke while sending";
    return TelnetResult::Closed;
  }
  return TelnetResult::Ok;
}

TelnetResult TelnetSession::ReadSome(int milliseconds, std::string& error) {
  pollfd p{fd_, POLLIN, 0};
  int n = poll(&p, 1, milliseconds);
  if (n == 0) return TelnetResult::TimedOut;
  if (n < 0) {
    // A stop signal ends the program here, as it would at a file step,
    // rather than after the wait's whole time.
    if (errno == EINTR) {
      TakePendingSignal();
      // Ok here means only that the wait ended early; ReadUntil tests the text again and waits for
      // the time that is left.
      return TelnetResult::Ok;
    }
    error = ErrnoText(errno);
    return TelnetResult::Failed;
  }
  char buffer[4096];
  ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
  if (got == 0) return TelnetResult::Closed;
  if (got < 0) {
    if (errno == EAGAIN || errno == EINTR) return TelnetResult::Ok;
    if (errno == ECONNRESET) return TelnetResult::Closed;
    error = ErrnoText(errno);
    return TelnetResult::Failed;
  }
  // The callbacks run within this call: received_ grows and negotiation replies go out before the
  // two failure checks below.
  telnet_recv(telnet_, buffer, size_t(got));
  if (!protocolError_.empty()) {
    error = protocolError_;
    return TelnetResult::Failed;
  }
  if (sendFailed_) return TelnetResult::Closed;
  return TelnetResult::Ok;
}

TelnetResult TelnetSession::ReadUntil(const std::function<bool(const std::string&)>& enough, unsigned seconds,
                                      std::string& error) {
  if (!telnet_) return TelnetResult::Closed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Tested before the clock, so text left from an earlier read can satisfy the call even with 0
    // seconds, and the last bytes before a close are judged before the close is reported.
    if (enough(received_)) return TelnetResult::Ok;
    const int left = RemainingMs(deadline);
    if (left == 0) return TelnetResult::TimedOut;
    TelnetResult r = ReadSome(left, error);
    if (r != TelnetResult::Ok) return r;
  }
}

}  // namespace platform
