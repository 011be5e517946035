// The game's start: its scenes, and which one comes first.

#include "app/game_setup.h"

#include "platform/sdl/sdl_services.h"
#include "scenes/game_content.h"
#include "scenes/gameplay_scene.h"
#include "scenes/menu_scene.h"

namespace lp {

std::string SetUpGame(Runtime& runtime, const AppOptions& options,
                      std::shared_ptr<const GameContent> content, std::string& error) {
    if (!content) {
        if (error.empty()) error = "the game content did not load";
        return {};
    }
    if (options.level) {
        const LPSelectedLevel l = *options.level;
        const bool known =
            l.chapter < static_cast<int>(content->chapters.size()) &&
            l.level < static_cast<int>(
                          content->chapters[static_cast<std::size_t>(l.chapter)].levels.size());
        if (!known) {
            error = "--level " + std::to_string(l.chapter + 1) + "-" + std::to_string(l.level + 1) +
                    ": there is no such level (" + std::to_string(content->chapters.size()) +
                    " chapters";
            if (l.chapter < static_cast<int>(content->chapters.size()))
                error += ", chapter " + std::to_string(l.chapter + 1) + " has " +
                         std::to_string(
                             content->chapters[static_cast<std::size_t>(l.chapter)].levels.size()) +
                         " levels";
            error += ")";
            return {};
        }
    }
    auto start = RegisterGameScenes(runtime, content);
    RegisterMenuScene(runtime, content);
    // The managers every scene shares, made (and awoken: the stored progress read, the first
    // ads asked for) ahead of the first scene, which keeps them as any later scene does. A
    // host that starts in steps has the scene's own work in a step of its own.
    runtime.beginBatch();
    BuildManagers(runtime, *content);
    runtime.endBatch();
    if (options.level) {
        start->pending = true;
        start->level = options.level;
        return "GamePlay";
    }
    return "Menu";
}

std::string SetUpGame(Runtime& runtime, const AppOptions& options, std::string& error) {
    const std::filesystem::path assets =
        options.assetsDir.empty() ? defaultAssetsDir() : std::filesystem::path(options.assetsDir);
    return SetUpGame(runtime, options, LoadGameContent(assets, error), error);
}

}  // namespace lp
