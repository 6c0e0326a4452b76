#include "driver/serve.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_status.h"
#include "config/program_config.h"
#include "config/run_files.h"
#include "driver/fatal_error.h"
#include "driver/tree.h"
#include "platform/bridge.h"

namespace {

namespace bridge = platform::bridge;

// An idle serve looks for a new HDR-SIFT.COM this often; HDR-SIFT.COM
// waits up to ten seconds for the answer.
constexpr int kIdlePollMs = 10;
// After the end, HDR-SIFT.COM removes both files at once; files still
// there unchanged after this were left by a DOSBox that went away.
constexpr int64_t kLeftBehindMs = 5000;

struct ServedRun {
  const CommandLine* line = nullptr;
  std::string programName;
  ProgramEntry runProgram = nullptr;
  std::string mainDirectory;
  bridge::DosMessage request;
};

// The child's one screen run: the command line a run started by hand in
// the serve's directory would have, with the configuration the DOS side
// named, else the serve's.
void RunServed(void* context) {
  const ServedRun& run = *static_cast<const ServedRun*>(context);
  bridge::UseBridgeDisplay(run.mainDirectory, run.request);
  std::vector<std::string> args = {run.programName};
  if (!run.line->logFile.empty()) {
    args.push_back("--log");
    args.push_back(run.line->logFile);
  }
  const std::string& config = run.request.configName.empty() ? run.line->configName : run.request.configName;
  if (!config.empty()) {
    args.push_back("--");
    args.push_back(config);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  run.runProgram(int(args.size()), argv.data());
}

// What the DOS side shows and ends with when its request is not served.
void Refuse(bridge::Channel& channel, uint16_t session, int status, const std::string& text) {
  bridge::HostMessage m;
  m.kind = bridge::HostKind::Refused;
  m.session = session;
  m.exitStatus = uint8_t(status);
  m.text = text.substr(0, bridge::kRefusalTextMax);
  channel.ContinueSequence();
  if (!channel.WriteHost(m)) std::fprintf(stderr, "hdr-sift: cannot write %s\n", bridge::kHostFileName);
}

// A damaged or hostile request changes no file of the tree: it is answered
// with a refusal when it names a session, and ignored otherwise.
void RefuseDamaged(bridge::Channel& channel, const std::string& bytes, const std::string& error) {
  if (bytes.size() >= bridge::kHeaderBytes && bytes.compare(0, 4, "HSBR") == 0) {
    const uint16_t session = uint16_t(uint8_t(bytes[6]) | uint8_t(bytes[7]) << 8);
    Refuse(channel, session, kServeRequestRefused, "HDR-SIFT: " + error + "; nothing was run");
  }
  std::fprintf(stderr, "hdr-sift: %s is refused (%s); no run was started\n", bridge::kDosFileName, error.c_str());
}

// After the end: the DOS side reads it and removes both files. Files it
// does not remove are removed here, so that the next start finds none; a
// new HDR-SIFT.COM that took them over is served by the loop.
void AwaitDosSideDone(bridge::Channel& channel, uint16_t session) {
  std::string seen = channel.DosBytes();
  int64_t since = bridge::NowMs();
  while (channel.DosFileThere() && !bridge::ServeStopRequested()) {
    // One read a turn: the same bytes tell a new session and a change.
    const std::string now = channel.DosBytes();
    bridge::DosMessage m;
    std::string ignored;
    if (bridge::DecodeDos(now, m, ignored) && m.session != session) return;
    if (now != seen) {
      seen = now;
      since = bridge::NowMs();
    }
    if (bridge::NowMs() - since >= kLeftBehindMs) {
      channel.RemoveFiles();
      return;
    }
    bridge::SleepMs(kIdlePollMs);
  }
}

void Serve(ServedRun& run, bridge::Channel& channel) {
  const std::string keyBuffer = bridge::MakeKeyBufferFile();
  const int status = bridge::RunServedChild(RunServed, &run, keyBuffer);
  bridge::HostMessage end;
  end.kind = bridge::HostKind::End;
  end.session = run.request.session;
  end.exitStatus = uint8_t(status);
  end.keys = bridge::TakeKeystrokes(keyBuffer);
  channel.ContinueSequence();
  if (!channel.WriteHost(end)) std::fprintf(stderr, "hdr-sift: cannot write %s\n", bridge::kHostFileName);
  AwaitDosSideDone(channel, run.request.session);
}

}  // namespace

int ServeTree(const CommandLine& line, const char* programName, ProgramEntry runProgram) {
  ConfigFileChoice file;
  if (RunError e = ChooseConfigFile(line, true, file)) {
    std::fprintf(stderr, "hdr-sift: %s\n", e.note.c_str());
    return kUsageError;
  }
  ProgramConfigRecord config;
  if (RunError e = ReadConfigLayout(file.name, config)) {
    std::fprintf(stderr, "hdr-sift: %s\n", ErrorLine(e.status, e.name + e.note).c_str());
    return kUsageError;
  }
  const TreeDirectories tree = FindTreeDirectories(config);
  if (tree.main.empty()) {
    std::fprintf(stderr, "hdr-sift: the main TPK directory %s of %s is not there\n", config.mainDir.c_str(),
                 file.name.c_str());
    return kUsageError;
  }
  ServedRun run;
  run.line = &line;
  run.programName = programName;
  run.runProgram = runProgram;
  run.mainDirectory = tree.main;
  bridge::Channel channel(tree.main);
  bridge::CatchServeStop();
  std::fprintf(stderr, "hdr-sift: serving HDR-SIFT.COM in %s (%s); stop with Ctrl-C\n", tree.main.c_str(),
               file.name.c_str());
  bool served = false;  // the session in the DOS side's file has had its run
  uint16_t servedSession = 0;
  std::string badSeen;
  while (!bridge::ServeStopRequested()) {
    bridge::DosMessage request;
    std::string error;
    switch (channel.ReadDos(request, error)) {
      case bridge::Channel::Read::Nothing:
        if (!channel.DosFileThere()) served = false;
        break;
      case bridge::Channel::Read::Bad:
        if (std::string bytes = channel.DosBytes(); bytes != badSeen) {
          badSeen = std::move(bytes);
          RefuseDamaged(channel, badSeen, error);
        }
        break;
      case bridge::Channel::Read::Message:
        badSeen.clear();
        if (served && request.session == servedSession) break;
        served = true;
        servedSession = request.session;
        run.request = request;
        Serve(run, channel);
        break;
    }
    bridge::SleepMs(kIdlePollMs);
  }
  std::fprintf(stderr, "hdr-sift: stopped serving %s\n", tree.main.c_str());
  return 0;
}
