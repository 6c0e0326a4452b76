// The help viewer: ten pages of the built-in manual.
#pragma once

// Shows page Run.HelpPage and pages on until a key other than the paging
// keys; Run.HelpPage keeps the page last shown.
void ShowHelp();
