/*
 * Checks LoadGameConfig from both sides: the config in the source tree must load with usable
 * values, and broken input must fail without touching the caller's struct. The failure test writes
 * each JSON text to a scratch file, loads it into a fresh GameConfig and looks for an expected
 * fragment in the error. A path that doesn't exist goes through the same call at the end.
 */
#include "scenes/game_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace lp {
namespace {

std::string writeTemp(const testing::ScratchDir& dir, const std::string& name,
                      const std::string& text) {
    const auto path = dir / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller can open the path. Opening it also truncates, so a reused name holds only the new
    // text.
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
    EXPECT_TRUE(c.bonusWords);
    // These two are pinned to exact numbers, so retuning them in game.json means changing them
    // here too.
    EXPECT_EQ(c.bonusWordsPerReward, 10);
    EXPECT_EQ(c.bonusReward, 25);
}

TEST(GameConfig, BadFilesKeepDefaultsAndNameTheFile) {
    // `expect` is a fragment of the message, not all of it. Among the inputs, 4294967396 is 2^32 +
    // 100: cut to 32 bits it would pass as a plausible 100, so the range check has to see the full
    // number.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{\"hintPrice\": ", "lp_cfg_bad.json"},
        {"[1, 2]", "top level"},
        {"{\"hintPrice\": \"ten\"}", "lp_cfg_bad.json"},
        {"{\"hintPrice\": -5}", "\"hintPrice\" is -5, must be a whole number from 0 to 1000000"},
        {"{\"dailyReward\": {\"choices\": []}}",
         "\"dailyReward.choices\" is [], must be a list of 1 to 4"},
        // Values that used to wrap, overflow or reach undefined conversions.
        {"{\"startCoins\": 4294967396}", "\"startCoins\" is 4294967396, must be"},
        {"{\"startCoins\": 1e30}", "\"startCoins\" is 1e+30, must be a whole number"},
        {"{\"dailyReward\": {\"choices\": [25, 2147483647]}}",
         "\"dailyReward.choices[1]\" is 2147483647, must be"},
        {"{\"dailyReward\": {\"choices\": [25, -50]}}", "\"dailyReward.choices[1]\" is -50"},
        {"{\"ads\": {\"freeCoinsReward\": -20}}", "\"ads.freeCoinsReward\" is -20"},
        {"{\"wheel\": {\"radius\": 1e300}}",
         "\"wheel.radius\" is 1e+300, must be a number from 50 to 540"},
        {"{\"wheel\": 5}", "\"wheel\" is 5, must be an object"},
        {"{\"ads\": {\"fillRate\": 1.5}}", "\"ads.fillRate\" is 1.5, must be a number from 0 to 1"},
        {"{\"ads\": {\"rewardedSeconds\": -1}}", "\"ads.rewardedSeconds\" is -1"},
        {"{\"showAdsOnEveryLevelCompl\": 0}", "\"showAdsOnEveryLevelCompl\" is 0"},
        {"{\"supportEmail\": 5}", "\"supportEmail\" is 5, must be a string"},
        {"{\"bonusWords\": \"no\"}", "\"bonusWords\" is \"no\", must be true or false"},
        {"{\"bonusWordsPerReward\": 0}", "\"bonusWordsPerReward\" is 0, must be a whole number"},
        {"{\"bonusReward\": -25}", "\"bonusReward\" is -25"},
    };
    const testing::ScratchDir dir("lp-config");
    for (const auto& c : cases) {
        const auto path = writeTemp(dir, "lp_cfg_bad.json", c.text);
        GameConfig cfg;
        // A marker set before the load: with the -5 case, a loader that stored first and checked
        // afterwards would leave -5 here instead of 7.
        cfg.hintPrice = 7;
        std::string error;
        EXPECT_FALSE(LoadGameConfig(path, cfg, error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        // Checked apart from `expect`, since most cases there name only the key and the message
        // must also say which file is at fault.
        EXPECT_NE(error.find("lp_cfg_bad.json"), std::string::npos) << error;
        EXPECT_EQ(cfg.hintPrice, 7);
    }
    GameConfig cfg;
    std::string error;
    EXPECT_FALSE(LoadGameConfig("/nonexistent/game.json", cfg, error));
    EXPECT_NE(error.find("/nonexistent/game.json"), std::string::npos);
}

}  // namespace
}  // namespace lp
