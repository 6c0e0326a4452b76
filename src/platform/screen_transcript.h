// The HDRSIFT_SCREENS transcript that the headless and the bridge backends
// write at each key wait: the 80 x 25 characters, their attributes and the
// cursor. Nothing is written when the setting is absent.
#pragma once
#include <string>

namespace platform {

void AppendScreenToTranscript(int number, const char* event);
void AppendTranscriptText(const std::string& text);

}  // namespace platform
