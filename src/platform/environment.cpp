#include "platform/environment.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_steps.h"
#include "platform/key_script.h"
#include "platform/memory.h"
#include "platform/user_places.h"

namespace platform {
namespace {

[[noreturn]] void Refuse(const char* name, const char* value, const char* expected) {
  std::fprintf(stderr, "hdr-sift: %s=%s: expected %s\n", name, value, expected);
  std::exit(2);
}

}  // namespace

void CheckEnvironment() {
  if (const char* v = std::getenv("HDRSIFT_DATE"); v && *v) {
    DosDate date;
    if (!ParseDateSetting(v, date)) Refuse("HDRSIFT_DATE", v, "a date YYYY-MM-DD from 1980 to 2099");
  }
  if (const char* v = std::getenv("HDRSIFT_HEAP"); v && *v) {
    int64_t bytes;
    if (!ParseHeapSetting(v, bytes)) Refuse("HDRSIFT_HEAP", v, "a number of bytes");
  }
  if (const char* v = std::getenv("HDRSIFT_FAIL_STEP"); v && *v) {
    std::string error;
    if (!ParseFailStepSetting(v, error)) Refuse("HDRSIFT_FAIL_STEP", v, error.c_str());
  }
  // A drives file that is there must say what it means: a line read wrong
  // would put a drive, and every file on it, somewhere else.
  if (const std::string name = DrivesFileName(); !name.empty()) {
    DriveTable drives;
    std::string error;
    if (!ReadDrivesFile(name, drives, error)) {
      std::fprintf(stderr, "hdr-sift: %s: %s\n", name.c_str(), error.c_str());
      std::exit(2);
    }
  }
  if (const char* v = std::getenv("HDRSIFT_KEYS")) {
    std::vector<ScriptToken> tokens;
    std::string error;
    if (!ParseKeyScript(v, tokens, error)) {
      std::fprintf(stderr, "hdr-sift: HDRSIFT_KEYS: %s\n", error.c_str());
      std::exit(2);
    }
  }
}

}  // namespace platform
