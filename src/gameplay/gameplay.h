#pragma once
// The gameplay screen's controller: loads the selected level into the crossword and the
// letter wheel, builds the word the player is spelling from the wheel's events, checks it
// against the level, pays for hints, shuffles the wheel, switches the screen's input on and
// off, and hands over to the level-complete overlay once every word is found.

#include <string>

#include "core/level_data.h"
#include "platform/event.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class GroupFader;
class LPCrossword;
class LPGameManager;
class LPGamePlayAction;
class LPLetterBoard;
class LPLetterCircle;
class LPCoinCue;
class LPLevelCompleted;
class LPWordCue;
class Text;
struct KeyEvent;

class LPGamePlay : public Component {
  public:
    // Scene data: set before the component wakes.
    LPCrossword* crossword = nullptr;
    LPLetterBoard* letterBoard = nullptr;
    Text* word = nullptr;  // the letters selected so far
    LPLevelCompleted* levelCompleted = nullptr;
    Text* coinLabel = nullptr;
    Text* hintPrice = nullptr;  // the price on the hint button
    // The word label's wrong-word cue and the coin counter's refusal cue (either may be
    // missing: the word then just clears, the hint button just does nothing).
    LPWordCue* wordCue = nullptr;
    LPCoinCue* coinCue = nullptr;

    // Keys of the shortcuts, as the key events name them; shown to the player in the settings.
    static constexpr const char* kShuffleKey = "F5";
    static constexpr const char* kHintKey = "F1";

    // Whether the player may act: the screen's and the wheel's faders let input through.
    bool enable() const { return _enable; }
    void setEnable(bool value);

    void SetCoinLabel(int amount);
    void OnShuffle();
    void OnHint();
    // The player has at least the hint price (equal is enough).
    bool CanPurchase() const;

    // Keyboard play: a character spells with the wheel's next free matching letter,
    // Backspace takes the last one back, Enter or Space submit as lifting the finger does,
    // Escape drops the word silently. False for keys it leaves to the screen (Tab, the
    // shortcuts, and Enter, Space or Escape with nothing spelled).
    bool OnKey(const KeyEvent& key);

    // The wheel's three events.
    void AddLetter(LPLetterCircle* letter);
    void RemoveLetter(LPLetterCircle* letter);
    void ClearLetter(LPLetterCircle* letter);

    void LoadLevel(LPGameManager& gameManager);
    void LevelLoaded();
    void LevelCompleted();

    const LPLevelData& level() const { return _level; }
    const LPChapterTheme& chapterTheme() const { return _chapterTheme; }

  protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;

  private:
    std::string wordText() const;
    void setWordText(std::string text);
    LPLetterBoard* board() const;

    LPLevelData _level;
    LPChapterTheme _chapterTheme;
    LPGamePlayAction* _gameplayAction = nullptr;
    GroupFader* _canvasGroup = nullptr;
    bool _enable = false;

    // The handlers on the wheel's events while the screen is enabled.
    ViewHandle _boardView;
    Connection _add;  // the board's letter events, while enabled
    Connection _remove;
    Connection _clear;
};

}  // namespace lp
