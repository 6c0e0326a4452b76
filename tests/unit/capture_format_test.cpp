// The configurations shipped for the BBS software in wide use, and telling
// from a capture's lines which of them reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "config/example_config.h"
#include "lists/capture_format.h"
#include "support/bbs_listings.h"
#include "support/whole_file.h"

namespace {

namespace fs = std::filesystem;
using support::BbsSoftware;

const fs::path kShippedDir = HDRSIFT_BBS_DIR;

// A CR ends a line even when nothing stands on it, while an LF ends one only when characters have
// gathered since the last line end. So CR LF counts once, and an empty line written with a bare LF
// is dropped: "a\r\r\nb" gives a, an empty line and b, but "a\n\nb" gives a and b alone.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (c == '\r' || line.size()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last line end still counts as a line; a text that closes with a line end adds
  // no empty one here.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The listing cases put these same messages through each software's layout, so that the layout
// makes the difference. FbbLinesWithoutTheirHeading takes entries 0 and 3 by index.
const std::vector<support::ListedMessage> kListed = {
    {41523, 'B', 'N', 2140, "NEWS", "WW", "VK3DEF", 12, 24, 9, 12, "WIA News"},
    {41522, 'P', 'N', 812, "VK2XYZ", "VK2BBS", "VK2ABC", 12, 23, 8, 45, "Re: Sked on 40m"},
    {41520, 'B', 'N', 1530, "ALL", "", "VK4GHI", 12, 22, 7, 31, "Net control roster"},
    {41519, 'B', 'N', 512, "TECH", "AUS", "VK2ABC", 12, 21, 15, 1, "Antenna parts"},
};

TEST(ShippedConfigs, TheFbb700FileIsTheExampleConfiguration) {
  EXPECT_EQ(support::ReadWholeFile(kShippedDir / "FBB700.CFG"), ExampleConfigText());
}

// Each configuration of the folder is one the program knows, the demo
// carries the same files, and each says which BBS software it fits. (The
// folder's fetch files, .FET, are read by the fetch's own tests.)
TEST(ShippedConfigs, EveryFileIsKnownInTheDemoAndNamesItsSoftware) {
  std::set<std::string> files, known;
  for (const auto& e : fs::directory_iterator(kShippedDir))
    if (e.path().extension() == ".CFG") files.insert(e.path().filename().string());
  for (const ShippedConfig& c : ShippedConfigs()) {
    known.insert(c.fileName);
    const std::string text = support::ReadWholeFile(kShippedDir / c.fileName);
    EXPECT_NE(text.find("(For " + c.software + ")"), std::string::npos) << c.fileName;
    EXPECT_EQ(support::ReadWholeFile(fs::path(HDRSIFT_DEMO_DIR) / "BBS" / c.fileName), text) << c.fileName;
  }
  EXPECT_EQ(files, known);
  EXPECT_EQ(ReadShippedConfigs(kShippedDir.string()).size(), known.size());  // each reads without an error
}

// Without the Enter typed at a paging prompt in the capture, the header
// after the prompt shares its line: each BBS's shipped file reads it, and
// the same file without its prompt line does not.
TEST(ShippedConfigs, AHeaderAfterThePagingPromptOnItsLineIsRead) {
  for (const auto& [software, file] : {std::pair{BbsSoftware::LinFbb, "LINFBB.CFG"}, {BbsSoftware::LinBpq, "LINBPQ.CFG"}}) {
    SCOPED_TRACE(file);
    ProgramConfigRecord layout;
    ASSERT_FALSE(ReadConfigLayout((kShippedDir / file).string(), layout));
    ASSERT_FALSE(layout.pagingPrompt.empty());
    if (layout.firstLinePattern == "de CALL>") layout.firstLinePattern = "de VK2BBS>";
    const auto lines = LinesOf(support::ListingCapture(software, kListed, {.pageLength = 1, .enterCaptured = false}));
    CaptureReading reading = ReadCaptureWith(layout, lines);
    EXPECT_EQ(reading.headerLines, kListed.size());
    EXPECT_EQ(reading.datedLines, kListed.size());
    EXPECT_TRUE(reading.unreadLines.empty());
    layout.pagingPrompt.clear();
    EXPECT_EQ(ReadCaptureWith(layout, lines).headerLines, 1u);  // only the first, before any prompt
  }
}

// The name serves twice: gtest prints a case through the operator instead of dumping its bytes,
// and the suite's last argument makes it the test's suffix, so names must be unique and free of
// blanks and punctuation.
struct RecogniseCase {
  const char* name;
  friend std::ostream& operator<<(std::ostream& o, const RecogniseCase& c) { return o << c.name; }
  std::string capture;
  std::string file;         // the shipped file that reads it, or empty for none
  std::string patternLine;  // the capture's line that its pattern matched
};

class RecogniseTest : public ::testing::TestWithParam<RecogniseCase> {};

TEST_P(RecogniseTest, NamesTheShippedConfigurationThatReadsTheCapture) {
  const RecogniseCase& c = GetParam();
  const std::vector<ShippedConfig> shipped = ReadShippedConfigs(kShippedDir.string());
  std::optional<CaptureFormat> format = RecogniseCapture(shipped, LinesOf(c.capture));
  // An empty file name asks for no match at all. The message dereferences the optional only when
  // the expectation fails, which is just when it holds a value.
  if (c.file.empty()) {
    EXPECT_FALSE(format) << format->config->fileName;
    return;
  }
  // ASSERT leaves the test here, since the next lines dereference the optional.
  ASSERT_TRUE(format);
  EXPECT_EQ(format->config->fileName, c.file);
  EXPECT_EQ(format->reading.patternLine, c.patternLine);
}

std::string Listing(BbsSoftware software) { return support::ListingCapture(software, kListed); }

// The pattern line shows what decided each match: the heading for the FBB files, the prompt for
// LinBPQ. APromptOfAnotherCall swaps the call in that prompt, so the match may not hang on VK2BBS.
INSTANTIATE_TEST_SUITE_P(
    CaptureFormat, RecogniseTest,
    ::testing::Values(
        RecogniseCase{"Fbb700", Listing(BbsSoftware::Fbb700), "FBB700.CFG",
                      "Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)"},
        RecogniseCase{"TheDemosCapture", support::ReadWholeFile(fs::path(HDRSIFT_DEMO_DIR) / "TPK/CAPTURE/VK2BBS"),
                      "FBB700.CFG", "Msg#   TSLD  Dim  To    @ BBS   From   Date/Time Title       (LC-choice: *)"},
        RecogniseCase{"LinFbb", Listing(BbsSoftware::LinFbb), "LINFBB.CFG",
                      "Msg#   TSLD  Size To    @Route  From   Date/Time Subject"},
        RecogniseCase{"LinBpqWithItsPrompt", Listing(BbsSoftware::LinBpq), "LINBPQ.CFG", "de VK2BBS>"},
        RecogniseCase{"APromptOfAnotherCall",
                      support::ListingCapture(BbsSoftware::LinBpq, kListed, {.bbsCall = "GB7BPQ-1"}), "LINBPQ.CFG",
                      "de GB7BPQ-1>"},
        // A prompt alone is no sign of LinBPQ: any session may have one.
        RecogniseCase{"APromptWithoutHeaders", "de VK2BBS>\rL\rNo messages found\rde VK2BBS>\r", "", ""},
        RecogniseCase{"FbbLinesWithoutTheirHeading",
                      support::HeaderLine(BbsSoftware::LinFbb, kListed[0]) + "\r" +
                          support::HeaderLine(BbsSoftware::LinFbb, kListed[3]) + "\r",
                      "", ""},
        RecogniseCase{"NoListingAtAll", "*** Connected to VK2BBS\rVK2XYZ de VK2BBS BBS>\r", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
