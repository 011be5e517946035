// Random input for minutes of virtual time: taps, drags and long presses on whatever is on
// screen and beside it, also off the canvas, during transitions, popups and ads. Seeded, so
// a failure replays. Afterwards the record still adds up and the screen still takes a tap.
// Built with the sanitizers this is where memory and undefined-behaviour faults show.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/timestamp.h"
#include "platform/ui.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "scenes/game_content.h"
#include "scenes/gameplay_scene.h"
#include "scenes/menu_scene.h"
#include "wheel/letter_circle.h"

namespace lp {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define LP_MONKEY_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LP_MONKEY_SLOW_BUILD 1
#endif
#endif

// Virtual seconds per run. Under the sanitizers a frame with input costs some seventy times
// more (each hit test walks the menu's thousand level buttons), so a run there is shorter by
// default; LP_MONKEY_SECONDS sets any length (a long run, say).
double virtualSeconds() {
#ifdef LP_MONKEY_SLOW_BUILD
    constexpr double kDefault = 15.0;
#else
    constexpr double kDefault = 180.0;
#endif
    const char* text = std::getenv("LP_MONKEY_SECONDS");
    const double v = text ? std::atof(text) : 0.0;
    return v > 0 ? v : kDefault;
}

const GameContent& shipped() {
    static const std::shared_ptr<const GameContent> content = [] {
        std::string error;
        auto c = LoadGameContent(LP_SOURCE_DIR "/assets", error);
        EXPECT_TRUE(c) << error;
        return c;
    }();
    return *content;
}

// Whether a press at the view's centre lands on it (or on something of its own).
bool onTop(Runtime& rt, View& view) {
    const Rect r = view.localRect();
    const Vec3 w = Vec3(view.worldMatrix() * glm::vec4(r.center().x, r.center().y, 0.0f, 1.0f));
    for (View* v = raycast(rt, {w.x, w.y}); v; v = v->parent())
        if (v == &view) return true;
    return false;
}

// What a finger could aim at: the buttons, toggles and wheel letters that take input now.
// Handles, as a gesture may outlive what it aimed at.
std::vector<ViewHandle> targets(Runtime& rt) {
    std::vector<ViewHandle> out;
    for (const auto& root : rt.roots()) {
        for (auto* s : root->getComponentsInChildren<Selectable>(false)) {
            if (s->isInteractable()) out.push_back(s->view().handle());
        }
    }
    return out;
}

class Monkey {
  public:
    Monkey(HeadlessRuntime& game, std::uint32_t seed) : game_(game), random_(seed) {}

    void play(double seconds) {
        const double end = game_.time() + seconds;
        std::string scene = game_.runtime().sceneName();
        while (game_.time() < end) {
            // Aim at what is there now; the list is rebuilt once a step, not once a point.
            aims_ = targets(game_.runtime());
            step();
            if (game_.runtime().sceneName() != scene) {
                scene = game_.runtime().sceneName();
                ++sceneChanges;
            }
        }
        game_.release(point());  // no finger left down
    }

    int taps = 0, swipes = 0, holds = 0, pauses = 0, adAnswers = 0, sceneChanges = 0;

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random_);
    }
    Vec2 point() {
        // Mostly at something a press would reach, else anywhere, also off the canvas.
        if (!aims_.empty() && pick(10) < 6) {
            for (int tries = 0; tries < 3; ++tries) {
                const ViewHandle aim =
                    aims_[static_cast<std::size_t>(pick(static_cast<int>(aims_.size())))];
                View* v = game_.runtime().resolve(aim);
                if (v && onTop(game_.runtime(), *v))
                    return game_.canvasCenter(*v) + Vec2(uniform(-30, 30), uniform(-30, 30));
            }
        }
        return {static_cast<float>(uniform(-300, 1380)), static_cast<float>(uniform(-300, 2220))};
    }
    void glide(Vec2 from, Vec2 to, int moves) {
        for (int i = 1; i <= moves; ++i)
            game_.move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
    }
    void step() {
        const int kind = pick(100);
        if (kind < 35) {  // a tap
            ++taps;
            const Vec2 p = point();
            game_.press(p);
            game_.release(p);
        } else if (kind < 70) {  // a swipe through a few places
            ++swipes;
            Vec2 at = point();
            game_.press(at);
            for (int legs = 1 + pick(5); legs > 0; --legs) {
                const Vec2 to = point();
                glide(at, to, 1 + pick(6));
                at = to;
            }
            game_.release(at);
        } else if (kind < 80) {  // a long press
            ++holds;
            const Vec2 p = point();
            game_.press(p);
            game_.run(uniform(0, 2));
            game_.release(p);
        } else if (kind < 95) {  // a pause: transitions run their course, or not quite
            ++pauses;
            game_.run(uniform(0, 3));
        } else {  // the ad SDK answers a shown ad
            ++adAnswers;
            if (pick(2))
                game_.ads().closeAd();
            else
                game_.ads().earnReward();
            game_.frame();
        }
    }

    HeadlessRuntime& game_;
    std::mt19937 random_;
    std::vector<ViewHandle> aims_;
};

