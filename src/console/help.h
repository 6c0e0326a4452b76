// The help viewer: ten pages of the built-in manual.
#pragma once
#include <cstdint>

enum class HelpEnd {
  Closed,  // a key other than the paging keys, or a held shift key
  Quit,    // Ctrl-C: the user ends the program, as Alt+X does
};

// Shows `page` and pages on until a key other than the paging keys; `page`
// keeps the page last shown, where the next F1 opens the help again.
[[nodiscard]] HelpEnd ShowHelp(uint8_t& page);
