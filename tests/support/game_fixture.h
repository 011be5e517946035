#pragma once
// Test support for the game's components: a headless runtime, the sample chapters and the
// first scene's singletons, built the way the real scenes build them.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/level_loader.h"
#include "platform/headless.h"
#include "progress/game_settings.h"
#include "scenes/game_content.h"
#include "scenes/templates.h"

namespace lp::testing {

// The sample chapters shipped for tests, with the real templates.
inline std::shared_ptr<GameContent> SampleContent() {
    auto content = std::make_shared<GameContent>();
    content->assetsDir = LP_SOURCE_DIR "/assets";
    std::string error;
    LoadGameConfig(LP_SOURCE_DIR "/assets/config/game.json", content->config, error);
    int number = 1;
    for (const char* file : {"sample-basic.json", "sample-second.json"}) {
        std::ifstream in(std::string(LP_SOURCE_DIR "/assets/levels/") + file);
        std::stringstream text;
        text << in.rdbuf();
        LPChapterData chapter;
        std::vector<LevelProblem> problems;
        ParseChapter(text.str(), file, number++, chapter, problems);
        auto maker = ChapterTemplateMaker();
        chapter.chapterTheme.crosswordLetter =
            maker(TemplateKind::CrosswordLetter, chapter.chapterTheme.style);
        chapter.chapterTheme.letterBoardLetter =
            maker(TemplateKind::LetterBoardLetter, chapter.chapterTheme.style);
        content->chapters.push_back(std::move(chapter));
    }
    return content;
}

// A headless game with the singletons in place after one frame.
class GameFixture {
  public:
    explicit GameFixture(std::shared_ptr<GameContent> content = SampleContent(),
                         HeadlessOptions options = {})
        : content_(std::move(content)), game_(options) {
        game_.runtime().beginBatch();
        BuildManagers(game_.runtime(), *content_);
        game_.runtime().endBatch();
        game_.frame();
    }
    HeadlessRuntime& game() { return game_; }
    Runtime& rt() { return game_.runtime(); }
    GameContent& content() { return *content_; }

  private:
    std::shared_ptr<GameContent> content_;
    HeadlessRuntime game_;
};

}  // namespace lp::testing
