// The fuzz targets carry no seal, and reading the whole executable at every
// start would cost more than the run that follows. Linked ahead of the
// platform library, this definition stands in for the start-up check; the
// targets' own first run shows that the program gets past it.
#include "platform/seal.h"

namespace platform {

bool ExecutableIntact() { return true; }

}  // namespace platform
