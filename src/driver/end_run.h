// The single ordinary way out of the program.
#pragma once

[[noreturn]] void EndRun();
