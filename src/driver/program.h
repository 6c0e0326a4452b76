// The program's entry: the command line, the mode it asks for (one row of
// the table of modes in program.cpp, which also holds the start of a screen
// or batch run: the display, the configuration, the menu or the batch
// choice, and the run), and the one end.
#pragma once

// The program: it ends the process itself, through EndProgram.
[[noreturn]] void RunProgram(int argc, char** argv);
