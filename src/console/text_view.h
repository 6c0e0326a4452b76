// The view of the batch run: the same words as the screen's, as text lines.
#pragma once
#include <cstdint>
#include <memory>

#include "base/reporter.h"

// The answers of a batch run: 'Y' or 'N' when given on the command line,
// 0 for the default.
struct BatchAnswers {
  uint8_t tagging = 0;
  uint8_t privateMail = 0;
};
// The view of the batch run: result lines on standard output, errors and
// notices on standard error.
std::unique_ptr<Reporter> MakeTextView(const BatchAnswers& answers);
