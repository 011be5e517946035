#include "scenes/game_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lp {
namespace {

std::string writeTemp(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path.string();
}

TEST(GameConfig, ShippedFileLoads) {
    GameConfig c;
    std::string error;
    ASSERT_TRUE(LoadGameConfig(LP_SOURCE_DIR "/assets/config/game.json", c, error)) << error;
    EXPECT_GT(c.hintPrice, 0);
    EXPECT_FALSE(c.supportEmail.empty());
    EXPECT_FALSE(c.ads.rewardedUnit.empty());
}

TEST(GameConfig, BadFilesKeepDefaultsAndNameTheFile) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{\"hintPrice\": ", "lp_cfg_bad.json"},
        {"[1, 2]", "top level"},
        {"{\"hintPrice\": \"ten\"}", "lp_cfg_bad.json"},
        {"{\"hintPrice\": -5}", "negative"},
        {"{\"dailyReward\": {\"choices\": []}}", "at least one"},
    };
    for (const auto& c : cases) {
        const auto path = writeTemp("lp_cfg_bad.json", c.text);
        GameConfig cfg;
        cfg.hintPrice = 7;
        std::string error;
        EXPECT_FALSE(LoadGameConfig(path, cfg, error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_EQ(cfg.hintPrice, 7);
    }
    GameConfig cfg;
    std::string error;
    EXPECT_FALSE(LoadGameConfig("/nonexistent/game.json", cfg, error));
    EXPECT_NE(error.find("/nonexistent/game.json"), std::string::npos);
}

}  // namespace
}  // namespace lp
