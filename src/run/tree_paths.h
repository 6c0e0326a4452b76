// Host paths of the tree as the run's safety code builds and takes them
// apart: a directory joined with a name, the last part of a path or DOS
// name, and the upper-case form that names are compared by.
#pragma once
#include <string>
#include <string_view>

inline std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

inline std::string LastComponent(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

inline std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}
