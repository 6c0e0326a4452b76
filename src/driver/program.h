// The program's entry: start-up, configuration, BBS discovery, the menu and
// the run, in that order.
#pragma once

int RunProgram(int argc, char** argv);
