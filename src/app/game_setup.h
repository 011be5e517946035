#pragma once
// Registers the game's scenes with the runtime and names the first one.

#include <string>

#include "app/app_options.h"
#include "platform/runtime.h"

namespace lp {

// Returns the name of the scene to load first; empty, with one line in `error` naming the
// file or what is wrong, when the game cannot start.
std::string SetUpGame(Runtime& runtime, const AppOptions& options, std::string& error);

}  // namespace lp
