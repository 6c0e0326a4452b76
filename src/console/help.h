// The help viewer: ten pages of the built-in manual.
#pragma once

enum class HelpEnd {
  Closed,  // a key other than the paging keys, or a held shift key
  Quit,    // Ctrl-C: the user ends the program, as Alt+X does
};

// Shows page Run.HelpPage and pages on until a key other than the paging
// keys; Run.HelpPage keeps the page last shown.
[[nodiscard]] HelpEnd ShowHelp();
