// A libFuzzer target for the messages of the DOS bridge, which come from
// outside the program (HDR-SIFT.COM in DOSBox, or whatever else writes the
// files in the main TPK directory). The bytes are read as either side's
// message: a crash, a sanitizer report or a hang is a finding, and so is a
// message taken as good that does not encode back to exactly its bytes
// (something was read that the format does not say), or a configuration
// name taken that could name a host path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/bridge_format.h"

namespace bridge = platform::bridge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  bridge::DosMessage dos;
  if (bridge::DecodeDos(bytes, dos, error)) {
    if (bridge::EncodeDos(dos) != bytes) std::abort();
    const std::string& name = dos.configName;
    if (name.find_first_of("/\\:") != std::string::npos || (!name.empty() && name[0] == '.')) std::abort();
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  bridge::HostMessage host;
  error.clear();
  if (bridge::DecodeHost(bytes, host, error)) {
    if (bridge::EncodeHost(host) != bytes) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
