/*
 * Fetches the headers a BBS has beyond its list into the capture file that the next run takes.
 * FetchOnly, FetchBeforeRun and FetchEveryBbs differ in how they choose BBSs and configurations
 * and in how they pass on a failure; the work itself is FetchListing's. CheckFetchFiles goes
 * through the same fetch file and password steps but writes no capture. Results travel as a
 * FetchReport whose status 0 also covers a capture already waiting and a BBS with nothing new, so
 * callers look at `wrote` to learn whether a capture was made.
 */
#include "driver/fetch.h"

#include <algorithm>
#include <memory>

#include "base/reporter.h"
#include "base/text.h"
#include "config/fetch_file.h"
#include "config/run_context.h"
#include "driver/every_bbs.h"
#include "driver/fatal_error.h"
#include "driver/fetch_dialogue.h"
#include "driver/program_state.h"
#include "driver/run_log.h"
#include "driver/tree.h"
#include "lists/capture_format.h"
#include "lists/header_convert.h"
#include "lists/header_record.h"
#include "lists/run_pass.h"
#include "platform/clock.h"
#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/netrc.h"
#include "platform/program_data.h"
#include "platform/record_file.h"

namespace {

// Of the login's steps, the Send texts and Answer replies go out to the BBS, so these are searched
// for the password field. Wait and Refused texts are matched against what comes in and need no
// password.
bool NeedsPassword(const FetchFile& file) {
  for (const FetchStep& s : file.login)
    if ((s.kind == FetchStep::Kind::Send && s.text.find(kPasswordField) != std::string::npos) ||
        (s.kind == FetchStep::Kind::Answer && s.reply.find(kPasswordField) != std::string::npos))
      return true;
  return false;
}

FetchReport ReadFetch(const std::string& fetchName, FetchFile& file) {
  // A name that does not resolve has no host path: the file is then not read, the resolve status
  // counts as the read's status, and messages show the name as it was given.
  const platform::HostName host = platform::FileName(fetchName).Resolve();
  std::string text;
  platform::Status s = host.status ? host.status : platform::HostReadAll(host.path, text);
  const std::string where = host.status ? fetchName : platform::HostAbsolute(host.path);
  // Absence is told apart from other read errors because its cure differs: the user has to create
  // the file, so the message says what to copy and what to fill in.
  if (platform::Absent(s))
    return FetchFailure(kFetchNotSetUp, "no fetch file " + where + ": copy LINFBB.FET or LINBPQ.FET from " +
                                       platform::FindProgramData("bbs", HDRSIFT_SOURCE_BBS) +
                                       " to it, and put your values in place of HOST, PORT and CALL");
  if (s) {
    // ErrorMessage ends in a blank meant for a name after it; in brackets that would read "(Access
    // denied )".
    std::string why = ErrorMessage(s);
    while (!why.empty() && why.back() == ' ') why.pop_back();
    return FetchFailure(kFetchNotSetUp, "the fetch file " + where + " cannot be read (" + why + ")");
  }
  std::string error;
  if (!ParseFetchText(text, file, error))
    return FetchFailure(kFetchNotSetUp, "the fetch file " + platform::HostAbsolute(host.path) + ": " + error);
  return {};
}

// The password for the fetch file's call at its host, from ~/.netrc.
FetchReport PasswordFor(const FetchFile& file, std::string& password) {
  // A login without the password field leaves `password` empty and does not depend on ~/.netrc at
  // all.
  if (!NeedsPassword(file)) return {};
  std::string problem;
  const std::string netrc = platform::NetrcFileName();
  // The line the user has to write, with dots where the password goes; it is shown in messages.
  const std::string entry = "machine " + file.host + " login " + file.call + " password ...";
  switch (platform::FindNetrcPassword(file.host, file.call, password, problem)) {
    case platform::NetrcResult::Found: return {};
    case platform::NetrcResult::NoFile:
      return FetchFailure(kFetchNotSetUp, "no " + (netrc.empty() ? std::string("~/.netrc") : netrc) +
                                         " for the password: write the line \"" + entry +
                                         "\" into it and chmod 600 it");
    case platform::NetrcResult::NoEntry:
      return FetchFailure(kFetchNotSetUp, netrc + " has no password for " + file.call + " at " + file.host +
                                         ": add the line \"" + entry + "\"");
    case platform::NetrcResult::NotPrivate:
      return FetchFailure(kFetchNotSetUp, netrc + " can be read by others, so its passwords are not used: chmod 600 " +
                                         netrc);
    case platform::NetrcResult::Unreadable: return FetchFailure(kFetchNotSetUp, netrc + " cannot be read: " + problem);
  }
  // Reached for a result that the switch does not name.
  return FetchFailure(kFetchNotSetUp, netrc + " cannot be read");
}

// The highest message number the BBS's list knows: the first field of its
// .NUM file, which counts the private mail of the capture too (that goes to
// the private-mail list), or a higher number in the list itself; 0 for a
// list not made yet.
RunError HighestListNumber(const ProgramConfigRecord& config, const std::string& bbs, int32_t& highest) {
  // With neither file there, 0 stands and the listing starts at message 1.
  highest = 0;
  const std::string num = config.listsDir + bbs + ".NUM";
  platform::RecordFile file;
  platform::Status s = platform::RecordOpen(file, num, 4);
  if (!s) {
    char field[4] = {};
    // An empty .NUM file is no error: nothing is read, the field keeps its zero bytes and counts
    // as 0.
    if (!platform::RecordAtEnd(file)) s = platform::RecordRead(file, field);
    // Closed after a failed read too. The read's status is reported before the close's, as it came
    // first.
    platform::Status closed = platform::RecordClose(file);
    if (s || closed) return FileError(s ? s : closed, num);
    highest = std::max(highest, platform::LoadInt32(field));
  } else if (!platform::Absent(s)) {
    return FileError(s, num);
  }
  const std::string list = config.listsDir + bbs + ".LST";
  s = platform::RecordOpen(file, list, kRecordBytes);
  // No list yet is a normal start, so the number from .NUM stands.
  if (platform::Absent(s)) return {};
  if (s) return FileError(s, list);
  HeaderRecord record{};
  // The list is read to its end, so the result does not depend on the order of its records. With
  // 1200 in .NUM and a record numbered 1250 the result is 1250; a record whose number does not
  // read as valid is passed over.
  while (!platform::RecordAtEnd(file)) {
    if ((s = platform::RecordRead(file, record.data()))) break;
    NumberReading n = RecordNumber(record);
    if (n.valid && n.value > highest) highest = n.value;
  }
  platform::Status closed = platform::RecordClose(file);
  if (s || closed) return FileError(s ? s : closed, list);
  return {};
}

// Splits at line feeds and drops one carriage return before each: "a\r\n\r\nb" gives "a", "" and
// "b". A line feed at the very end adds no empty line, since the loop stops once `start` reaches
// the size.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed runs to the end of the text; `start` then becomes size + 1,
    // which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The cut affects the lines that are examined, not the capture, which is written from the
    // listing itself.
    if (line.size() > kCaptureLineCapacity) line.resize(kCaptureLineCapacity);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The listing under a name of its own in the capture directory (a dot
// name, which no DOS name is), flushed, then given the capture's name,
// which must still be free.
FetchReport WriteCapture(const RunFile& capture, const std::string& listing) {
  const platform::HostName host = capture.Name().Resolve();
  if (host.status) return FetchFailure(1, "the capture " + ErrorLine(host.status, capture.dos));
  const std::string dir = platform::HostDirectoryOf(host.path);
  const std::string temporary = dir + "/." + platform::HostBaseName(host.path) + ".fetch";
  platform::Status s = platform::HostRemove(temporary);  // a leftover of a fetch that was killed
  // Each step runs only if the one before gave status 0. The order matters: the contents are
  // written out before the rename, so the capture's name does not come to stand for a half-written
  // listing, and the directory is synced last because the rename changes it.
  if (!s) s = platform::HostWriteNewDurably(temporary, listing);
  if (!s) s = platform::HostRenameNew(temporary, host.path);
  if (!s) s = platform::HostSyncDirectory(dir);
  if (s) {
    (void)platform::HostRemove(temporary);
    // Access denied while the capture's name now exists means that another capture took the name
    // since FetchListing looked. That one is kept; other failures get the usual error line.
    if (s == platform::kAccessDenied && platform::NameThere(capture.Name()))
      return FetchFailure(1, "a capture " + capture.dos + " appeared during the fetch: it is kept, and the listing "
                        "fetched is dropped");
    return FetchFailure(1, ErrorLine(s, capture.dos) + " (writing the fetched listing)");
  }
  return {};
}

// The fetch's line in the run log: the run's columns, with the bytes and
// the header lines of the capture in those of the headers added and
// removed.
void LogFetch(const std::string& logOption, const RunContext& context, const std::string& bbs,
              const FetchReport& r, Reporter& view) {
  // A log that cannot be written gives a notice and leaves the fetch's status as it was.
  std::string problem;
  AppendRunLog(logOption,
               RunLogLine(platform::LocalTimestamp(), context.tree.main, bbs, r.outcome,
                          {uint64_t(r.bytes), uint64_t(r.headerLines), 0, 0}, r.status),
               problem);
  if (!problem.empty()) view.Notice("hdr-sift: " + problem);
}

// Each BBS's own configuration, when it has one, as --batch all takes it.
const RunContext& ContextOf(const RunContext& general, const std::string& bbs, std::unique_ptr<RunContext>& own,
                            Reporter& view, RunError& error) {
  // The result refers either to `general` or to the context that `own` now holds, so the caller
  // must keep `own` alive as long as it uses the result. On an error `general` comes back as well,
  // so `error` has to be looked at before the result is used.
  const ConfigFileChoice& file = general.configFile;
  // The chosen configuration already belongs to one BBS, so no further one is looked for.
  if (file.bbsSpecific) return general;
  auto c = std::make_unique<RunContext>();
  bool found = false;
  error = LoadOwnContext(file, bbs, view, *c, found);
  if (error || !found) return general;
  own = std::move(c);
  return *own;
}

// Whether `bbs` is one of the menu's BBSs: a sub-directory of the lists
// directory.
RunError IsMenuBbs(const ProgramConfigRecord& config, const std::string& bbs, bool& listed) {
  std::vector<std::string> names;
  if (RunError e = ListBbsDirs(config, names)) return e;
  // The comparison is exact; both callers pass the name in upper case and cut to
  // kSelectedBbsCapacity.
  listed = std::find(names.begin(), names.end(), bbs) != names.end();
  return {};
}

// Shows the report, logs it and hands back its status, for callers that deal with the result on
// the spot.
int Finish(Program& program, const RunContext& context, const std::string& bbs, const FetchReport& r) {
  program.view->Notice(r.text);
  LogFetch(program.line.logFile, context, bbs, r, *program.view);
  return r.status;
}

}  // namespace

std::string FetchFileName(const ConfigFileChoice& general, const std::string& bbs) {
  std::string name = BbsConfigName(general, bbs);
  // Swaps the last three characters, so the configuration name must end in a three-letter
  // extension: "LINBPQ.CFG" becomes "LINBPQ.FET". With fewer than three characters the position
  // would wrap around.
  name.replace(name.size() - 3, 3, "FET");
  return name;
}

FetchReport FetchListing(const RunContext& context, const std::string& bbs, const std::string& fetchName,
                         bool verbose, Reporter& view) {
  const RunFile capture = CaptureFileOf(context.config, bbs);
  // The checks that need no connection come first, cheapest before the rest, so that a fetch which
  // cannot succeed does not call the BBS.
  platform::Status there = platform::NameStatus(capture.Name());
  if (there == platform::kOk) {
    // Status 0 with `wrote` false: the caller goes on as after a good fetch, but does not count
    // this capture as a new one.
    FetchReport r;
    r.outcome = "fetch: capture waiting";
    r.text = "a capture " + capture.dos + " is already waiting: nothing fetched (its run takes it first)";
    return r;
  }
  // Only a name known to be absent lets the fetch go on; with another status it is unclear whether
  // a capture is there.
  if (!platform::Absent(there)) return FetchFailure(1, "the capture " + ErrorLine(there, capture.dos));
  // The listing is not fetched for a capture directory it could not be written in.
  const platform::NameLook dir = platform::LookAt(context.config.captureDir);
  if (dir.status || !dir.directory || !dir.writable)
    return FetchFailure(1, "the capture directory " + context.config.captureDir +
                          (dir.status ? " is missing" : dir.directory ? " cannot be written" : " is not a directory") +
                          ": nothing fetched");
  FetchFile file;
  if (FetchReport r = ReadFetch(fetchName, file); r.status) return r;
  std::string password;
  if (FetchReport r = PasswordFor(file, password); r.status) return r;
  int32_t highest = 0;
  if (RunError e = HighestListNumber(context.config, bbs, highest))
    return FetchFailure(1, ErrorLine(e.status, e.name) + " (looking for the list's highest message number)");

  // The dialogue keeps a reference to `file`, which therefore has to be declared before it and
  // stay unchanged.
  FetchDialogue dialogue(file, password, verbose, view);
  if (FetchReport r = dialogue.Connect(); r.status) return r;
  if (FetchReport r = dialogue.LogIn(); r.status) return r;
  std::string listing;
  // The sum is made in 64 bits: after 1250 it asks from 1251, and after 2147483647 from
  // 2147483648, which 32 bits could not hold.
  if (FetchReport r = dialogue.List(int64_t(highest) + 1, listing); r.status) return r;
  (void)dialogue.Bye();

  FetchReport r;
  const std::vector<std::string> lines = Lines(listing);
  // The listing is read here as a capture would be, to find out whether it holds headers and how
  // many. A pattern line with no header lines below it also counts as nothing new.
  const CaptureReading reading = ReadCaptureWith(context.config, lines);
  if (!reading.patternFound || reading.headerLines == 0) {
    r.outcome = "fetch: nothing new";
    r.text = "nothing new at " + bbs + " above message " + std::to_string(highest) + ": no capture written";
    // The BBS's answer says why: no messages, or a listing that the
    // configuration's pattern line does not find.
    if (!reading.patternFound) {
      // Quotes the first line that has more than blanks, then stops. BbsSaid hides the password
      // there, as this text reaches the screen.
      for (const std::string& line : lines)
        if (line.find_first_not_of(" \r") != std::string::npos) {
          r.text += " (the BBS answered \"" + BbsSaid(line, password) + "\"; a listing is read from the pattern line of " +
                    context.configFile.name + " on)";
          break;
        }
    }
    return r;
  }
  // The report is filled in only after the write, so `wrote` is not set for a capture that failed.
  if (FetchReport w = WriteCapture(capture, listing); w.status) return w;
  r.outcome = "fetched";
  r.wrote = true;
  r.bytes = listing.size();
  r.headerLines = reading.headerLines;
  r.text = "fetched " + std::to_string(r.headerLines) + " header line(s) above message " + std::to_string(highest) +
           " from " + file.host + " into " + capture.dos + " (" + std::to_string(r.bytes) + " bytes)";
  return r;
}

int FetchOnly(Program& program) {
  Reporter& view = *program.view;
  RunContext& general = program.context;
  const std::string bbs = UpperCase(program.line.fetchBbs).substr(0, kSelectedBbsCapacity);
  // Turns an error into a notice and an exit status. A refusal brings its own text and status; a
  // file error gets the "Error!" line. For kinds other than a refusal an exit status of 0 is
  // replaced by kBatchStoppedByError, so that such a failure does not look like success.
  auto Refused = [&](const RunError& e) {
    if (e.kind == RunError::Kind::Refused) {
      view.Notice(e.note);
      return e.exitStatus;
    }
    view.Notice(e.kind == RunError::Kind::File ? ErrorLine(e.status, e.name + e.note) : e.note);
    return e.exitStatus ? e.exitStatus : kBatchStoppedByError;
  };
  // Each step needs the one before: the file is chosen, its context loaded, and the lists
  // directory from that context says which BBSs exist.
  if (RunError e = ChooseConfigFile(program.line, true, general.configFile)) return Refused(e);
  if (RunError e = LoadContext(general, view)) return Refused(e);
  bool listed = false;
  if (RunError e = IsMenuBbs(general.config, bbs, listed)) return Refused(e);
  if (!listed)
    return Refused(Refusal(kBatchNotListed,
                           bbs + " is not a BBS of the menu (a sub-directory of " + general.config.listsDir + ")"));
  // Declared before `context`, which may refer to what it owns.
  std::unique_ptr<RunContext> own;
  RunError loadError;
  const RunContext& context = ContextOf(general, bbs, own, view, loadError);
  if (loadError) return Refused(loadError);
  // The lock comes before anything is recovered or fetched, as FetchListing counts on its caller
  // holding it. Recovery goes next, ahead of reading the list for its highest number.
  if (RunError e = LockRunDirectories({&context}, program.line.waitSeconds)) return Refused(e);
  if (RunError e = RecoverEarlierRun(context, view)) return Refused(e);
  // The name is derived from the general choice even when the BBS has a context of its own.
  const std::string fetchName = FetchFileName(general.configFile, bbs);
  return Finish(program, context, bbs, FetchListing(context, bbs, fetchName, program.line.verbose, view));
}

RunError FetchBeforeRun(Program& program) {
  const RunContext& context = program.context;
  const std::string bbs = UpperCase(program.line.batchBbs).substr(0, kSelectedBbsCapacity);
  bool listed = false;
  if (RunError e = IsMenuBbs(context.config, bbs, listed)) return e;
  if (!listed) return {};  // the run refuses it
  const std::string fetchName = FetchFileName(context.configFile, bbs);
  const FetchReport r = FetchListing(context, bbs, fetchName, program.line.verbose, *program.view);
  // Success includes nothing new and a capture already waiting; either way the run goes ahead.
  if (r.status == 0) {
    Finish(program, context, bbs, r);
    return {};
  }
  // Logged but not shown here: the text and the status go up to the caller in the refusal, which
  // takes the place of the run.
  LogFetch(program.line.logFile, context, bbs, r, *program.view);
  return Refusal(r.status, r.text);
}

std::vector<std::string> FetchEveryBbs(Program& program,
                                       const std::vector<std::pair<std::string, const RunContext*>>& bbsContexts) {
  std::vector<std::string> fetched;
  Reporter& view = *program.view;
  for (const auto& [bbs, context] : bbsContexts) {
    const std::string fetchName = FetchFileName(program.context.configFile, bbs);
    // A BBS without a fetch file is passed over with neither a notice nor a log line.
    if (!platform::NameThere(fetchName)) continue;
    view.RunFor(bbs);
    const FetchReport r = FetchListing(*context, bbs, fetchName, program.line.verbose, view);
    const int status = Finish(program, *context, bbs, r);
    // The tally keeps the highest status: 3 followed by 1 stays 3, so a later success does not
    // hide a failure.
    if (status > program.tally.highestStatus) program.tally.highestStatus = status;
    if (r.wrote) fetched.push_back(bbs);
  }
  view.RunFor("");
  return fetched;
}

std::vector<FetchCheckLine> CheckFetchFiles(const RunContext& general, const std::vector<std::string>& names,
                                            bool connect) {
  std::vector<FetchCheckLine> lines;
  const ConfigFileChoice& choice = general.configFile;
  for (const std::string& bbs : names) {
    // A configuration made for one BBS says nothing about the others, so their names are skipped.
    if (choice.bbsSpecific && bbs != choice.bbs) continue;
    const std::string fetchName = FetchFileName(choice, bbs);
    if (!platform::NameThere(fetchName)) continue;
    FetchCheckLine line{"fetch " + bbs, {}, {}};
    FetchFile file;
    // Without a usable fetch file there is no host or call to look up, so this one line is all the
    // BBS gets.
    if (FetchReport r = ReadFetch(fetchName, file); r.status) {
      line.value = "not usable";
      line.problem = r.text;
      lines.push_back(line);
      continue;
    }
    std::string password;
    FetchReport netrc = PasswordFor(file, password);
    line.value = file.host + " port " + std::to_string(file.port) + " as " + file.call + "; ~/.netrc: " +
                 (!NeedsPassword(file) ? "not needed"
                  : netrc.status == 0  ? "private entry"
                                       : "no usable entry");
    if (netrc.status) line.problem = netrc.text;
    lines.push_back(line);
    // A login is tried only on request, and not when the password it needs is missing.
    if (!connect || netrc.status) continue;
    // Keeps the dialogue's notices out of the check's output. It is declared before the dialogue,
    // which holds a reference to it.
    SilentReporter quiet;
    FetchDialogue dialogue(file, password, false, quiet);
    FetchReport r = dialogue.Connect();
    if (!r.status) r = dialogue.LogIn();
    FetchCheckLine result{"login " + bbs, {}, {}};
    if (r.status) {
      result.value = "failed (status " + std::to_string(r.status) + ")";
      result.problem = r.text;
    } else {
      // Taken before Bye, whose answer would otherwise be the last thing said.
      const std::string greeting = dialogue.LastSaid();
      const std::string bye = dialogue.Bye();
      result.value = "logged in and out; the BBS said \"" + greeting + "\"" +
                     (bye.empty() ? std::string() : " and \"" + bye + "\"");
    }
    lines.push_back(result);
  }
  return lines;
}
