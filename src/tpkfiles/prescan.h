// The first look at a pass's capture file: the upload-queue refusal, the
// move to its kept-backup name, the validity check, the range of message
// numbers and the collection of new private mail.
#pragma once

#include "base/run_error.h"
#include "config/run_context.h"

class Reporter;
struct RunPass;

[[nodiscard]] RunError PrescanCapture(const RunContext& context, RunPass& pass, Reporter& report);
