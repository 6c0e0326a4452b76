/*
 * Binary mode lets line endings and zero bytes pass unchanged; a stream that fails raises nothing
 * here.
 */
#include "support/whole_file.h"

#include <fstream>
#include <sstream>

namespace support {

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  // A bare file name has an empty parent path, so no folder is made for it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace support
