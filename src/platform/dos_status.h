// DOS status codes as the file services report them.
#pragma once
#include <cstdint>

namespace platform {

using Status = uint16_t;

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

// Maps a host errno value to the DOS status a program of this kind expects.
Status StatusFromErrno(int err);

}  // namespace platform
