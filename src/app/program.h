#pragma once
// The desktop programs' common run, from the command line to the end of the frame loop.

#include "app/program_setup.h"

namespace lp {

// Parses the flags, sets up the services and the window (or the headless surface), loads the
// scene `setUp` names and runs until the window closes or the headless time is up. Returns the
// process's exit code.
int RunProgram(int argc, char** argv, const FirstScene& setUp);

}  // namespace lp
