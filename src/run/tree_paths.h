// Host paths of the tree as the run's safety code builds and takes them
// apart: a directory joined with a name and the last part of a path or DOS
// name. Names are compared by their UpperCase form (base/text.h).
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
