#pragma once
// The desktop programs' common run, from the command line to the end of the frame loop.

#include <functional>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "platform/runtime.h"

namespace lp {

struct GameContent;

// Registers a program's scenes and names the first one; empty, with one line in `error`, when
// the program cannot start.
using FirstScene = std::function<std::string(Runtime&, const AppOptions&,
                                             std::shared_ptr<const GameContent>, std::string&)>;

// Parses the flags, sets up the services and the window (or the headless surface), loads the
// scene `setUp` names and runs until the window closes or the headless time is up. Returns the
// process's exit code.
int RunProgram(int argc, char** argv, const FirstScene& setUp);

}  // namespace lp
