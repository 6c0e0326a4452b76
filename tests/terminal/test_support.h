// Small helpers shared by the terminal tests: temporary folders and files.
#pragma once
#include <string>

// A fresh folder under $TMPDIR (or /tmp); removed by RemoveTree.
std::string MakeTempDir(const char* tag);
void RemoveTree(const std::string& path);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);
