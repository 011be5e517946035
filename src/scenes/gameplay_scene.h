#pragma once
// Scene data of the "GamePlay" scene, and the registration of the game's scenes.

#include <memory>
#include <optional>
#include <string>

#include "core/cell.h"

namespace lp {

class Runtime;
class View;
class LPGamePlay;
class LPGamePlayAction;
class LPLevelCompleted;
class LPGameManager;
class LPGameSettings;
struct GameContent;

// Where the banner the menu keeps on screen covers the canvas: its bottom 150 units.
inline constexpr float kBannerHeight = 150.0f;

// The parts of a built gameplay screen, for tests and tools: valid until the scene changes.
struct GamePlayScreen {
    View* canvas = nullptr;
    View* screen = nullptr;  // "GamePlay": the controller, the transitions and the input fader
    LPGamePlay* gamePlay = nullptr;
    LPGamePlayAction* action = nullptr;
    View* shuffle = nullptr;
    View* hint = nullptr;
    View* coins = nullptr;  // "Coins Label"
    LPLevelCompleted* levelCompleted = nullptr;
};

// The level the first "GamePlay" load of a run starts at. Later loads play the level
// sequence's selection, as the next button and the level select leave it.
struct GameStart {
    bool pending = false;
    // None: the first level that is unlocked and not completed.
    std::optional<LPSelectedLevel> level;
};

// Builds the scene: the singletons first (BuildManagers), then, with a pending start, the
// choice of the level, then the gameplay canvas with every part in its starting state (input
// off, buttons and wheel about to enter, overlay hidden).
GamePlayScreen BuildGamePlayScene(Runtime& runtime, const GameContent& content,
                                  const GameStart* start = nullptr);

// Registers "GamePlay" (and every other scene of the game) with the runtime.
std::shared_ptr<GameStart> RegisterGameScenes(Runtime& runtime,
                                              std::shared_ptr<const GameContent> content);

// The first level in play order that is unlocked and not completed; (0, 0) when there is none.
LPSelectedLevel FirstOpenLevel(const LPGameManager& manager, const LPGameSettings& settings);

}  // namespace lp
