/*
 * Turns the bridge's messages into bytes and back. Each encoder builds a payload and hands it to
 * Framed, which puts the header before it and the sum after it. Each decoder goes through Unframe
 * first, then tests the kind and the payload's size before it reads by fixed offsets. The encoders
 * refuse nothing: the limits on names, keystrokes and refusal text are enforced when a message is
 * decoded. A decoder's message counts only when it returned true.
 */
#include "platform/bridge_format.h"

namespace platform::bridge {
namespace {

// The array has a fifth byte, the closing zero, so its users pass the length 4.
constexpr char kMagic[] = "HSBR";
// Key sequence word (2), character, scan code and two shift bytes (4), name length (1).
constexpr size_t kDosPayloadFixed = 7;

void PutWord(std::string& out, uint16_t value) {
  out += char(value & 0xFF);
  out += char(value >> 8);
}

// The caller makes sure that offset + 1 lies within the bytes. Where char is signed, a low byte of
// 80h without its cast would widen to a negative number and swamp the high byte.
uint16_t WordAt(std::string_view bytes, size_t offset) {
  return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8);
}

uint16_t ByteSum(std::string_view bytes) {
  uint16_t sum = 0;
  for (char c : bytes) sum = uint16_t(sum + uint8_t(c));
  return sum;
}

std::string Framed(uint8_t kind, uint16_t session, uint16_t sequence, uint16_t ack, const std::string& payload) {
  std::string out(kMagic, 4);
  out += char(kVersion);
  out += char(kind);
  PutWord(out, session);
  PutWord(out, sequence);
  PutWord(out, ack);
  PutWord(out, uint16_t(payload.size()));
  out += payload;
  // The sum is taken before PutWord appends to the string, so it covers header and payload but not
  // itself.
  PutWord(out, ByteSum(out));
  return out;
}

// The frame around a payload: magic, version, lengths and the sum.
bool Unframe(std::string_view bytes, uint8_t& kind, std::string_view& payload, std::string& error) {
  if (bytes.size() < kHeaderBytes + 2) {
    error = "a message of " + std::to_string(bytes.size()) + " bytes is too short";
    return false;
  }
  if (bytes.substr(0, 4) != std::string_view(kMagic, 4)) {
    error = "not a bridge message";
    return false;
  }
  if (uint8_t(bytes[4]) != kVersion) {
    error = "bridge message version " + std::to_string(uint8_t(bytes[4])) + ", not " + std::to_string(kVersion);
    return false;
  }
  const size_t length = WordAt(bytes, 12);
  // Comes before the sum test, which reads at the offset this length gives. Surplus bytes are
  // refused like missing ones: an 11-character name makes a payload of 18 and a file of exactly 14
  // + 18 + 2 = 34 bytes.
  if (bytes.size() != kHeaderBytes + length + 2) {
    error = "the message's length says " + std::to_string(kHeaderBytes + length + 2) + " bytes, the file has " +
            std::to_string(bytes.size());
    return false;
  }
  if (ByteSum(bytes.substr(0, kHeaderBytes + length)) != WordAt(bytes, kHeaderBytes + length)) {
    error = "the message's checksum is wrong";
    return false;
  }
  kind = uint8_t(bytes[5]);
  // A view into the caller's bytes, valid only as long as they are.
  payload = bytes.substr(kHeaderBytes, length);
  return true;
}

}  // namespace

// An unknown kind still passes; Channel::ReadDos uses this to tell refused contents from a file
// caught half-written.
bool FrameIntact(std::string_view bytes) {
  uint8_t kind = 0;
  std::string_view payload;
  std::string ignored;
  return Unframe(bytes, kind, payload, ignored);
}

bool SafeConfigName(std::string_view name) {
  if (name.empty() || name.size() > kConfigNameMax) return false;
  size_t dot = name.find('.');
  // Without a dot the whole name is the base. "LISTS.CFG" has its dot at 5, so a base of 5 and an
  // extension of 9 - 5 - 1 = 3.
  if (dot == 0 || (dot == std::string_view::npos ? name.size() : dot) > 8) return false;
  if (dot != std::string_view::npos && (name.size() - dot - 1 > 3 || name.find('.', dot + 1) != name.npos))
    return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '.' && c != '_' && c != '-' && c != '$' && c != '!' && c != '#' && c != '~') return false;
  }
  return true;
}

std::string EncodeDos(const DosMessage& m) {
  std::string payload;
  PutWord(payload, m.keySequence);
  payload += char(m.character);
  payload += char(m.scan);
  payload += char(m.shift);
  payload += char(m.extended);
  payload += char(m.configName.size());
  payload += m.configName;
  return Framed(uint8_t(m.kind), m.session, m.sequence, 0, payload);
}

