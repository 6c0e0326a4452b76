/*
 * Hands the command line to RunProgram; reaching main's end returns 0.
 */
#include "driver/program.h"

int main(int argc, char** argv) { RunProgram(argc, argv); }
