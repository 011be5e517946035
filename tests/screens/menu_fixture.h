#pragma once
// The real "Menu" scene in a headless runtime, with a stand-in "GamePlay" scene that only
// records that it was loaded.

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/runtime.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "scenes/menu_scene.h"
#include "support/game_fixture.h"

namespace lp::testing {

class MenuFixture {
  public:
    explicit MenuFixture(std::shared_ptr<GameContent> content = SampleContent(),
                         HeadlessOptions options = {})
        : content_(std::move(content)), game_(options) {
        RegisterMenuScene(game_.runtime(), content_);
        game_.runtime().registerScene("GamePlay", [this](Runtime& rt) {
            BuildManagers(rt, *content_);
            rt.createRoot("GamePlayScene");
            ++gamePlayLoads;
        });
        loadMenu();
    }

    // Loads "Menu" and runs until its first frame has started everything.
    void loadMenu() {
        game_.runtime().loadScene("Menu");
        game_.frame();  // the switch happens at the end of this frame
        startedAt = game_.time();
        game_.frame();  // starts: chapters built, intro begun
    }

    HeadlessRuntime& game() { return game_; }
    Runtime& rt() { return game_.runtime(); }
    const GameContent& content() const { return *content_; }

    // A view by "Root/child/..." path; fails the test when missing.
    View& at(const std::string& path) {
        const auto slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        for (const auto& r : rt().roots()) {
            if (r->name() != rootName || r->destroyPending()) continue;
            if (slash == std::string::npos) return *r;
            if (View* v = r->findPath(path.substr(slash + 1))) return *v;
        }
        throw std::runtime_error("no view " + path);  // gtest reports it as a failure
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = at(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    // The record as the save file holds it now.
    GameData saved() {
        FileRead file = game_.files().read(LPGameSettings::kFileName);
        EXPECT_TRUE(file.ok) << file.error;
        DecodeResult decoded = DecodeGameData(file.bytes);
        EXPECT_TRUE(decoded.data) << decoded.error;
        return decoded.data.value_or(GameData{});
    }

    // Runs until `seconds` after the scene's components started.
    void runUntil(double seconds) { game_.run(startedAt + seconds - game_.time()); }

    int gamePlayLoads = 0;
    double startedAt = 0;  // the scene's starts ran in the frame that began here

  private:
    std::shared_ptr<GameContent> content_;
    HeadlessRuntime game_;
};

// Captures the game's debug log lines while it lives.
class LogCapture {
  public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(out_)) {
        sink_->set_pattern("%v");
        debugLog().sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = debugLog().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

  private:
    std::ostringstream out_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

}  // namespace lp::testing
