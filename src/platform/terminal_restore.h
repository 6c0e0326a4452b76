// Giving the user's terminal back on the ways out that curses cannot take:
// fatal signals (and a stop, Ctrl-Z from outside), with precomputed strings,
// write() and tcsetattr only.
#pragma once
#include <termios.h>

#include <string>

namespace platform::terminal {

// Catches the fatal signals and SIGTSTP; must come before newterm so that
// curses leaves them to us. Nothing is restored until ArmRestore.
void InstallSignalHandlers();

// `leave` takes the terminal out of the program's screen, `resume` brings it
// back after a stop; `user` and `program` are the two sets of modes.
void ArmRestore(int fd, const termios& user, const termios& program, const std::string& leave,
                const std::string& resume);
// The terminal has been given back the ordinary way.
void DisarmRestore();

// True once after the program came back from a stop: the screen must be
// drawn afresh.
bool TakeResumed();

}  // namespace platform::terminal
