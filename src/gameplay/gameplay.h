#pragma once
// The gameplay screen's controller: loads the selected level into the crossword and the
// letter wheel, builds the word the player is spelling from the wheel's events, checks it
// against the level, pays for hints, shuffles the wheel, switches the screen's input on and
// off, and hands over to the level-complete overlay once every word is found.

#include <memory>
#include <string>

#include "core/cell.h"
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
class LPBonusJar;
class LPCoinCue;
class LPHintOffer;
class LPLevelCompleted;
class LPWordCue;
class Text;
struct KeyEvent;

class LPGamePlay : public Component {
  public:
    // Scene data: set before the component wakes. Every part is built with this screen and
    // destroyed with it; none is destroyed alone. At the scene's end the popups' root goes
    // first (the hint offer, the jar's list): nothing here reaches them from onDisable.
    LPCrossword* crossword = nullptr;
    LPLetterBoard* letterBoard = nullptr;  // read through board(), which checks its view
    Text* word = nullptr;                  // the letters selected so far
    LPLevelCompleted* levelCompleted = nullptr;
    Text* coinLabel = nullptr;
    Text* hintPrice = nullptr;  // the price on the hint button
    // The word label's wrong-word cue and the coin counter's refusal cue (either may be
    // missing: the word then just clears, the hint button just does nothing).
    LPWordCue* wordCue = nullptr;
    LPCoinCue* coinCue = nullptr;
    // Takes the level's bonus words; none when bonus words are switched off, and such a word
    // is then wrong like any other.
    LPBonusJar* bonusJar = nullptr;
    // Offered when a hint is pressed without the coins for it and a video is loaded; may be
    // missing (the refusal cue then as before).
    LPHintOffer* hintOffer = nullptr;
    // The board's state goes to progress.json under the selected level; false where another
    // record keeps it (it can use crossword->Progress() and RestoreProgress() itself).
    bool keepLevelProgress = true;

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
    // A hint the player does not pay for (the reward of the hint offer's video).
    void FreeHint();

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

    const LPLevelData& level() const { return *_level; }
    const LPChapterTheme& chapterTheme() const { return *_chapterTheme; }

  protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;

  private:
    // The level's progress in the second record (level_progress.cpp): put back when the
    // level loads, saved at every change of the board, cleared by the completion.
    void RestoreLevelProgress();
    void SaveLevelProgress();
    LPSelectedLevel _progressLevel;
    bool _keepsProgress = false;

    std::string wordText() const;
    void setWordText(std::string text);
    LPLetterBoard* board() const;

    // The level sequence's records, shared with the content (never null): the daily level
    // too, which the pool holds, not the chapters.
    std::shared_ptr<const LPLevelData> _level = std::make_shared<const LPLevelData>();
    std::shared_ptr<const LPChapterTheme> _chapterTheme = std::make_shared<const LPChapterTheme>();
    // On this view (awake).
    LPGamePlayAction* _gameplayAction = nullptr;
    GroupFader* _canvasGroup = nullptr;
    bool _enable = false;

    // The handlers on the wheel's events while the screen is enabled.
    ViewHandle _boardView;
    Connection _progressChanged;  // the crossword's, while the level keeps its progress
    Connection _add;              // the board's letter events, while enabled
    Connection _remove;
    Connection _clear;
};

}  // namespace lp