std::string EncodeHost(const HostMessage& m) {
  std::string payload;
  switch (m.kind) {
    case HostKind::Screen:
      payload += char(m.cursorColumn);
      payload += char(m.cursorRow);
      payload += char(m.cursorStart);
      payload += char(m.cursorEnd);
      payload += m.cells;
      // Short cells are filled with zeros and long ones cut, because DecodeHost takes a screen of
      // exactly 4004 bytes only.
      payload.resize(4 + kScreenCellBytes, '\0');
      break;
    case HostKind::End:
      payload += char(m.exitStatus);
      payload += char(m.keys.size());
      for (const Keystroke& k : m.keys) {
        payload += char(k.character);
        payload += char(k.scan);
      }
      break;
    case HostKind::Refused:
      payload += char(m.exitStatus);
      payload += char(m.text.size());
      payload += m.text;
      break;
  }
  return Framed(uint8_t(m.kind), m.session, m.sequence, m.keyAcknowledged, payload);
}

bool DecodeDos(std::string_view bytes, DosMessage& m, std::string& error) {
  uint8_t kind = 0;
  std::string_view p;
  if (!Unframe(bytes, kind, p, error)) return false;
  if (kind != uint8_t(DosKind::Request) && kind != uint8_t(DosKind::State)) {
    error = "unknown message kind " + std::to_string(kind);
    return false;
  }
  if (WordAt(bytes, 10) != 0) {
    error = "the DOS side's message acknowledges a key";  // only the host's do
    return false;
  }
  // The first test keeps p[6] within the payload for the second.
  if (p.size() < kDosPayloadFixed || p.size() != kDosPayloadFixed + uint8_t(p[6])) {
    error = "the message's contents do not fit its length";
    return false;
  }
  m = {};
  m.kind = DosKind(kind);
  m.session = WordAt(bytes, 6);
  m.sequence = WordAt(bytes, 8);
  m.keySequence = WordAt(p, 0);
  m.character = uint8_t(p[2]);
  m.scan = uint8_t(p[3]);
  m.shift = uint8_t(p[4]);
  m.extended = uint8_t(p[5]);
  m.configName = std::string(p.substr(kDosPayloadFixed));
  // SafeConfigName refuses an empty name, but a message may go without one.
  if (!m.configName.empty() && !SafeConfigName(m.configName)) {
    error = "the configuration name is not a DOS file name";
    return false;
  }
  return true;
}

bool DecodeHost(std::string_view bytes, HostMessage& m, std::string& error) {
  uint8_t kind = 0;
  std::string_view p;
  if (!Unframe(bytes, kind, p, error)) return false;
  m = {};
  m.session = WordAt(bytes, 6);
  m.sequence = WordAt(bytes, 8);
  m.keyAcknowledged = WordAt(bytes, 10);
  bool fits = false;
  switch (kind) {
    case uint8_t(HostKind::Screen):
      fits = p.size() == 4 + kScreenCellBytes;
      if (fits) {
        m.cursorColumn = uint8_t(p[0]);
        m.cursorRow = uint8_t(p[1]);
        m.cursorStart = uint8_t(p[2]);
        m.cursorEnd = uint8_t(p[3]);
        m.cells = std::string(p.substr(4));
      }
      break;
    case uint8_t(HostKind::End):
      // The order matters: p[1] exists only once the size is at least 2. Three keystrokes need 2 +
      // 2 * 3 = 8 bytes, so the loop below finds whole pairs.
      fits = p.size() >= 2 && uint8_t(p[1]) <= kEndKeysMax && p.size() == 2 + 2 * size_t(uint8_t(p[1]));
      if (fits) {
        m.exitStatus = uint8_t(p[0]);
        for (size_t i = 2; i < p.size(); i += 2) m.keys.push_back({uint8_t(p[i]), uint8_t(p[i + 1])});
      }
      break;
    case uint8_t(HostKind::Refused):
      fits = p.size() >= 2 && uint8_t(p[1]) <= kRefusalTextMax && p.size() == 2 + size_t(uint8_t(p[1]));
      if (fits) {
        m.exitStatus = uint8_t(p[0]);
        m.text = std::string(p.substr(2));
      }
      break;
    default:
      error = "unknown message kind " + std::to_string(kind);
      return false;
  }
  if (!fits) {
    error = "the message's contents do not fit its kind";
    return false;
  }
  m.kind = HostKind(kind);
  return true;
}

}  // namespace platform::bridge
