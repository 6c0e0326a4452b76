// The words of every result, notice and error that both views show: the
// screen places them at their rows and columns, the batch run writes them
// as lines, and both take them from here so that they say the same. A
// screen view pads a result with blanks where it must cover an older line;
// the padding is the view's, not the words'.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/reporter.h"

namespace messages {

// ---- the start of the program ----
inline constexpr std::string_view kNeedsColourDisplay = "Sorry, HDR-SIFT.EXE needs a VGA colour monitor.";
inline constexpr std::string_view kProgramFileChanged =
    "The program file hdr-sift has been changed. Please reinstall it.";
// "HDR-SIFT.CFG file is missing!"
std::string ConfigMissing(std::string_view configName);
inline constexpr std::string_view kDefaultsUsed = "FBB 7.00 and C:\\ defaults will be used";
inline constexpr std::string_view kExampleConfigMade = "Made a HDR_SIFT.CFG file. Must be renamed";
inline constexpr std::string_view kExampleConfigThere = "HDR_SIFT.CFG is already there: not replaced";
// Followed by the terminal's configuration file name.
inline constexpr std::string_view kProblemWith = "Problem with";
inline constexpr std::string_view kNoHomeBbsOrCall = "Can't find home BBS or MYCALL";
inline constexpr std::string_view kCheckInstallation = "Please check the installation";
// Followed by the lists directory.
inline constexpr std::string_view kNoSubDirectories = "Can't find sub-directories under";

// ---- a run ----
std::string_view CountLabel(Count count);
std::string_view QuestionText(Question question);
// The screen's prompt for a capture without the BBS's heading line.
inline constexpr std::string_view kInvalidCapture = "Invalid capture file. Press a key";
// A dry run's results are in the conditional: none of it stands.
std::string HeadersRemoved(uint32_t count, std::string_view list, bool dryRun);
std::string HeadersAdded(uint32_t count, std::string_view list, bool dryRun);
// The words before the capture's new name.
std::string_view CaptureRenamedTo(bool dryRun);
std::string TaggedForDownload(int count, bool dryRun);
std::string HeaderLinesUnread(uint32_t count);
inline constexpr std::string_view kDryRunPutBack = "Dry run: every file is as it was before the run.";
std::string_view Registered(Registration what);

// ---- errors ----
// Below a file that the rollback could not put back.
inline constexpr std::string_view kTryAgainNextStart = "The next start of HDR-SIFT will try again to put it back.";

}  // namespace messages
