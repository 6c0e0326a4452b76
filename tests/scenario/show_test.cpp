// --show and --show-tags: TPK's records read from Linux, in three forms,
// each read back here and compared with the bytes of the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "run_support.h"

namespace scenario {
namespace {

using namespace run;

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (size_t end; (end = text.find(by, at)) != std::string::npos; at = end + 1) parts.push_back(text.substr(at, end - at));
  if (at < text.size()) parts.push_back(text.substr(at));
  return parts;
}

// A field as stored, without the blanks that pad it at its end.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A tsv field back to its text.
std::string FromTsv(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    char c = field[++i];
    if (c == 't') out += '\t';
    else if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == '\\') out += '\\';
    else if (c == 'x') {
      out += char(std::stoi(field.substr(i + 1, 2), nullptr, 16));
      i += 2;
    }
  }
  return out;
}

// The value of a key of a JSON Lines object, its escapes undone.
std::string FromJson(const std::string& object, const std::string& key) {
  const std::string head = "\"" + key + "\":\"";
  size_t at = object.find(head);
  if (at == std::string::npos) return "<missing>";
  std::string out;
  for (size_t i = at + head.size(); i < object.size() && object[i] != '"'; ++i) {
    if (object[i] != '\\') {
      out += object[i];
      continue;
    }
    char c = object[++i];
    if (c == 'u') {
      out += char(std::stoi(object.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      out += c;
    }
  }
  return out;
}

// The columns of a record as the file holds them: the expected text of
// each field, the bytes above 7Fh as UTF-8 (only é, 82h, occurs here).
std::vector<std::string> Expected(const std::string& r) {
  auto field = [&](size_t first, size_t last) {
    std::string f = Trim(r.substr(first - 1, last - first + 1));
    for (size_t at; (at = f.find('\x82')) != std::string::npos;) f.replace(at, 1, "\xC3\xA9");
    return f;
  };
  std::string mark = r[0] == 0 ? "plain" : r[0] == 4 ? "tagged" : r[0] == 0x10 ? "new private mail" : r[0] == 'K' ? "killed" : "";
  if (mark.empty()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(r[0]));
    mark = hex;
  }
  const std::string d = r.substr(38, 6);
  return {mark, field(2, 8), field(9, 9), field(11, 17), field(18, 23), field(24, 31), field(32, 38),
          "20" + d.substr(0, 2) + "-" + d.substr(2, 2) + "-" + d.substr(4, 2), field(46, 80)};
}

const char* const kColumns[] = {"mark", "number", "type", "size", "to", "at", "from", "date", "title"};

// The demo's list with a record whose title has a tab, a line feed, a
// backslash, a control byte and an é, and a short record at the end.
std::string OddList(const Tree& tree) {
  std::string list = tree.Read("C/TPK/LISTS/VK2BBS.LST");
  std::string odd = list.substr(0, 80);
  odd.replace(45, 12, std::string("A\tB\nC\\D\x01") + "\x82" + "ok!");
  odd[0] = 'R';
  return list + odd + "\x04" "542999 B";
}

TEST(Show, EveryFormatGivesTheRecordsBytesBack) {
  Tree tree;
  CopyDemo(tree);
  const std::string list = OddList(tree);
  tree.Write("C/TPK/LISTS/VK2BBS.LST", list);
  const auto before = tree.Files();
  const size_t records = list.size() / 80;
  const std::string shortOne = list.substr(records * 80);

  RunResult tsv = RunProgram(tree, "", Batch({"--show", "VK2BBS", "--format", "tsv"}));
  ASSERT_EQ(tsv.exitCode, 0) << tsv.errorOutput;
  std::vector<std::string> lines = Split(tsv.output, '\n');
  ASSERT_EQ(lines.size(), records + 2);  // the header row, the records, the damaged one
  EXPECT_EQ(lines[0], "mark\tnumber\ttype\tsize\tto\tat\tfrom\tdate\ttitle");
  for (size_t i = 0; i < records; ++i) {
    SCOPED_TRACE(lines[i + 1]);
    std::vector<std::string> fields = Split(lines[i + 1], '\t');
    ASSERT_EQ(fields.size(), 9u);
    for (std::string& f : fields) f = FromTsv(f);
    EXPECT_EQ(fields, Expected(list.substr(i * 80, 80)));
  }
  EXPECT_EQ(lines.back(), "damaged\t\t\t\t\t\t\t\t\\x04542999 B");

  RunResult json = RunProgram(tree, "", Batch({"--show", "VK2BBS", "--format=json"}));
  ASSERT_EQ(json.exitCode, 0) << json.errorOutput;
  lines = Split(json.output, '\n');
  ASSERT_EQ(lines.size(), records + 1);
  for (size_t i = 0; i < records; ++i) {
    SCOPED_TRACE(lines[i]);
    std::vector<std::string> fields;
    for (const char* key : kColumns) fields.push_back(FromJson(lines[i], key));
    EXPECT_EQ(fields, Expected(list.substr(i * 80, 80)));
  }
  EXPECT_EQ(FromJson(lines.back(), "mark"), "damaged");
  EXPECT_EQ(FromJson(lines.back(), "title"), shortOne);

  // Aligned text: no raw control byte, and the fields in their columns.
  RunResult text = RunProgram(tree, "", Batch({"--show", "VK2BBS"}));
  ASSERT_EQ(text.exitCode, 0) << text.errorOutput;
  for (char c : text.output) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  EXPECT_NE(text.output.find("A\\tB\\nC\\D\\x01\xC3\xA9ok!"), std::string::npos) << text.output;
  EXPECT_EQ(Split(text.output, '\n')[1],
            "plain             542811   B     1834  ALL    @VK2    VK2JKL 2026-11-20 Hamfest car park arrangements");
  ExpectFiles(tree, before);
}

TEST(Show, TheTagFileAndTheNotesOfATreeInTheMiddleOfSomething) {
  Tree tree;
  CopyDemo(tree);
  RunResult tags = RunProgram(tree, "", Batch({"--show-tags", "--format", "tsv"}));
  ASSERT_EQ(tags.exitCode, 0) << tags.errorOutput;
  EXPECT_EQ(tags.output,
            "flag\tdownload\tlist\tmessage\trecord\n"
            "to download\tVK2BBS\tVK2BBS\t542814\t3\n"
            "to download\tVK2BBS\tVK2BBS\t542858\t34\n"
            "to download\tVK3BBS\tVK3BBS\t118411\t5\n");

  tree.Write("C/TPK/HDR-SIFT.JNL", "HDR-SIFT journal 2\n");
  RunResult waiting = RunProgram(tree, "", Batch({"--show", "VK3BBS"}));
  EXPECT_EQ(waiting.exitCode, 0);
  EXPECT_EQ(waiting.errorOutput.rfind("hdr-sift: an interrupted run's journal waits (C:\\TPK\\HDR-SIFT.JNL)", 0), 0u)
      << waiting.errorOutput;

  int fd = open((tree.C() / "TPK/LISTS").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);  // a run at work
  RunResult busy = RunProgram(tree, "", Batch({"--show", "VK3BBS"}));
  close(fd);
  EXPECT_EQ(busy.exitCode, 75);
  EXPECT_EQ(busy.output, "");

  RunResult missing = RunProgram(tree, "", Batch({"--show", "VK9XX"}));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.errorOutput.find("\nError! File not found C:\\TPK\\LISTS\\VK9XX.LST ("), std::string::npos)
      << missing.errorOutput;
}