// Taps the first button that shows on top of everything at its centre; true when it clicked.
bool answersATap(HeadlessRuntime& game) {
    Runtime& rt = game.runtime();
    for (const auto& root : rt.roots()) {
        for (Button* b : root->getComponentsInChildren<Button>(false)) {
            if (!b->isInteractable() || !onTop(rt, b->view())) continue;
            int clicks = 0;
            const Connection counted = b->onClick.subscribe([&] { ++clicks; });
            game.tap(b->view());
            return clicks == 1;
        }
    }
    return false;
}

void expectSound(HeadlessRuntime& game) {
    ASSERT_TRUE(LPGameSettings::instance);
    const GameData& d = LPGameSettings::instance->data;
    EXPECT_GE(d.coins, 0);
    EXPECT_GE(d.playcount, 0);
    for (LPSelectedLevel l : d.completedLevels.items) EXPECT_TRUE(d.unlockedLevels.Contains(l));
    FileRead file = game.files().read(LPGameSettings::kFileName);
    ASSERT_TRUE(file.ok) << file.error;
    DecodeResult decoded = DecodeGameData(file.bytes);
    ASSERT_TRUE(decoded.data) << decoded.error;
    EXPECT_EQ(decoded.data->completedLevels, d.completedLevels);
    EXPECT_EQ(decoded.data->coins, d.coins);
}

enum class From { Menu, DailyReward, Level };

void monkeyFrom(From from, std::uint32_t seed) {
    auto content = std::make_shared<GameContent>(shipped());
    HeadlessOptions options;
    options.seed = seed;
    HeadlessRuntime game(options);
    game.ads().autoAnswerAll();
    if (from == From::DailyReward) {
        // Last played three days before the clock: the reward is waiting.
        const auto now = game.clock().now();
        GameData data(250,
                      timestamp::makeLocal(timestamp::ticks(now) - 3 * timestamp::kTicksPerDay));
        ASSERT_TRUE(game.files().atomicReplace(LPGameSettings::kFileName, EncodeGameData(data)));
    }
    auto start = RegisterGameScenes(game.runtime(), content);
    RegisterMenuScene(game.runtime(), content);
    if (from == From::Level) {
        start->pending = true;
        start->level = LPSelectedLevel{0, 0};
        game.runtime().loadScene("GamePlay");
    } else {
        game.runtime().loadScene(kMenuSceneName);
    }
    game.frame();
    game.frame();
    if (from == From::DailyReward) {
        game.run(1.0);
        View* popup = game.runtime().find("DailyReward");
        ASSERT_TRUE(popup);
        ASSERT_TRUE(popup->getComponent<GroupFader>()->interactable()) << "no reward offered";
    }

    Monkey monkey(game, seed);
    monkey.play(virtualSeconds());
    std::printf(
        "monkey: %.0f s of virtual time, %d taps, %d swipes, %d long presses, %d pauses, "
        "%d ad answers, %d scene changes, %d levels completed, %d coins\n",
        virtualSeconds(), monkey.taps, monkey.swipes, monkey.holds, monkey.pauses, monkey.adAnswers,
        monkey.sceneChanges, LPGameSettings::instance->playcount(),
        LPGameSettings::instance->coins());
    game.ads().closeAd();
    game.run(6.0);
    expectSound(game);
    EXPECT_TRUE(answersATap(game))
        << "nothing on screen takes a tap in scene " << game.runtime().sceneName();
}

TEST(Monkey, FromTheMenu) {
    monkeyFrom(From::Menu, 11);
}
TEST(Monkey, FromASaveWithADailyRewardWaiting) {
    monkeyFrom(From::DailyReward, 22);
}
TEST(Monkey, FromALevel) {
    monkeyFrom(From::Level, 33);
}

}  // namespace
}  // namespace lp
