// The user's ~/.netrc, as ftp, curl and git read it: the password of a
// login at a machine. A file that others can read is refused, since the
// password would be theirs to read too.
#pragma once
#include <string>
#include <string_view>

namespace platform {

enum class NetrcResult {
  Found,
  NoFile,      // there is no ~/.netrc (or no HOME to find it in)
  NoEntry,     // no "machine HOST login CALL" entry (nor a default) with a password
  NotPrivate,  // group or others may read or write it: refused unread
  Unreadable,  // it cannot be read; `problem` says why
};

// The file itself: $HOME/.netrc; empty without a HOME.
std::string NetrcFileName();

// The password of `login` at `machine` in the netrc text: the first
// "machine" entry of that name whose login is `login` (or that names no
// login), else a "default" entry with that login. Logins compare without
// regard to case, as call signs do.
bool NetrcPassword(std::string_view text, std::string_view machine, std::string_view login, std::string& password);

// The same from the user's file, refusing one that others can read.
NetrcResult FindNetrcPassword(std::string_view machine, std::string_view login, std::string& password,
                              std::string& problem);

}  // namespace platform
