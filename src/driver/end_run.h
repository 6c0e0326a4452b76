// The single ordinary way out of the program.
#pragma once

[[noreturn]] void EndRun();

// Ctrl-C at the menu, the help or a question: the end that Alt+X gives, a run
// under way put back first.
[[noreturn]] void QuitProgram();
