#pragma once
// The real "GamePlay" scene on a headless runtime, registered the way the program registers
// it, with a stand-in "Menu" that only records that it was loaded. Words are spelled by
// dragging across the wheel buttons' places on the canvas, as a finger would.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/text.h"
#include "crossword/crossword.h"
#include "crossword/cube.h"
#include "gameplay/gameplay.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "scenes/gameplay_scene.h"
#include "screens/level_completed.h"
#include "support/game_fixture.h"
#include "wheel/letter_board.h"
#include "wheel/letter_circle.h"

namespace lp::testing {

class GamePlayRig {
  public:
    explicit GamePlayRig(std::shared_ptr<GameContent> content = SampleContent(),
                         HeadlessOptions options = {})
        : content_(std::move(content)), game_(options) {
        game_.ads().autoAnswerAll();
        start = RegisterGameScenes(rt(), content_);
        rt().registerScene("Menu", [this](Runtime&) { menuLoads++; });
    }

    // Loads "GamePlay" and runs the frame whose start loads the level; the entrance's time 0
    // is that frame's beginning.
    void open() {
        rt().loadScene("GamePlay");
        game_.frame();  // the scene is built at the end of this frame
        entranceStart = game_.time();
        game_.frame();  // its components start, and the entrance's tweens take this frame
    }
    // Runs until `seconds` after the entrance began.
    void runTo(double seconds) { game_.run(entranceStart + seconds - game_.time()); }
    double entranceStart = 0;

    HeadlessRuntime& game() { return game_; }
    Runtime& rt() { return game_.runtime(); }
    GameContent& content() { return *content_; }
    std::shared_ptr<GameContent> sharedContent() { return content_; }

    LPGamePlay& play() {
        View* v = rt().find("GamePlay");
        EXPECT_NE(v, nullptr);
        return *v->getComponent<LPGamePlay>();
    }
    LPCrossword& crossword() { return *play().crossword; }
    LPLetterBoard& board() { return *play().letterBoard; }
    std::string label() { return play().word->text(); }
    View& named(const char* name) {
        View* v = rt().find(name);
        EXPECT_NE(v, nullptr) << name;
        return *v;
    }
    LPGameSettings& settings() { return *LPGameSettings::instance; }

    // The wheel buttons for the letters of `word`, each button used once, in order.
    std::vector<LPLetterCircle*> buttonsFor(const std::string& word) {
        std::vector<LPLetterCircle*> out;
        for (char16_t c : Utf16(word)) {
            LPLetterCircle* pick = nullptr;
            for (LPLetterCircle* l : board().letters()) {
                if (l->letter() != Utf8(std::u16string(1, c))) continue;
                if (std::find(out.begin(), out.end(), l) != out.end()) continue;
                pick = l;
                break;
            }
            EXPECT_NE(pick, nullptr) << "no free button for a letter of " << word;
            if (pick) out.push_back(pick);
        }
        return out;
    }
    std::vector<Vec2> placesOf(const std::vector<LPLetterCircle*>& buttons) {
        std::vector<Vec2> out;
        for (LPLetterCircle* l : buttons) out.push_back(game_.canvasCenter(l->view()));
        return out;
    }
    // Press on the first letter, drag over the others, let go on the last.
    void spell(const std::string& word) { game_.drag(placesOf(buttonsFor(word))); }
    // Every word of the level being played, a little apart.
    void solve() {
        for (const LPWordData& w : play().level().words) {
            spell(Utf8(w.word));
            game_.run(0.2);
        }
    }

    std::vector<std::string> clips() {
        std::vector<std::string> out;
        for (const auto& p : game_.audio().plays()) out.push_back(p.clip);
        return out;
    }
    int count(const std::string& clip) {
        const auto all = clips();
        return static_cast<int>(std::count(all.begin(), all.end(), clip));
    }

    GameData saved() {
        FileRead file = game_.files().read(LPGameSettings::kFileName);
        EXPECT_TRUE(file.ok);
        DecodeResult r = DecodeGameData(file.bytes);
        EXPECT_TRUE(r.data) << r.error;
        return r.data.value_or(GameData{});
    }

    // Tiles whose letter the player can read (found or hinted).
    int openTiles() {
        int n = 0;
        crossword().EnumurateGrid([&](LPCell c, bool&) {
            if (LPCube* cube = crossword().CubeForCell(c); cube && cube->showHint()) ++n;
        });
        return n;
    }
    int tiles() {
        int n = 0;
        crossword().EnumurateGrid(
            [&](LPCell c, bool&) { n += crossword().CubeForCell(c) ? 1 : 0; });
        return n;
    }

    std::shared_ptr<GameStart> start;
    int menuLoads = 0;

  private:
    std::shared_ptr<GameContent> content_;
    HeadlessRuntime game_;
};

}  // namespace lp::testing
