// Files read and written whole, as bytes.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace support {

// The file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
// Replaces the file with these bytes, making its parent directories first.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace support
