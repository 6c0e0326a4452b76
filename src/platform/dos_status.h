// DOS status codes as the file services report them.
#pragma once
#include <cstdint>

namespace platform {

// The status of a file step. It converts to and from its 16-bit code, and
// no caller may drop it: a function that returns one is a step whose
// outcome must be looked at (the build makes a dropped status an error).
struct [[nodiscard]] Status {
  uint16_t code = 0;
  constexpr Status() = default;
  constexpr Status(uint16_t c) : code(c) {}
  constexpr operator uint16_t() const { return code; }
};

inline constexpr Status kOk = 0;
inline constexpr Status kFileNotFound = 2;
inline constexpr Status kPathNotFound = 3;
inline constexpr Status kTooManyFiles = 4;
inline constexpr Status kAccessDenied = 5;
inline constexpr Status kInvalidDrive = 15;
inline constexpr Status kNoMoreFiles = 18;
inline constexpr Status kReadError = 100;     // short or failed read
inline constexpr Status kWriteError = 101;    // short write or full disk
inline constexpr Status kWriteProtected = 150;
inline constexpr Status kGeneralFailure = 162;
inline constexpr Status kOutOfMemory = 203;

// A file that is not there: the only statuses that mean "absent". Any
// other failure of a step is an error of that file.
constexpr bool Absent(uint16_t status) { return status == kFileNotFound || status == kPathNotFound; }

// Maps a host errno value to the DOS status a program of this kind expects.
Status StatusFromErrno(int err);

}  // namespace platform
