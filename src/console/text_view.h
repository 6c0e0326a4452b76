// The view of the batch run: the same words as the screen's, as text lines.
#pragma once
#include <memory>
#include <optional>

#include "base/reporter.h"

// The answers of a batch run as the command line gives them; none given
// is No.
struct BatchAnswers {
  std::optional<Answer> tagging;
  std::optional<Answer> privateMail;
};
// The view of the batch run: result lines on standard output, errors and
// notices on standard error.
// A dry run's result lines say what the run would have done.
std::unique_ptr<Reporter> MakeTextView(const BatchAnswers& answers, bool dryRun);
