// The single ordinary way out of the program.
#pragma once
#include <string>

[[noreturn]] void EndRun();

// Ctrl-C at the menu, the help or a question: the end that Alt+X gives, a run
// under way put back first.
[[noreturn]] void QuitProgram();

// The ends that cannot finish the program (a signal, a run-time error, an
// exhausted key script): a run under way is put back, and the exit status
// says which it was. A run already marked complete stands: its results are
// written, and a signal then ends the program with status 0.
int AbandonProgram(int code, int signal, std::string& note);
