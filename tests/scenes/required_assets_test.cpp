// The images the start-up check requires are the ones the scenes draw: an image added to a
// scene without being listed would be drawn as a plain shape instead of failing the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "gameplay/gameplay_rig.h"
#include "platform/ui.h"
#include "scenes/game_content.h"
#include "scenes/menu_scene.h"

namespace lp {
namespace {

std::set<std::string> spritesOf(const Runtime& rt) {
    std::set<std::string> out;
    for (const auto& root : rt.roots())
        for (const Image* image : root->getComponentsInChildren<Image>())
            if (!image->sprite().empty()) out.insert(image->sprite());
    return out;
}

TEST(RequiredAssets, EveryImageTheScenesDrawIsListedAndShipped) {
    const auto& listed = ImageNames();
    std::set<std::string> drawn;
    {
        auto content = testing::SampleContent();
        HeadlessRuntime game;
        RegisterMenuScene(game.runtime(), content);
        game.runtime().loadScene(kMenuSceneName);
        game.frame();
        drawn.merge(spritesOf(game.runtime()));
    }
    {
        testing::GamePlayRig g;
        g.open();
        drawn.merge(spritesOf(g.rt()));
    }
    EXPECT_GE(drawn.size(), 5u);  // the walk did find the scenes' images
    for (const std::string& name : drawn)
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    for (const std::string& name : listed)
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(LP_SOURCE_DIR "/assets/images/") +
                                                     name + ".svg"))
            << name;
}

}  // namespace
}  // namespace lp
