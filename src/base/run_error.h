// What stops a run, as a value that each stage returns to its caller: a
// checked step that failed (the red error line names the file, and the run
// is put back), a step that is not checked (the run-time error report names
// the place), or the user ending the program with Ctrl-C at a key wait.
// Only the driver turns one into the end of the program.
#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos_status.h"

struct [[nodiscard]] RunError {
  enum class Kind {
    None,     // no error: the stage did its work
    File,     // the error line: "Error! " + the status's message + name + note
    RunTime,  // the run-time error report: "Runtime error N at PLACE"
    Quit,     // Alt+X or Ctrl-C: the user ends the program, a run under way put back first
    Refused,  // the command line asks for what cannot be done: `note` on standard
              // error, `exitStatus` the exit status; nothing was done
  };
  Kind kind = Kind::None;
  platform::Status status = 0;  // File, RunTime: the DOS status of the step that failed
  std::string name;   // File: the file the line names, as DOS names it; empty when it names none
  std::string note;   // File: what the line says after the name (all of it without one); Refused: why
  std::string place;  // RunTime: where the step was
  // The status the program ends with for it: a refusal's always; a file
  // error's only where it is not the usual one (0).
  int exitStatus = 0;

  explicit operator bool() const { return kind != Kind::None; }
};

// The error line of a file: `status` with its message, the name and a note.
inline RunError FileError(platform::Status status, std::string name, std::string note = {}) {
  return {RunError::Kind::File, status, std::move(name), std::move(note), {}};
}

// An error line that names no file: the text stands where a name would.
inline RunError LineError(platform::Status status, std::string text) {
  return {RunError::Kind::File, status, {}, std::move(text), {}};
}

inline RunError QuitByUser() { return {RunError::Kind::Quit, 0, {}, {}, {}}; }

inline RunError Refusal(int exitStatus, std::string why) {
  return {RunError::Kind::Refused, 0, {}, std::move(why), {}, exitStatus};
}

// A file that is not there (status 2 or 3), which many steps take as a
// file that has not been made yet rather than as an error.
inline bool Absent(const RunError& e) { return e.kind == RunError::Kind::File && platform::Absent(e.status); }

// A step the program does not check itself: no error when it worked.
inline RunError Unchecked(platform::Status status, std::string_view place) {
  if (!status) return {};
  return {RunError::Kind::RunTime, status, {}, {}, std::string(place)};
}
