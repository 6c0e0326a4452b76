// The screen run and the batch run say the same words: each event is shown
// on the headless screen and written by the text view, and every text the
// screen shows for it must be found, as it stands, in the text view's lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/reporter.h"
#include "console/colours.h"
#include "console/screen.h"
#include "console/screen_view.h"
#include "console/text_view.h"
#include "platform/display.h"
#include "support/screen_transcript.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Event {
  const char* name;
  std::function<void(Reporter&)> show;
};

// The texts of a screen: each row cut where two or more blanks part them.
std::vector<std::string> ScreenTexts(const support::Screen& screen) {
  std::vector<std::string> texts;
  for (int row = 0; row < 25; ++row) {
    const std::string line = screen.Row(row);
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      size_t end = i;
      while (end < line.size() && !(line[end] == ' ' && (end + 1 == line.size() || line[end + 1] == ' '))) ++end;
      if (end > i) texts.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return texts;
}

class ViewsTest : public ::testing::Test {
 protected:
  support::TempDir dir_{"views"};

  void SetUp() override {
    setenv("HDRSIFT_KEYS", "N", 1);
    setenv("HDRSIFT_DRIVE_C", dir_.Path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("HDRSIFT_KEYS");
    unsetenv("HDRSIFT_SCREENS");
    unsetenv("HDRSIFT_DRIVE_C");
  }

  // The texts the screen view shows for the event on every screen it
  // leaves for a key and at its end, on a screen cleared first.
  std::vector<std::string> OnScreen(const Event& event) {
    const fs::path transcript = dir_.Path() / (std::string(event.name) + ".txt");
    setenv("HDRSIFT_SCREENS", transcript.c_str(), 1);
    std::string problem;
    if (!platform::DisplayStart(problem)) ADD_FAILURE() << problem;
    ClearWindow(colours::kScreen, 0, 0, 79, 24);
    uint8_t helpPage = 1;
    std::unique_ptr<Reporter> view = MakeScreenView(helpPage);
    event.show(*view);
    platform::DisplayFinalScreen();
    std::vector<std::string> texts;
    for (const support::Screen& screen : support::ReadTranscript(transcript).screens)
      for (std::string& text : ScreenTexts(screen)) texts.push_back(std::move(text));
    return texts;
  }

  // Everything the text view writes for the event, both streams.
  static std::string AsText(const Event& event) {
    std::unique_ptr<Reporter> view = MakeTextView(BatchAnswers{}, false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    event.show(*view);
    view->Finish();
    std::string text = testing::internal::GetCapturedStderr();
    return text + testing::internal::GetCapturedStdout();
  }
};

TEST_F(ViewsTest, EveryResultAndErrorTextOfTheScreenIsTheBatchRunsToo) {
  const std::vector<Event> events = {
      {"display", [](Reporter& r) { r.DisplayRefused(false); }},
      {"sealed", [](Reporter& r) { r.ProgramFileChanged(); }},
      {"config", [](Reporter& r) { r.ConfigMissing("HDR-SIFT.CFG"); }},
      {"made", [](Reporter& r) { r.ExampleConfig(true); }},
      {"there", [](Reporter& r) { r.ExampleConfig(false); }},
      {"terminal", [](Reporter& r) { r.TerminalConfigUnusable("CONFIG.TPK", true); }},
      {"restored", [](Reporter& r) {
         r.InterruptedRunRestored("The files of a run that did not finish were put back: VK2BBS.LST and "
                                  "the capture VK2BBS.CAP are as they were before it began.");
       }},
      {"nodirs", [](Reporter& r) { r.NoBbsDirectories("C:\\TPK\\LISTS\\"); }},
      {"notallowed", [](Reporter& r) { r.ListNotAllowed("VK2BBS.CFG allows only the lists of VK2BBS"); }},
      {"notice", [](Reporter& r) { r.Notice("No capture file for VK2BBS"); }},
      {"results", [](Reporter& r) {
         r.RunStarts();
         r.CountStarts(Count::OldList);
         r.CountSoFar(Count::OldList, 300);
         r.CountStarts(Count::Capture);
         r.CountSoFar(Count::Capture, 41);
         r.CaptureCounted();
         r.HeaderLinesUnread(2, {"line 7: junk"});
         r.PrivateMailSettled();
         r.HeadersRemoved(12, "VK2BBS");
         r.HeadersAdded(41, "VK2BBS");
         r.CaptureRenamed("VK2BBS.CA0");
         r.TaggedForDownload(3);
         r.RunEnded();
       }},
      {"tagging", [](Reporter& r) { (void)r.Ask(Question::Tagging); }},
      {"privatemail", [](Reporter& r) { (void)r.Ask(Question::PrivateMail); }},
      {"dryrun", [](Reporter& r) { r.DryRunPutBack(); }},
      {"regmade", [](Reporter& r) { r.Registered(Registration::Made); }},
      {"regadded", [](Reporter& r) { r.Registered(Registration::Added); }},
      {"regthere", [](Reporter& r) { r.Registered(Registration::AlreadyThere); }},
      {"error", [](Reporter& r) { r.Error("Error! 2  File not found VK2BBS.LST", "VK2BBS.LST"); }},
      {"notputback", [](Reporter& r) {
         r.Error("Error! 5  Access denied VK2BBS.LST", "VK2BBS.LST");
         r.NotPutBack("VK2BBS.LST could not be put back");
       }},
  };
  for (const Event& event : events) {
    SCOPED_TRACE(event.name);
    const std::vector<std::string> shown = OnScreen(event);
    EXPECT_FALSE(shown.empty()) << "the screen showed nothing";
    const std::string text = AsText(event);
    for (const std::string& words : shown) {
      if (words == "Press a key") continue;  // the screen's wait, which the batch run does not make
      EXPECT_NE(text.find(words), std::string::npos) << "\"" << words << "\" is not in the batch run's lines:\n" << text;
    }
  }
}

}  // namespace
