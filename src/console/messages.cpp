/*
 * Builds the wording of results and questions from counts, names and the dry-run flag. Fixed
 * wordings come back as views of string literals, which stay valid for the whole run, while those
 * with a number or name put in are returned as strings of their own.
 */
#include "console/messages.h"

#include "base/text.h"

namespace messages {

std::string ConfigMissing(std::string_view configName) { return std::string(configName) + " file is missing!"; }

std::string_view CountLabel(Count count) {
  return count == Count::OldList ? "Header lines in old LST file =" : "Header lines in capture file =";
}

std::string_view QuestionText(Question question) {
  return question == Question::Tagging ? "Automatically tag bulletins? [Y]es/[N]o [Q]uit "
                                       : "You have new P mail at this BBS; download here? [Y]es/[N]o ";
}

// `list` comes without its extension: 12, "ABC" and a dry run give "12 header line(s) would be
// removed from ABC.LST file."
std::string HeadersRemoved(uint32_t count, std::string_view list, bool dryRun) {
  return DecimalText(count) + " header line(s) " + (dryRun ? "would be removed" : "removed") + " from " +
         std::string(list) + ".LST file.";
}

std::string HeadersAdded(uint32_t count, std::string_view list, bool dryRun) {
  return DecimalText(count) + " new header line(s) " + (dryRun ? "would be added" : "added") + " to " +
         std::string(list) + ".LST file.";
}

// Both wordings end in a blank, so the new name can follow directly.
std::string_view CaptureRenamedTo(bool dryRun) {
  return dryRun ? "Capture file would be renamed to " : "Capture file renamed to ";
}

std::string TaggedForDownload(int count, bool dryRun) {
  return DecimalText(count) + " tagged message(s) for download. " +
         (dryRun ? "RXMSG.TPK would be updated." : "RXMSG.TPK updated.");
}

std::string HeaderLinesUnread(uint32_t count) { return DecimalText(count) + " header line(s) could not be read"; }

std::string_view Registered(Registration what) {
  switch (what) {
    case Registration::Made: return "Made an EXECAUTO.TPK file";
    case Registration::Added: return "HDR-SIFT entry added to EXECAUTO.TPK";
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case Registration::AlreadyThere: break;
  }
  return "HDR-SIFT entry exists in EXECAUTO.TPK";
}

}  // namespace messages
