/*
 * Runs the parsers of several settings at start-up and keeps only their verdict: the parsed values
 * go into locals and are dropped. The checks go in a fixed order, and the first malformed setting
 * fills `problem` and ends the function, so later ones are not looked at. When all pass, `problem`
 * is left as it was.
 */
#include "platform/environment.h"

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

// Gives back false so that the caller can fill `problem` and fail in one return statement.
bool Refuse(const char* name, const char* value, const std::string& expected, std::string& problem) {
  problem = std::string("hdr-sift: ") + name + "=" + value + ": expected " + expected;
  return false;
}

}  // namespace

bool CheckEnvironment(std::string& problem) {
  if (const char* v = std::getenv("HDRSIFT_DATE"); v && *v) {
    DosDate date;
    if (!ParseDateSetting(v, date)) return Refuse("HDRSIFT_DATE", v, "a date YYYY-MM-DD from 1980 to 2099", problem);
  }
  if (const char* v = std::getenv("HDRSIFT_HEAP"); v && *v) {
    int64_t bytes;
    if (!ParseHeapSetting(v, bytes)) return Refuse("HDRSIFT_HEAP", v, "a number of bytes", problem);
  }
  if (const char* v = std::getenv("HDRSIFT_FAIL_STEP"); v && *v) {
    std::string error;
    if (!ParseFailStepSetting(v, error)) return Refuse("HDRSIFT_FAIL_STEP", v, error, problem);
  }
  // A drives file that is there must say what it means: a line read wrong
  // would put a drive, and every file on it, somewhere else.
  if (const std::string name = DrivesFileName(); !name.empty()) {
    DriveTable drives;
    std::string error;
    if (!ReadDrivesFile(name, drives, error)) {
      problem = "hdr-sift: " + name + ": " + error;
      return false;
    }
  }
  // Unlike the settings above, an empty value is not skipped here: it goes to the parser, which
  // decides whether it will do.
  if (const char* v = std::getenv("HDRSIFT_KEYS")) {
    std::vector<ScriptToken> tokens;
    std::string error;
    if (!ParseKeyScript(v, tokens, error)) {
      problem = "hdr-sift: HDRSIFT_KEYS: " + error;
      return false;
    }
  }
  return true;
}

}  // namespace platform
