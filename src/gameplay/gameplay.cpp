#include "gameplay/gameplay.h"

#include <utility>

#include "audio/sound_manager.h"
#include "core/text.h"
#include "crossword/crossword.h"
#include "crossword/cube.h"
#include "gameplay/gameplay_action.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/bonus_jar.h"
#include "screens/level_completed.h"
#include "screens/popups.h"
#include "wheel/letter_board.h"
#include "wheel/letter_circle.h"
#include "widgets/cues.h"
#include "widgets/widgets.h"

namespace lp {

namespace {

void play(const char* effect) {
    if (LPSoundManager::instance) LPSoundManager::instance->Play(effect, 1.0f);
}

// A found word buzzes the phone briefly and a level's end a little longer, with the sound
// switch; a screen reader says the word.
constexpr int kWordBuzzMs = 30;
constexpr int kLevelBuzzMs = 120;

void feedback(Runtime& rt, const std::string& said, int buzzMs) {
    DeviceFeedback* device = rt.services().feedback;
    if (!device) return;
    if (LPGameSettings::instance && LPGameSettings::instance->sound()) device->vibrate(buzzMs);
    device->announce(said);
}

int coins() {
    return LPGameSettings::instance ? LPGameSettings::instance->coins() : 0;
}
int price() {
    return LPGameSettings::instance ? LPGameSettings::instance->hintPrice : 0;
}

}  // namespace

void LPGamePlay::awake() {
    play("swipe");
    if (hintOffer) hintOffer->onFreeHint = [this] { FreeHint(); };
    SetCoinLabel(coins());
    if (hintPrice) hintPrice->setText(CoinText(price()));
    _gameplayAction = view().getComponent<LPGamePlayAction>();
    _canvasGroup = view().getComponent<GroupFader>();
    if (letterBoard) _boardView = letterBoard->view().handle();
}

void LPGamePlay::start() {
    if (LPGameManager::instance) LoadLevel(*LPGameManager::instance);
}

LPLetterBoard* LPGamePlay::board() const {
    // The board may leave before us when the scene is torn down.
    return letterBoard && runtime().resolve(_boardView) ? letterBoard : nullptr;
}

void LPGamePlay::onEnable() {
    LPLetterBoard* b = board();
    if (!b || _add.connected()) return;
    _add = b->EventAddLetter.subscribe([this](LPLetterCircle* l) { AddLetter(l); });
    _remove = b->EventRemoveLetter.subscribe([this](LPLetterCircle* l) { RemoveLetter(l); });
    _clear = b->EventClearLetter.subscribe([this](LPLetterCircle* l) { ClearLetter(l); });
}

void LPGamePlay::onDisable() {
    // A disabled controller hears nothing of the board.
    _add = {};
    _remove = {};
    _clear = {};
}

void LPGamePlay::setEnable(bool value) {
    if (value == _enable) return;
    _enable = value;
    if (_canvasGroup) {
        _canvasGroup->setInteractable(value);
        _canvasGroup->setBlocksInput(value);
    }
    if (LPLetterBoard* b = board()) {
        if (auto* fader = b->view().getComponent<GroupFader>()) {
            fader->setInteractable(value);
            fader->setBlocksInput(value);
        }
        // A finger still down would otherwise keep its letters lit and be judged on release.
        if (!value) b->CancelGesture();
    }
    if (!value) setWordText(std::string());
}

void LPGamePlay::SetCoinLabel(int amount) {
    if (coinLabel) coinLabel->setText(CoinText(amount));
}

bool LPGamePlay::CanPurchase() const {
    return coins() >= price();
}

void LPGamePlay::OnShuffle() {
    // Moving the letters under a word being spelled would leave its line joining letters
    // that are no longer the selected ones.
    if (LPLetterBoard* b = board(); b && !b->selectedLetters().empty()) return;
    play("shuffle");
    if (LPLetterBoard* b = board()) b->Shuffle(0.5f);
}

void LPGamePlay::OnHint() {
    if (!CanPurchase()) {
        // A video for a free hint when one is loaded and a tile is left to open; else the
        // counter says why nothing happened.
        bool tileLeft = false;
        if (crossword) crossword->Hint([&tileLeft](LPCube&) { tileLeft = true; });
        if (tileLeft && hintOffer && hintOffer->Offer()) return;
        if (coinCue) coinCue->NotEnough();
        return;
    }
    if (!crossword) return;
    crossword->Hint([this](LPCube& cube) {
        // Paid only now that a tile actually opens; opened (and kept) first, so a crash in
        // between gives the hint away rather than taking the coins for nothing.
        cube.setShowHint(true);
        if (LPGameSettings::instance) LPGameSettings::instance->addCoins(-std::int64_t{price()});
        SetCoinLabel(coins());
    });
}

void LPGamePlay::FreeHint() {
    if (crossword) crossword->Hint([](LPCube& cube) { cube.setShowHint(true); });
}

bool LPGamePlay::OnKey(const KeyEvent& key) {
    LPLetterBoard* b = board();
    if (!b) return false;
    const bool spelling = !b->selectedLetters().empty();
    if (!_enable) return key.isCharacter();  // typing is never anything else here
    if (key.isCharacter() && !key.ctrl) {
        // Nothing to select: the label's wrong-word cue on the character alone, after the
        // word in progress rather than over it.
        if (!b->TypeLetter(key.key) && wordCue) wordCue->Wrong(key.key, spelling ? word : nullptr);
        return true;
    }
    if (key.is("Backspace")) {
        b->RemoveTyped();
        return true;
    }
    if (key.isSubmit() && spelling) {
        if (!key.repeat) b->Release();
        return true;
    }
    if (key.is("Escape") && spelling) {
        b->CancelGesture();
        setWordText(std::string());
        return true;
    }
    return false;
}

std::string LPGamePlay::wordText() const {
    return word ? word->text() : std::string();
}

void LPGamePlay::setWordText(std::string text) {
    if (word) word->setText(std::move(text));
}

void LPGamePlay::AddLetter(LPLetterCircle* letter) {
    if (!letter) return;
    // A new word begins: the last rejected one must not linger beside it.
    if (wordCue && wordCue->showing()) wordCue->Clear();
    const std::string text = wordText();
    // The new letter's position in the word, counted as the level counts letters.
    letter->PlayEffect(static_cast<int>(Utf16(text).size()));
    setWordText(text + letter->letter());
}

void LPGamePlay::RemoveLetter(LPLetterCircle* letter) {
    if (!letter) return;
    std::string text = wordText();
    letter->PlayEffect(static_cast<int>(Utf16(text).size()));
    // The removed letter is always the last one.
    const std::size_t cut = letter->letter().size();
    text.resize(text.size() >= cut ? text.size() - cut : 0);
    setWordText(std::move(text));
}

void LPGamePlay::ClearLetter(LPLetterCircle* /*letter*/) {
    const std::string text = wordText();
    if (text.empty()) return;
    const LPWordData* entry = _level->ContainsWord(Utf16(text));
    if (entry && crossword) {
        const bool wasCompleted = crossword->completed();
        const int foundBefore = crossword->foundCount();
        crossword->WordFounded(*entry, static_cast<int>(_level->words.size()),
                               [this] { LevelCompleted(); });
        if (crossword->foundCount() > foundBefore) {
            const bool ended = !wasCompleted && crossword->completed();
            feedback(runtime(), ended ? text + ", level complete" : text,
                     ended ? kLevelBuzzMs : kWordBuzzMs);
        }
        // Saved at once: the overlay that would record it comes seconds later.
        if (!wasCompleted && crossword->completed() && levelCompleted)
            levelCompleted->RecordCompletion();
        if (!wasCompleted && crossword->completed() && bonusJar) bonusJar->LevelCompleted();
    } else if (bonusJar && _level->IsBonusWord(Utf16(text))) {
        bonusJar->Offer(text, word ? &word->view() : nullptr);
    } else {
        play("wrong_1");
        if (wordCue) wordCue->Wrong(text);
    }
    setWordText(std::string());
}

void LPGamePlay::LoadLevel(LPGameManager& gameManager) {
    _level = gameManager.SharedLevelData();
    _chapterTheme = gameManager.SharedLevelTheme();
    if (crossword) crossword->LoadLevel(_level, _chapterTheme);
    _progressLevel = gameManager.ProgressLevel();
    RestoreLevelProgress();
    if (LPLetterBoard* b = board()) b->LoadLevel(*_level, *_chapterTheme);
    if (_gameplayAction) _gameplayAction->Load(*_chapterTheme, [this] { LevelLoaded(); });
    runtime().camera().setClearColor(_chapterTheme->backgroundColor);
}

void LPGamePlay::LevelLoaded() {
    setEnable(true);
}

void LPGamePlay::LevelCompleted() {
    setEnable(false);
    auto handOver = [this] {
        if (levelCompleted) levelCompleted->Appear();
    };
    if (_gameplayAction)
        _gameplayAction->Completed(handOver);
    else
        handOver();
}

}  // namespace lp
