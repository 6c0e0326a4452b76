/*
 * Finds a login's password in the text of a netrc file. The text is cut into words, the words are
 * gathered into entries, and the entries are searched in two passes, named machines before
 * defaults. FindNetrcPassword puts the user's own file in front of that: it checks kind and mode
 * on the open descriptor, reads the whole file and hands the text on.
 */
#include "platform/netrc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Only ASCII letters are folded, whatever the locale: k1abc equals K1ABC, while other bytes must
// match exactly.
bool SameLogin(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The words of the file; a word in double quotes may hold blanks, and a
// backslash takes the next character as it is. A macdef's body (up to an
// empty line) is no part of any entry.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
      ++i;
      continue;
    }
    std::string word;
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // An escaped quote stays in the word instead of ending it: "a\"b" gives a"b.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        word += text[i];
      }
      ++i;
    } else {
      for (; i < text.size() && !std::strchr(" \t\r\n", text[i]); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        word += text[i];
      }
    }
    if (word == "macdef") {
      size_t end = text.find("\n\n", i);
      // Without an empty line after it, a macdef takes the rest of the text with it.
      i = end == std::string_view::npos ? text.size() : end + 2;
      continue;
    }
    words.push_back(word);
  }
  return words;
}

struct Entry {
  bool isDefault = false;
  std::string machine, login, password;
  // Tells an empty password from none at all; an entry without one is passed over in the search.
  bool hasPassword = false;
};

std::vector<Entry> Entries(std::string_view text) {
  std::vector<Entry> entries;
  const std::vector<std::string> words = Words(text);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "machine" && i + 1 < words.size()) {
      entries.push_back({});
      entries.back().machine = words[++i];
    } else if (w == "default") {
      entries.push_back({});
      entries.back().isDefault = true;
    } else if (entries.empty()) {
      continue;
    } else if (w == "login" && i + 1 < words.size()) {
      entries.back().login = words[++i];
    } else if (w == "password" && i + 1 < words.size()) {
      // The value is consumed with its keyword, so a password that reads login is not taken for
      // the next keyword.
      entries.back().password = words[++i];
      entries.back().hasPassword = true;
    } else if (w == "account" && i + 1 < words.size()) {
      ++i;
    }
  }
  return entries;
}

}  // namespace

std::string NetrcFileName() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return std::string(home) + "/.netrc";
}

bool NetrcPassword(std::string_view text, std::string_view machine, std::string_view login, std::string& password) {
  const std::vector<Entry> entries = Entries(text);
  // Pass 0 takes machine entries, pass 1 defaults, so a default standing first in the file still
  // yields to a later machine entry that fits.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Entry& e : entries) {
      if (!e.hasPassword || e.isDefault != (pass == 1)) continue;
      if (!e.isDefault && e.machine != machine) continue;
      if (!e.login.empty() && !SameLogin(e.login, login)) continue;
      if (e.isDefault && e.login.empty()) continue;
      password = e.password;
      return true;
    }
  }
  return false;
}

NetrcResult FindNetrcPassword(std::string_view machine, std::string_view login, std::string& password,
                              std::string& problem) {
  const std::string name = NetrcFileName();
  if (name.empty()) return NetrcResult::NoFile;
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return NetrcResult::NoFile;
    problem = std::strerror(errno);
    return NetrcResult::Unreadable;
  }
  struct stat st{};
  // fstat checks the opened file itself, so a name replaced meanwhile changes nothing; a
  // directory, which opens without error, stops here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "not a regular file";
    close(fd);
    return NetrcResult::Unreadable;
  }
  // Mode 0600 passes; 0640 leaves 0040 and is refused before a byte is read.
  if (st.st_mode & (S_IRWXG | S_IRWXO)) {
    close(fd);
    return NetrcResult::NotPrivate;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::strerror(errno);
      close(fd);
      return NetrcResult::Unreadable;
    }
    if (n == 0) break;
    text.append(buffer, size_t(n));
  }
  close(fd);
  return NetrcPassword(text, machine, login, password) ? NetrcResult::Found : NetrcResult::NoEntry;
}

}  // namespace platform
