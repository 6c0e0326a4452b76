/*
 * Checks the layer that lets DOS names, files, text lines and fixed-size records work on host
 * directories. The tests that touch files make a unit::TempDrive, put files in it by their host
 * names, call the platform functions mostly with C: names, and then look at the same tree from the
 * host side. Results come back as DOS statuses: 0 for success, 2 for no such file, 3 for no such
 * path, 5 for access denied. A created file is closed before its new content is looked for under
 * its own name. The parsers for drive tables and key scripts take plain text and need no drive.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/copy_bytes.h"
#include "platform/dos_files.h"
#include "platform/dos_names.h"
#include "platform/key_script.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "platform/user_places.h"
#include "test_support.h"

namespace {

using platform::Status;

TEST(DosNames, DriveLettersComponentsAndCase) {
  unit::TempDrive drive;
  drive.Write("tpk/Lists/abc.lst", "x");
  // D: is pointed at the same root as C:, so the d: case must find the very file the C: case
  // finds.
  setenv("HDRSIFT_DRIVE_D", drive.root.c_str(), 1);
  // Parts that exist come back in their spelling on disk, so LISTS becomes Lists, while a last
  // part that does not exist keeps the caller's spelling, as NEW.LST does. A missing directory, or
  // a file used as one, gives 3, and a drive that is not mapped gives 15.
  struct Case {
    const char* dos;
    Status status;
    std::string path;  // relative to the drive, "" when the status is not 0
  } cases[] = {
      {"C:\\TPK\\LISTS\\ABC.LST", 0, "tpk/Lists/abc.lst"},
      {"d:\\tpk\\lists\\ABC.LST", 0, "tpk/Lists/abc.lst"},
      {"C:\\TPK\\LISTS\\NEW.LST", 0, "tpk/Lists/NEW.LST"},
      {"C:\\TPK\\NOWHERE\\X.LST", 3, ""},
      {"C:\\TPK\\LISTS\\ABC.LST\\X", 3, ""},
      {"Q:\\TPK\\X", 15, ""},
  };
  for (const Case& c : cases) {
    platform::HostName h = platform::ResolveDosName(c.dos);
    EXPECT_EQ(h.status, c.status) << c.dos;
    if (c.status == 0) {
      EXPECT_EQ(h.path, (drive.root / c.path).string()) << c.dos;
    }
  }
  // A host path, upper-cased as a configuration line is, still finds its files.
  std::string upper = drive.root.string();
  // The cast matters: toupper is undefined for a negative char, which a byte above 127 in the path
  // could be.
  for (char& ch : upper) ch = char(toupper((unsigned char)ch));
  EXPECT_EQ(platform::ResolveDosName(upper + "/TPK/LISTS/ABC.LST").path, (drive.root / "tpk/Lists/abc.lst").string());
  EXPECT_EQ(platform::ResolveDosName("MSG-PRIV.TMP").path, "MSG-PRIV.TMP");
  // The environment outlives the test, so the mapping is taken back. The checks above are EXPECTs,
  // which do not return early, so this line is reached even when one fails.
  unsetenv("HDRSIFT_DRIVE_D");
}

TEST(DosNames, DotDotStopsAtTheDrivesRoot) {
  unit::TempDrive drive;
  drive.Write("tpk/a.lst", "x");
  // At the root a ".." has nowhere to go and is dropped, so both of them leave the path at the
  // root before TPK is looked up.
  EXPECT_EQ(platform::ResolveDosName("C:\\..\\..\\TPK\\A.LST").path, (drive.root / "tpk/a.lst").string());
  EXPECT_EQ(platform::ResolveDosName("C:\\TPK\\..\\TPK\\.\\A.LST").path, (drive.root / "tpk/a.lst").string());
  // The first ".." leaves TPK and the other two stay at the root. The result is the root itself,
  // with no slash at its end.
  EXPECT_EQ(platform::ResolveDosName("C:\\TPK\\..\\..\\..").path, drive.root.string());
}

TEST(DosNames, CutAndSpelledAsTheFileTheyBelongTo) {
  // Eight characters are kept before the dot and three after it, each part being cut on its own.
  // The twelve letters of PRIVATEMAILS lose their last four and the extension stays whole.
  EXPECT_EQ(platform::CutToDosName("PRIVATEMAILS.LST"), "PRIVATEM.LST");
  EXPECT_EQ(platform::CutToDosName("VK2BBS.LSTX"), "VK2BBS.LST");
  EXPECT_EQ(platform::CutToDosName("LONGCAPTURE"), "LONGCAPT");
  // The letter case comes from the reference and the characters from the name: NUM becomes Num
  // beside Lst. An all-lower reference lowers the whole name even where the name is longer, and a
  // reference without letters, "1234" or "", leaves it alone.
  struct Case {
    const char* name;
    const char* reference;
    const char* spelled;
  } cases[] = {
      {"VK2BBS.LS_", "vk2bbs.lst", "vk2bbs.ls_"}, {"VK2BBS.NUM", "Vk2Bbs.Lst", "Vk2Bbs.Num"},
      {"VK2BBS.LS#", "VK2BBS.LST", "VK2BBS.LS#"}, {"MSG-PRIV.TMP", "vk2bbs", "msg-priv.tmp"},
      {"RXMSG.TPK", "1234", "RXMSG.TPK"},         {"RXMSG.TPK", "", "RXMSG.TPK"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SpellLike(c.name, c.reference), c.spelled) << c.name;
}

// A FIFO, socket or device at a name is no file to DOS: the open says so at
// once instead of waiting for a writer.
TEST(DrivesFile, LinesMapDrivesAndAnythingElseIsRefused) {
  struct Case {
    const char* text;
    std::vector<std::pair<char, std::string>> drives;  // empty: refused
    std::string error;
  } cases[] = {
      {"C: /home/me/dos\n", {{'C', "/home/me/dos"}}, ""},
      {"# mine\r\n\r\nc:\t/srv/tpk  \r\nD: /mnt/d", {{'C', "/srv/tpk"}, {'D', "/mnt/d"}}, ""},
      {"C: /a dir with spaces\n", {{'C', "/a dir with spaces"}}, ""},
      {"C: /first\nC: /second\n", {{'C', "/second"}}, ""},  // the last one counts
      {"", {}, ""},
      {"C /home\n", {}, "line 1: "},
      {"\nC: home/me\n", {}, "line 2: "},  // relative
      {"C:\n", {}, "line 1: "},
      {"C:/home\n", {}, "line 1: "},
      {"1: /home\n", {}, "line 1: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::DriveTable drives;
    std::string error;
    const bool read = platform::ParseDrivesText(c.text, drives, error);
    // The expected error decides whether a text is to be refused, not the list of drives: the
    // empty text has neither, so it must be read and give an empty table.
    EXPECT_EQ(read, c.error.empty());
    if (!read) {
      // rfind from position 0 tests for a prefix, so the line number is fixed here and the wording
      // after it is free.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      continue;
    }
    // Letters not named stay empty and the whole table is compared, so a drive set by mistake
    // fails the case. 'C' goes to index 2.
    platform::DriveTable expected{};
    for (const auto& [letter, dir] : c.drives) expected[size_t(letter - 'A')] = dir;
    EXPECT_EQ(drives, expected);
  }
}

TEST(DosFiles, OnlyRegularFilesOpenAndNothingWaits) {
  unit::TempDrive drive;
  // Without the FIFO the opens below would give 2, for a missing file, and say nothing about
  // waiting.
  ASSERT_EQ(mkfifo((drive.root / "FIFO").c_str(), 0644), 0);
  platform::DosFile f;
  for (platform::Access a : {platform::Access::Read, platform::Access::Write, platform::Access::ReadWrite})
    EXPECT_EQ(platform::OpenFile(f, "C:\\FIFO", a), 5);
  // The host opens this device at once and without complaint, so the 5 has to come from the check
  // of the file's type.
  EXPECT_EQ(platform::OpenFile(f, "/dev/null", platform::Access::Read), 5);
}

// A new file is written under its temporary name and takes its own only
// when it is closed; it never writes through a link or into a file that has
// another name too, and it keeps the mode of the file it replaces.
TEST(DosFiles, CreatedFilesReplaceNeverWriteThrough) {
  unit::TempDrive drive;
  drive.Write("outside", "the target of a link");
  std::filesystem::create_symlink(drive.root / "outside", drive.root / "LINK.LST");
  drive.Write("A.LST", "old");
  // A mode that differs from the 0644 a new file gets under the common umask of 022, so the check
  // at the end can tell a kept mode from a default one.
  chmod((drive.root / "A.LST").c_str(), 0640);
  // A.LST and A.LS# are now one file with two names. Writing in place would change both; replacing
  // A.LST must leave "old" under A.LS#.
  ASSERT_EQ(link((drive.root / "A.LST").c_str(), (drive.root / "A.LS#").c_str()), 0);

  platform::DosFile f;
  EXPECT_EQ(platform::CreateFile(f, "C:\\LINK.LST"), 5);
  EXPECT_EQ(drive.Read("outside"), "the target of a link");

  ASSERT_EQ(platform::CreateFile(f, "C:\\A.LST"), 0);
  // The temporary name has '$' in place of the last character of the extension.
  EXPECT_TRUE(drive.Exists("A.LS$"));
  size_t written = 0;
  ASSERT_EQ(platform::WriteBytes(f, "new", 3, written), 0);
  EXPECT_EQ(drive.Read("A.LST"), "old");  // until it is closed
  ASSERT_EQ(platform::CloseFile(f), 0);
  EXPECT_EQ(drive.Read("A.LST"), "new");
  EXPECT_EQ(drive.Read("A.LS#"), "old");
  EXPECT_FALSE(drive.Exists("A.LS$"));
  struct stat st;
  ASSERT_EQ(stat((drive.root / "A.LST").c_str(), &st), 0);
  // The mask drops the file type bits, which st_mode holds beside the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A temporary name that is taken is never written into.
  drive.Write("B.LS$", "someone's");
  EXPECT_EQ(platform::CreateFile(f, "C:\\B.LST"), 5);
  EXPECT_EQ(drive.Read("B.LS$"), "someone's");
}

TEST(DosFiles, StatusesOfOpenCreateAndErase) {
  unit::TempDrive drive;
  drive.Write("RO", "r");
  chmod((drive.root / "RO").c_str(), 0444);
  drive.Write("DIR/F", "f");
  platform::DosFile f;
  EXPECT_EQ(platform::OpenFile(f, "C:\\NONE", platform::Access::Read), 2);
  EXPECT_EQ(platform::OpenFile(f, "C:\\NODIR\\NONE", platform::Access::Read), 3);
  EXPECT_EQ(platform::OpenFile(f, "C:\\DIR", platform::Access::Read), 5);
  EXPECT_EQ(platform::OpenFile(f, "C:\\RO", platform::Access::ReadWrite), 5);
  EXPECT_EQ(platform::CreateFile(f, "C:\\RO"), 5);
  // The host's unlink looks at the directory's permissions, not the file's, so this refusal has to
  // come from a look at the file's own mode.
  EXPECT_EQ(platform::EraseFile("C:\\RO"), 5);
  EXPECT_EQ(platform::OpenFile(f, "C:\\RO", platform::Access::Read), 0);
  EXPECT_EQ(platform::CloseFile(f), 0);
  // Setting the archive attribute alone clears read-only, which is why the same erase now
  // succeeds. It has to follow the refusals above, which need the file read-only.
  EXPECT_EQ(platform::SetAttributes("C:\\RO", platform::kAttrArchive), 0);
  EXPECT_EQ(platform::EraseFile("C:\\RO"), 0);
  EXPECT_EQ(platform::CreateFile(f, "C:\\NODIR\\NEW"), 3);
}

// The look that stands in for opening a file to see that it is there gives
// what opening it for reading gives, for every kind of thing at the name.
TEST(DosFiles, ReadableCheckGivesTheStatusOfAnOpen) {
  unit::TempDrive drive;
  drive.Write("FILE", "f");
  drive.Write("RO", "r");
  chmod((drive.root / "RO").c_str(), 0444);
  drive.Write("NOREAD", "n");
  // Write-only: an ordinary user cannot open it for reading, but root can. The loop compares two
  // results instead of naming a status, so it holds for either user.
  chmod((drive.root / "NOREAD").c_str(), 0200);
  drive.Write("DIR/F", "f");
  ASSERT_EQ(mkfifo((drive.root / "FIFO").c_str(), 0644), 0);
  std::filesystem::create_symlink(drive.root / "FILE", drive.root / "LINK");
  std::filesystem::create_symlink(drive.root / "GONE", drive.root / "DANGLING");
  for (const char* name : {"C:\\FILE", "C:\\RO", "C:\\NOREAD", "C:\\DIR", "C:\\FIFO", "C:\\LINK", "C:\\DANGLING",
                           "C:\\NONE", "C:\\NODIR\\NONE", "C:\\FILE\\NONE", "/dev/null", "Q:\\NONE"}) {
    SCOPED_TRACE(name);
    platform::DosFile f;
    Status opened = platform::OpenFile(f, name, platform::Access::Read);
    if (opened == 0) {
      EXPECT_EQ(platform::CloseFile(f), 0);
    }
    EXPECT_EQ(platform::CheckReadable(name), opened);
  }
  // The loop would also pass if both calls were wrong in the same way, so a few statuses are fixed
  // here.
  EXPECT_EQ(platform::CheckReadable("C:\\NONE"), 2);
  EXPECT_EQ(platform::CheckReadable("C:\\NODIR\\NONE"), 3);
  EXPECT_EQ(platform::CheckReadable("C:\\FIFO"), 5);
  EXPECT_EQ(platform::CheckReadable("C:\\DIR"), 5);
}

// The copy goes on from where each file stands, by the kernel where it can,
// and by reads and writes where it cannot (here: from a pipe).
TEST(DosFiles, CopyRestCopiesFromTheOffsetOnByEitherWay) {
  unit::TempDrive drive;
  std::string data;
  // The pattern repeats after 256 bytes, so a copy that starts at the wrong place shows up unless
  // it is off by a multiple of 256.
  for (int i = 0; i < 300000; ++i) data += char(i * 13);
  drive.Write("SOURCE", data);
  platform::DosFile in, out;
  ASSERT_EQ(platform::OpenFile(in, "C:\\SOURCE", platform::Access::Read), 0);
  ASSERT_EQ(platform::SeekTo(in, 1000), 0);
  ASSERT_EQ(platform::CreateFile(out, "C:\\COPY"), 0);
  size_t written = 0;
  ASSERT_EQ(platform::WriteBytes(out, "head", 4, written), 0);
  uint64_t copied = 0;
  EXPECT_EQ(platform::CopyRest(in, out, copied), 0);
  // 299000 bytes: neither the 1000 skipped by the seek nor the 4 of "head" count.
  EXPECT_EQ(copied, data.size() - 1000);
  EXPECT_EQ(platform::CloseFile(in), 0);
  EXPECT_EQ(platform::CloseFile(out), 0);
  EXPECT_EQ(drive.Read("COPY"), "head" + data.substr(1000));

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // The bytes must fit into the pipe's buffer, 65536 on Linux by default, as nobody reads yet and
  // a larger write would block for good.
  ASSERT_EQ(write(pipeEnds[1], data.data(), 50000), 50000);
  // With the writing end still open the copy would never see the end of the data and would wait.
  close(pipeEnds[1]);
  int target = open((drive.root / "FROMPIPE").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(target, 0);
  EXPECT_EQ(platform::CopyFileBytes(pipeEnds[0], target, copied), 0);
  // The variable still held 299000 from the copy before, so the count must be set anew and not
  // added to.
  EXPECT_EQ(copied, 50000u);
  close(pipeEnds[0]);
  close(target);
  EXPECT_EQ(drive.Read("FROMPIPE"), data.substr(0, 50000));
}

TEST(DosFiles, DirectorySearchDeliversBareNamesSortedAndUpperCased) {
  unit::TempDrive drive;
  for (const char* d : {"zed", "Alpha", "OLD.BAK", "TOOLONGNAME", "MSG_PRIV"}) std::filesystem::create_directories(drive.root / "L" / d);
  drive.Write("L/README", "");
  platform::DirSearch s;
  std::vector<std::string> names;
  // "*." asks for names without an extension, which leaves out OLD.BAK; TOOLONGNAME does not fit
  // in eight characters. Asking for directories adds them to the plain files, so README is
  // delivered too.
  for (Status st = platform::FindFirst("C:\\L\\*.", platform::kAttrDirectory, s); st == 0; st = platform::FindNext(s))
    names.push_back(s.found.name + ((s.found.attr & platform::kAttrDirectory) ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"./", "../", "ALPHA/", "MSG_PRIV/", "README", "ZED/"}));
  EXPECT_EQ(platform::FindFirst("C:\\NONE\\*.", platform::kAttrDirectory, s), 3);
}

// Writes the bytes to T.TXT, replacing those of the call before, and reads them back as lines of
// at most capacity characters. It uses EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::vector<std::string> ReadLines(const unit::TempDrive& drive, const std::string& bytes, size_t capacity) {
  drive.Write("T.TXT", bytes);
  platform::TextFile t;
  EXPECT_EQ(platform::TextOpenRead(t, "C:\\T.TXT"), 0);
  std::vector<std::string> lines;
  std::string line;
  // The end is tested before each read, so an empty file gives no line and a line end at the very
  // end does not give an empty one more.
  while (!platform::TextAtEnd(t)) {
    EXPECT_EQ(platform::TextReadLine(t, line, capacity), 0);
    lines.push_back(line);
  }
  EXPECT_EQ(platform::TextClose(t), 0);
  return lines;
}

TEST(TextFile, LineEndsCtrlZAndLongLines) {
  unit::TempDrive drive;
  using V = std::vector<std::string>;
  EXPECT_EQ(ReadLines(drive, "", 80), V{});
  EXPECT_EQ(ReadLines(drive, "a\r\nb\r\n", 80), (V{"a", "b"}));
  EXPECT_EQ(ReadLines(drive, "a\r\nb", 80), (V{"a", "b"}));
  EXPECT_EQ(ReadLines(drive, "a\r\n\r\nb\r\n", 80), (V{"a", "", "b"}));
  EXPECT_EQ(ReadLines(drive, "a\rb\r", 80), (V{"a", "b"}));
  EXPECT_EQ(ReadLines(drive, "a\nb\nc\r\n", 80), (V{"a", "b", "c"}));  // saved on Linux
  EXPECT_EQ(ReadLines(drive, "a\rb\n\nc", 80), (V{"a", "b", "", "c"}));
  // Ctrl-Z ends the text, whatever follows it. The literal is in two parts because 'b' is a hex
  // digit and would be taken into the escape.
  EXPECT_EQ(ReadLines(drive, "a\r\n\x1A" "b\r\n", 80), (V{"a"}));
  // What does not fit is dropped up to the line end, so "ef" does not turn up as a line of its
  // own.
  EXPECT_EQ(ReadLines(drive, "abcdef\r\nxy\r\n", 4), (V{"abcd", "xy"}));
  // The length is given because a string made from the bare literal would stop at the zero byte,
  // which must come through as part of the line.
  EXPECT_EQ(ReadLines(drive, std::string("a\0b\r\n", 5), 80), (V{std::string("a\0b", 3)}));
}

TEST(RecordFile, ShortFinalRecordIsStatus100) {
  unit::TempDrive drive;
  // 241 bytes: three whole records and one byte of a fourth. That byte keeps RecordAtEnd false, so
  // the short record is met by a read.
  drive.Write("L.LST", std::string(80 * 3 + 1, 'r'));
  platform::RecordFile f;
  ASSERT_EQ(platform::RecordOpen(f, "C:\\L.LST", 80), 0);
  char rec[80];
  int whole = 0;
  Status last = 0;
  while (!platform::RecordAtEnd(f)) {
    last = platform::RecordRead(f, rec);
    if (last) break;
    ++whole;
  }
  EXPECT_EQ(whole, 3);
  EXPECT_EQ(last, 100);
  EXPECT_EQ(platform::RecordClose(f), 0);

  drive.Write("E.LST", "");
  ASSERT_EQ(platform::RecordOpen(f, "C:\\E.LST", 80), 0);
  EXPECT_TRUE(platform::RecordAtEnd(f));
  EXPECT_EQ(platform::RecordClose(f), 0);
}

TEST(RecordFile, WritesSeekAndReadBack) {
  unit::TempDrive drive;
  platform::RecordFile f;
  ASSERT_EQ(platform::RecordCreate(f, "C:\\N.NUM", 4), 0);
  for (char c : {'a', 'b', 'c'}) {
    char rec[4] = {c, c, c, c};
    ASSERT_EQ(platform::RecordWrite(f, rec), 0);
  }
  // Records count from 0, so this is byte 4. The file has not been closed, so the read must also
  // see what was just written.
  ASSERT_EQ(platform::RecordSeek(f, 1), 0);
  char rec[4];
  ASSERT_EQ(platform::RecordRead(f, rec), 0);
  EXPECT_EQ(std::string(rec, 4), "bbbb");
  ASSERT_EQ(platform::RecordClose(f), 0);
  EXPECT_EQ(drive.Read("N.NUM"), "aaaabbbbcccc");
}

// Records written one by one, in runs of every length (past the buffer's
// half and its whole), after a cut and read back in place: the file holds
// them in the order they were written.
TEST(RecordFile, RunsSingleRecordsAndACutKeepTheirOrder) {
  unit::TempDrive drive;
  platform::RecordFile f;
  ASSERT_EQ(platform::RecordCreate(f, "C:\\R.LST", 80), 0);
  std::string expected;
  uint32_t next = 0;
  // Each record is its running number, padded with blanks to 80 characters, so a lost, doubled or
  // moved record shows. The buffer's extra byte is for the terminating zero, which is not
  // returned.
  auto record = [&next]() {
    char text[81];
    std::snprintf(text, sizeof text, "%-80u", next++);
    return std::string(text, 80);
  };
  // 27105 records in all. Single records go through RecordWrite and runs through RecordWriteMany,
  // so the two have to keep their order when mixed.
  for (size_t run : {size_t(1), size_t(7000), size_t(3), size_t(20000), size_t(1), size_t(100)}) {
    std::string bytes;
    for (size_t i = 0; i < run; ++i) bytes += record();
    if (run == 1) {
      ASSERT_EQ(platform::RecordWrite(f, bytes.data()), 0);
    } else {
      ASSERT_EQ(platform::RecordWriteMany(f, bytes.data(), run), 0);
    }
    expected += bytes;
  }
  // Drops the last 105 records: the run of 100, the single one before it and the last 4 of the
  // 20000. The next write must follow record 26999 directly, and as the numbering goes on at 27105
  // it cannot be mistaken for a record that was cut.
  ASSERT_EQ(platform::RecordTruncate(f, 27000), 0);
  expected.resize(27000 * 80);
  std::string tail = record();
  ASSERT_EQ(platform::RecordWriteMany(f, tail.data(), 1), 0);
  expected += tail;
  ASSERT_EQ(platform::RecordClose(f), 0);
  ASSERT_EQ(drive.Read("R.LST"), expected);

  ASSERT_EQ(platform::RecordOpen(f, "C:\\R.LST", 80), 0);
  std::string read;
  const char* data = nullptr;
  size_t records = 0;
  // RecordPeek shows a run of records in place without moving on; RecordSkip does the moving, and
  // without it the same run would come back forever. A run of 0 records is the end.
  do {
    ASSERT_EQ(platform::RecordPeek(f, data, records), 0);
    read.append(data ? data : "", records * 80);
    platform::RecordSkip(f, records);
  } while (records);
  EXPECT_TRUE(platform::RecordAtEnd(f));
  EXPECT_EQ(read, expected);
  EXPECT_EQ(platform::RecordClose(f), 0);
}

TEST(KeyScript, CharactersNamedKeysAndBraces) {
  std::vector<platform::ScriptToken> t;
  std::string error;
  ASSERT_TRUE(platform::ParseKeyScript("a{Enter}{F1}{AltX}{x41}{{}{RShift}{pgdn}", t, error)) << error;
  std::vector<std::vector<uint8_t>> bytes;
  for (const auto& k : t) bytes.push_back(k.bytes);
  // Keys without a character are a zero byte and a scan code, as F1 is 00 3B. "{{" stands for one
  // brace, so the "}" after it is a plain character. RShift gives no bytes, only its flag, and
  // pgdn shows that the case of a name does not matter.
  EXPECT_EQ(bytes, (std::vector<std::vector<uint8_t>>{
                       {'a'}, {0x0D}, {0x00, 0x3B}, {0x00, 0x2D}, {0x41}, {'{'}, {'}'}, {}, {0x00, 0x51}}));
  EXPECT_TRUE(t[7].rightShift);
  // An unknown name and a brace left open each refuse the script.
  EXPECT_FALSE(platform::ParseKeyScript("{Bogus}", t, error));
  EXPECT_FALSE(platform::ParseKeyScript("{Enter", t, error));
}

}  // namespace
