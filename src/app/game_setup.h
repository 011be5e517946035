#pragma once
// Registers the game's scenes with the runtime and names the first one.

#include <memory>
#include <string>

#include "app/app_options.h"
#include "platform/runtime.h"

namespace lp {

struct GameContent;

// Returns the name of the scene to load first: "GamePlay" at the chosen level with --level,
// else "Menu" when the game has one and "GamePlay" at the first open level when it has not. Empty,
// with one line in `error`, when the game cannot start (the content does not load, or --level names
// no level).
std::string SetUpGame(Runtime& runtime, const AppOptions& options,
                      std::shared_ptr<const GameContent> content, std::string& error);
// The same, loading the content from the options' assets folder first.
std::string SetUpGame(Runtime& runtime, const AppOptions& options, std::string& error);

}  // namespace lp
