// The messages of the DOS bridge, and the host's end of its files: every
// damaged, cut-short or hostile message is refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/bridge.h"
#include "platform/bridge_format.h"
#include "support/temp_dir.h"

namespace {

namespace bridge = platform::bridge;

// Builds one sample key message, and the tests push it through the bridge's encoder and decoder.
// The format tests compare a round trip field by field, then change single bytes or header fields
// and expect the decoder to refuse the result. Since a changed byte also breaks the closing sum,
// most damaged messages pass through Resummed first, so that a check other than the sum has to
// catch them. The channel test writes real files into a temporary folder and follows one file from
// absent to damaged to readable, then looks at what the host side leaves there.
bridge::DosMessage KeyMessage() {
  bridge::DosMessage m;
  m.kind = bridge::DosKind::State;
  m.session = 0x1235;
  m.sequence = 9;
  m.keySequence = 3;
  m.character = 0;
  m.scan = 0x50;
  m.shift = 0x01;
  m.extended = 0x04;
  m.configName = "VK2BBS.CFG";
  return m;
}

// The sum at the end, made right again after a change to the bytes.
std::string Resummed(std::string bytes) {
  // The sum covers the bytes before the last two, wraps at 16 bits and is stored low byte first: a
  // total of 0x1234 ends the message as 34 12. The input needs at least two bytes, since the last
  // two are overwritten unconditionally.
  uint16_t sum = 0;
  for (size_t i = 0; i + 2 < bytes.size(); ++i) sum = uint16_t(sum + uint8_t(bytes[i]));
  bytes[bytes.size() - 2] = char(sum & 0xFF);
  bytes[bytes.size() - 1] = char(sum >> 8);
  return bytes;
}

TEST(BridgeFormat, EachSideReadsWhatTheOtherWrote) {
  const bridge::DosMessage sent = KeyMessage();
  const std::string bytes = bridge::EncodeDos(sent);
  // As HDR-SIFT.COM writes it: header, key sequence, character, scan, shifts, name, sum.
  ASSERT_EQ(bytes.size(), bridge::kHeaderBytes + 7 + 10 + 2);
  // Offset 4 is the version and offset 5 the kind; the refusal cases below change these same two
  // bytes.
  EXPECT_EQ(bytes.substr(0, 6), std::string("HSBR\x01\x02", 6));
  bridge::DosMessage read;
  std::string error;
  ASSERT_TRUE(bridge::DecodeDos(bytes, read, error)) << error;
  EXPECT_EQ(read.session, 0x1235);
  EXPECT_EQ(read.sequence, 9);
  EXPECT_EQ(read.keySequence, 3);
  EXPECT_EQ(read.scan, 0x50);
  EXPECT_EQ(read.shift, 0x01);
  EXPECT_EQ(read.extended, 0x04);
  EXPECT_EQ(read.configName, "VK2BBS.CFG");

  bridge::HostMessage end;
  end.kind = bridge::HostKind::End;
  end.session = 0x1235;
  end.sequence = 4;
  end.keyAcknowledged = 3;
  end.exitStatus = 0;
  // Each pair is character, then scan code. A key without a character has 0 first and is told by
  // its scan code, as 0x26 is here; Enter is the character 0x0D.
  end.keys = {{0x00, 0x26}, {0x0D, 0x00}, {0x00, 0x50}, {0x0D, 0x00}};
  bridge::HostMessage back;
  ASSERT_TRUE(bridge::DecodeHost(bridge::EncodeHost(end), back, error)) << error;
  ASSERT_EQ(back.keys.size(), 4u);
  EXPECT_EQ(back.keys[0].scan, 0x26);
  EXPECT_EQ(back.keys[1].character, 0x0D);
  EXPECT_EQ(back.keyAcknowledged, 3);
}

TEST(BridgeFormat, DamagedCutShortAndHostileMessagesAreRefused) {
  const std::string good = bridge::EncodeDos(KeyMessage());
  // Changes one byte in a copy and leaves the sum as it was. Without Resummed around it, a case
  // tests no more than the sum, which is what the wrong-sum case wants.
  auto with = [&](size_t at, char value) {
    std::string b = good;
    b[at] = value;
    return b;
  };
  // Goes through the encoder, so length and sum fit the name and the name itself is left as the
  // reason to refuse.
  auto named = [](const std::string& name) {
    bridge::DosMessage m = KeyMessage();
    m.configName = name;
    return bridge::EncodeDos(m);
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut inside the header", good.substr(0, 10)},
      {"cut before the sum", good.substr(0, good.size() - 1)},
      {"a byte more", good + "x"},
      {"a wrong sum", with(good.size() - 1, char(good.back() ^ 1))},
      {"another magic", Resummed(with(0, 'X'))},
      {"another version", Resummed(with(4, 2))},
      {"an unknown kind", Resummed(with(5, 9))},
      {"a key acknowledged", Resummed(with(10, 3))},
      {"a name longer than its length", Resummed(with(20, 3))},
      {"a length past the end", Resummed(with(12, char(0xFF)))},
      {"a host path for a name", named("../X.CFG")},
      {"a slash in the name", named("A/B.CFG")},
      {"a drive in the name", named("C:X.CFG")},
      {"a name that is no 8.3 name", named("TOOLONGNAME.CFG")},
      {"a lower-case name", named("vk2bbs.cfg")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge::DosMessage m;
    // Declared inside the loop: a reason left by an earlier case would otherwise satisfy the check
    // for a non-empty one.
    std::string error;
    EXPECT_FALSE(bridge::DecodeDos(c.bytes, m, error));
    EXPECT_NE(error, "");
  }
}

TEST(BridgeFormat, HostMessagesMustFitTheirKind) {
  bridge::HostMessage screen;
  screen.cells.assign(bridge::kScreenCellBytes, ' ');
  const std::string good = bridge::EncodeHost(screen);
  bridge::HostMessage end;
  end.kind = bridge::HostKind::End;
  end.keys.assign(2, {});
  const std::string goodEnd = bridge::EncodeHost(end);
  // The byte after the first one of the body is the key count. The message carries two keys, so a
  // count of 1 disagrees with the bytes that follow, and the other case goes one above the
  // permitted maximum.
  std::string tooManyKeys = goodEnd;
  tooManyKeys[bridge::kHeaderBytes + 1] = char(bridge::kEndKeysMax + 1);
  std::string oddKeys = goodEnd;
  oddKeys[bridge::kHeaderBytes + 1] = 1;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a screen of one cell less", Resummed(good.substr(0, good.size() - 4) + std::string("\0\0", 2))},
      {"more keys than the end may carry", Resummed(tooManyKeys)},
      {"a key count that does not fit", Resummed(oddKeys)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bridge::HostMessage m;
    std::string error;
    EXPECT_FALSE(bridge::DecodeHost(c.bytes, m, error));
  }
}

// A file that does not decode may be half-written by DOSBox: it is Bad only
// once it has stayed so.
TEST(BridgeChannel, ADamagedFileIsBadOnlyOnceItStays) {
  support::TempDir dir("bridge");
  bridge::Channel channel(dir.Path().string());
  bridge::DosMessage m;
  std::string error;
  EXPECT_EQ(channel.ReadDos(m, error), bridge::Channel::Read::Nothing);
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the next read.
  std::ofstream(dir.Path() / bridge::kDosFileName, std::ios::binary) << "HSBR\x01 damaged";
  EXPECT_EQ(channel.ReadDos(m, error), bridge::Channel::Read::Nothing);
  // Must stay longer than the time the channel gives a damaged file, or the next read would still
  // report Nothing.
  bridge::SleepMs(400);
  EXPECT_EQ(channel.ReadDos(m, error), bridge::Channel::Read::Bad);
  EXPECT_NE(error, "");
  std::ofstream(dir.Path() / bridge::kDosFileName, std::ios::binary | std::ios::trunc) << bridge::EncodeDos(KeyMessage());
  EXPECT_EQ(channel.ReadDos(m, error), bridge::Channel::Read::Message);
  EXPECT_EQ(m.keySequence, 3);

  bridge::HostMessage screen;
  screen.cells.assign(bridge::kScreenCellBytes, 'x');
  ASSERT_TRUE(channel.WriteHost(screen));
  // Written twice so that the number read back, 2, shows both the counting and that the second
  // message replaced the first in the file.
  ASSERT_TRUE(channel.WriteHost(screen));
  std::ifstream in(dir.Path() / bridge::kHostFileName, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bridge::HostMessage back;
  ASSERT_TRUE(bridge::DecodeHost(bytes, back, error)) << error;
  EXPECT_EQ(back.sequence, 2);  // each message has the next number
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / ".hs-host.tmp"));
  channel.RemoveFiles();
  EXPECT_FALSE(channel.DosFileThere());
}

}  // namespace
