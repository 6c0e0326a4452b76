// The messages of the DOS bridge: HDR-SIFT.COM in DOSBox and `hdr-sift
// --serve` on the host talk through two files in the main TPK directory,
// each holding the latest message of one side. A message, little-endian:
//
//   0  "HSBR"            4  version (1)     5  kind
//   6  session (word)    8  sequence (word) 10 acknowledged key (word)
//   12 payload length (word)   14 payload   then the 16-bit sum of every
//                                           byte before it
//
// The DOS side's messages (HS-DOS.BRG) all carry the same payload: the key
// sequence number (word), the key's character and scan code, the shift and
// extended shift states, the length and the bytes of the configuration
// name. The host's (HS-HOST.BRG) are a screen (cursor column, row, start
// and end line, 80 x 25 cells), the end (exit status, keystroke count, the
// keystrokes as character and scan code) or a refusal (exit status, the
// length and text of one line). Either side checks everything it reads.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::bridge {

inline constexpr char kDosFileName[] = "HS-DOS.BRG";
inline constexpr char kHostFileName[] = "HS-HOST.BRG";
inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kHeaderBytes = 14;
inline constexpr size_t kScreenCellBytes = 80 * 25 * 2;
inline constexpr size_t kConfigNameMax = 12;
inline constexpr size_t kEndKeysMax = 16;
inline constexpr size_t kRefusalTextMax = 80;

enum class DosKind : uint8_t { Request = 1, State = 2 };
enum class HostKind : uint8_t { Screen = 1, End = 2, Refused = 3 };

struct DosMessage {
  DosKind kind = DosKind::Request;
  uint16_t session = 0;
  uint16_t sequence = 0;
  uint16_t keySequence = 0;  // counts the keys sent; the latest is below
  uint8_t character = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;     // BIOS shift flags, bit 0 right Shift
  uint8_t extended = 0;  // BIOS extended shift flags
  std::string configName;
};

struct Keystroke {
  uint8_t character = 0;
  uint8_t scan = 0;
};

struct HostMessage {
  HostKind kind = HostKind::Screen;
  uint16_t session = 0;
  uint16_t sequence = 0;
  uint16_t keyAcknowledged = 0;  // the last key sequence number taken
  // Screen
  uint8_t cursorColumn = 0, cursorRow = 0, cursorStart = 0, cursorEnd = 0;
  std::string cells;  // kScreenCellBytes bytes
  // End and Refused
  uint8_t exitStatus = 0;
  std::vector<Keystroke> keys;
  std::string text;
};

std::string EncodeDos(const DosMessage& message);
std::string EncodeHost(const HostMessage& message);

// False with the reason in `error` for anything that is not one whole,
// well-formed message.
bool DecodeDos(std::string_view bytes, DosMessage& message, std::string& error);
bool DecodeHost(std::string_view bytes, HostMessage& message, std::string& error);

// The frame is whole: magic, version, length and sum are right, whatever
// the contents. A file being rewritten fails here; a hostile one may not.
bool FrameIntact(std::string_view bytes);

// A configuration name as DOS may give it: a plain 8.3 name, with none of
// the characters that would make it a host path.
bool SafeConfigName(std::string_view name);

}  // namespace platform::bridge
