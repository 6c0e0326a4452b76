// SHA-256 of a byte string, as lowercase hex: the checksums the identity
// test records of a run's files, the same figures sha256sum prints.
#pragma once
#include <string>
#include <string_view>

namespace support {

std::string Sha256Hex(std::string_view bytes);

}  // namespace support
