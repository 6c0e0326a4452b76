/*
 * Makes and removes temporary folders and moves whole files to and from strings as raw bytes. A
 * folder that cannot be made and a file that cannot be opened both come back as an empty string.
 */
#include "test_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string MakeTempDir(const char* tag) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/hdrsift-" + tag + "-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // The empty path of a failed MakeTempDir is ignored.
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}
