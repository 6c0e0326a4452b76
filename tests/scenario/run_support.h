// Builders for whole-run scenarios (the records, tag entries, number files
// and capture lines come from support/tpk_writers.h), and checks of the files
// and screen rows a run leaves.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "config/example_config.h"
#include "harness.h"
#include "support/tpk_writers.h"

namespace scenario::run {

// The BBS's list heading; the configuration keeps its first 40 characters.
inline const std::string kPattern{support::kListHeading};
// Alt+L, Enter, Down, Enter: character code, then scan code.
inline const std::string kTpkKeys = std::string("\x00\x26\x0D\x00\x00\x50\x0D\x00", 8);

inline const std::string kLists = "C/TPK/LISTS/";
inline const std::string kCapture = "C/TPK/CAPTURE/";
inline const std::string kLst = kLists + "VK2BBS.LST";
inline const std::string kNum = kLists + "VK2BBS.NUM";
inline const std::string kRx = kLists + "RXMSG.TPK";
inline const std::string kCfg = "cwd/HDR-SIFT.CFG";
inline const std::string kTpkCfg = "C/TPK/CONFIG.TPK";

// The records, tag entries, number files, header lines and captures.
using support::Capture;
using support::Header;
using support::Le32;
using support::NumFile;
using support::Pad;
using support::Record;
using support::TagEntry;


inline std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += p;
  return out;
}

// The bundled demo installation: its TPK tree as drive C, its configuration
// in the current directory.
inline void CopyDemo(const Tree& tree) {
  const fs::path demo = HDRSIFT_DEMO_DIR;
  fs::copy(demo / "TPK", tree.C() / "TPK", fs::copy_options::recursive);
  fs::copy(demo / "HDR-SIFT.CFG", tree.Cwd() / "HDR-SIFT.CFG");
}

// The demo's date, and a HDRSIFT_FAIL_STEP setting when one is given.
inline RunOptions DemoOptions(const std::string& failStep = "") {
  RunOptions o;
  o.date = "2026-12-20";
  if (!failStep.empty()) o.environment["HDRSIFT_FAIL_STEP"] = failStep;
  return o;
}

// Every name under C/ spelled another way, as the host directory of a DOS
// emulator may hold a tree: all in lower case, or only the first letter of
// each name in upper case.
enum class Spelling { Lower, Mixed };
inline void Respell(const Tree& tree, Spelling spelling) {
  std::vector<fs::path> paths;
  for (const auto& e : fs::recursive_directory_iterator(tree.C())) paths.push_back(e.path());
  // The deepest first, so that a directory is renamed after what it holds.
  std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) { return a.string() > b.string(); });
  for (const fs::path& p : paths) {
    std::string name = p.filename().string();
    for (size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      bool upper = spelling == Spelling::Mixed && i == 0;
      name[i] = char(upper ? std::toupper((unsigned char)c) : std::tolower((unsigned char)c));
    }
    if (name != p.filename().string()) fs::rename(p, p.parent_path() / name);
  }
}

inline void CopyDemoSpelled(const Tree& tree, Spelling spelling) {
  CopyDemo(tree);
  Respell(tree, spelling);
}

inline void InstallTree(const Tree& tree, const std::vector<std::string>& dirs,
                  const std::vector<std::string>& configLines = {}) {
  MakeInstallation(tree, dirs, configLines);
  InstallConfig(tree);
}

// The example configuration with another date format and date length.
inline std::string ConfigWithDate(const std::string& format, int length) {
  std::string text = ExampleConfigText();
  auto replace = [&](const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("\r\nMMDD\r\n", "\r\n" + format + "\r\n");
  replace("40 Date\r\n4\r\n", "40 Date\r\n" + std::to_string(length) + "\r\n");
  return text;
}

// The example configuration with other field positions (16 numbers).
inline std::string ConfigWithFields(const std::vector<int>& numbers) {
  std::string text = ExampleConfigText();
  size_t at = text.find("1  Msg#\r\n");
  EXPECT_NE(at, std::string::npos);
  text.resize(at);
  for (int n : numbers) text += std::to_string(n) + "\r\n";
  return text;
}

// Bytes with control and high characters shown as \xHH, records on their own lines.
inline std::string Show(const std::string& bytes, size_t recordSize = 0) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (recordSize && i % recordSize == 0) out += "\n  |";
    unsigned char c = (unsigned char)bytes[i];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

inline size_t RecordSizeOf(const std::string& path) {
  auto ends = [&](const char* e) { return path.size() >= 4 && path.compare(path.size() - 4, 4, e) == 0; };
  if (ends(".LST") || ends(".LS_") || ends(".LS#")) return 80;
  if (ends(".TPK") || ends(".TP_") || ends(".TP#")) return 27;
  return 0;
}

// Every file under the tree, and nothing else, with exactly these bytes
// (the undo record aside, unless it is named).
inline void ExpectFiles(const Tree& tree, const std::map<std::string, std::string>& expected) {
  const std::map<std::string, std::string> actual = tree.Files();
  for (const auto& [path, bytes] : expected) {
    auto it = actual.find(path);
    if (it == actual.end()) {
      ADD_FAILURE() << "missing file " << path;
      continue;
    }
    size_t rs = RecordSizeOf(path);
    EXPECT_EQ(it->second, bytes) << path << "\n actual:  " << Show(it->second, rs) << "\n expected:"
                                 << Show(bytes, rs);
  }
  // The undo record is the undo tests' to check; a complete run leaves one.
  for (const auto& [path, bytes] : actual)
    if (!expected.count(path) && path != "C/TPK/HDR-SIFT.UND") ADD_FAILURE() << "unexpected file " << path << ": " << Show(bytes, RecordSizeOf(path));
}

// The screen's rows 6-24 as given (without trailing blanks); unnamed rows blank.
inline void ExpectRows(const Screen& screen, const std::map<int, std::string>& rows) {
  for (int r = 6; r < 25; ++r) {
    auto it = rows.find(r);
    EXPECT_EQ(screen.Row(r), it == rows.end() ? "" : it->second) << "row " << r;
  }
}

inline std::string At(int column, const std::string& text) { return std::string(column, ' ') + text; }
inline std::string PressAKeyRow() { return At(35, "Press a key"); }

// The final screen of a run that ended through the end of the run.
inline const Screen& Final(const RunResult& r) {
  EXPECT_FALSE(r.screens.empty());
  EXPECT_EQ(r.screens.back().event, "end");
  return r.screens.back();
}

// The first screen whose text at (column, row) begins with the text, or null.
inline const Screen* FindScreen(const RunResult& r, int column, int row, const std::string& text) {
  for (const Screen& s : r.screens)
    if (s.Text(column, row, int(text.size())) == text) return &s;
  return nullptr;
}

// The error line as the end of a run shows it: centred on row 9.
inline void ExpectErrorLine(const RunResult& r, const std::string& line) {
  const Screen& s = Final(r);
  int column = std::max(1, 40 - int(line.size()) / 2);
  ExpectRows(s, {{9, At(column, line)}, {11, PressAKeyRow()}});
  EXPECT_EQ(s.Attribute(column, 9), 0x4F);
}

}  // namespace scenario::run