// Blanks before a field's text are the record's: a title that begins with
// them, and the fields after a size one column too wide, each pushed right.
TEST(Show, KeepsTheBlanksBeforeAFieldsText) {
  Tree tree;
  CopyDemo(tree);
  std::string pushed = Record(0, "542901", 'B', "  1834", "ALL", "@WW", "VK2AB", "261120", "Pushed");
  pushed.insert(17, " ");  // a size one column too wide
  pushed.resize(80, ' ');
  tree.Write(kLst, pushed + Record(0, "542902", 'B', "", "", "", "", "261120", "   three blanks"));
  RunResult tsv = RunProgram(tree, "", Batch({"--show", "VK2BBS", "--format", "tsv"}));
  ASSERT_EQ(tsv.exitCode, 0) << tsv.errorOutput;
  EXPECT_EQ(tsv.output,
            "mark\tnumber\ttype\tsize\tto\tat\tfrom\tdate\ttitle\n"
            "plain\t542901\tB\t  1834\t ALL\t @WW\t VK2AB\t 26112\t Pushed\n"
            "plain\t542902\tB\t\t\t\t\t2026-11-20\t   three blanks\n");
}

// The list in the spelling a run would take: where its name is there twice,
// the run's error, not one of them picked.
TEST(Show, ANameInTwoSpellingsIsTheRunsError) {
  Tree tree;
  CopyDemo(tree);
  tree.Write(kLists + "vk2bbs.lst", "");
  RunResult r = RunProgram(tree, "", Batch({"--show", "VK2BBS"}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errorOutput.substr(0, r.errorOutput.find(" (")),
            "Error! C:\\TPK\\LISTS\\VK2BBS.LST is there as VK2BBS.LST and as vk2bbs.lst");
}

// A long list is shown as it is read, in the same small memory as a short one.
TEST(Show, AListOfNineHundredThousandRecordsTakesLittleMemory) {
  Tree tree;
  CopyDemo(tree);
  const std::string record = tree.Read(kLst).substr(0, 80);
  std::string list;
  list.reserve(900000 * 80);
  for (int i = 0; i < 900000; ++i) list += record;
  tree.Write(kLst, list);
  list.clear();
  list.shrink_to_fit();
  RunOptions o = Batch({"--show", "VK2BBS", "--format", "json"});
  o.discardOutput = true;
  RunResult r = RunProgram(tree, "", o);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(r.peakKiB, 32 * 1024);
#endif
}

}  // namespace
}  // namespace scenario
