#pragma once
// Everything the scenes are built from: the tuning config, the chapters with their templates,
// and where the assets are. Loaded once at start.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/level_data.h"
#include "core/level_loader.h"
#include "scenes/game_config.h"

namespace lp {

class Runtime;

// Made with make_shared (LoadGameContent does): the level sequence then shares its chapters
// instead of copying them.
struct GameContent : std::enable_shared_from_this<GameContent> {
    std::filesystem::path assetsDir;
    GameConfig config;
    std::vector<LPChapterData> chapters;
    // The daily puzzles (levels/daily.json), read when first played; none when the file is
    // missing or broken, and the game then offers no daily puzzle.
    LevelPool dailyPool;
};

// Reads assets/config/game.json and assets/levels/, and checks the header of every sound of
// SoundNames(): each is required. On failure returns null and one line naming the file and what is
// wrong.
std::shared_ptr<const GameContent> LoadGameContent(const std::filesystem::path& assetsDir,
                                                   std::string& error);

// LoadGameContent a piece at a time (the config and index, then a chapter per step, then the
// rest), for a caller that hands control back between the pieces: the same content, the same
// error.
class GameContentLoader {
  public:
    explicit GameContentLoader(const std::filesystem::path& assetsDir);
    // Whether what is left fits in finish(): every chapter read, or a problem found.
    bool done() const;
    // Reads the next chapter.
    void step();
    // The content, or null with `error` set; once.
    std::shared_ptr<const GameContent> finish(std::string& error);

  private:
    std::shared_ptr<GameContent> content_;
    std::string error_;  // of the config
    std::optional<ChapterLoader> chapters_;
};

// The image text shows for "<sprite=0>": the coin.
inline constexpr const char* kCoinIcon = "coin";

// The sounds the game loads, in load order; each is SoundPath(assets, NAME).
const std::vector<std::string>& SoundNames();
// The background music loops among them, in the order the chapters take them.
const std::vector<std::string>& MusicNames();
// assets/sounds/NAME.ogg
std::filesystem::path SoundPath(const std::filesystem::path& assetsDir, const std::string& name);
// The one of them every wheel letter plays through a source of its own: the sound manager
// keeps no entry for it.
inline constexpr const char* kWheelLetterSound = "letter";

// Every image the game draws, each assets/images/NAME.svg; each is required (the backend
// decodes them at start).
const std::vector<std::string>& ImageNames();

// The first scene's singletons, each on a root view of its own: the level sequence, the
// settings service, the sound manager and the ad manager. Every scene calls this; in a later
// scene the duplicates remove themselves.
void BuildManagers(Runtime& runtime, const GameContent& content);

}  // namespace lp
