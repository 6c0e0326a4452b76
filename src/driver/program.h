// The program's entry: the command line, the mode it asks for (one row of
// a table in program.cpp), and the one end.
#pragma once

// The program: it ends the process itself, through EndProgram.
[[noreturn]] void RunProgram(int argc, char** argv);
