/*
 * Counts bonus words toward a coin reward and plays the flights that show it. An offered word is
 * counted and saved at once, but the label and fill change only when its flight lands, so the
 * stored count runs ahead of the display and no animation writes to it. Load has to come before
 * the first offer, because it sets the level that the words are saved under; awake calls it when
 * there is a game manager. The popup keeps no copy of the words or count and is handed the current
 * ones with each tap.
 */
#include "screens/bonus_jar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/sound_manager.h"
#include "core/text.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/popups.h"
#include "widgets/widgets.h"

namespace lp {

namespace {

void play(const char* effect, float pitch = 1.0f) {
    if (LPSoundManager::instance) LPSoundManager::instance->Play(effect, pitch);
}

// Three swings that die away.
float shake(float u) {
    // Over u from 0 to 1 the sine makes three full periods, and the factor 1 - u brings the end to
    // zero. The first peak, at u = 1/12, is about 0.92.
    return std::sin(u * 6.0f * std::numbers::pi_v<float>) * (1.0f - u);
}

std::string progressText(int jar, int perReward) {
    return std::to_string(jar) + "/" + std::to_string(perReward);
}

}  // namespace

// ---- LPBonusJarPopup

void LPBonusJarPopup::Show(const std::vector<std::string>& found, int jar, int perReward,
                           int reward, std::size_t inLevel) {
    if (words) {
        std::string list;
        for (const std::string& w : found) list += (list.empty() ? "" : "   ") + w;
        words->setText(!found.empty() ? list
                       : inLevel == 0 ? std::string(kNoneHere)
                                      : std::string(kNoneYet));
        // A long list gets smaller letters so that it stays on the panel.
        const std::size_t n = found.size();
        // With the default size of 50, up to 20 words are drawn at 50, up to 36 at 40, up to 60 at
        // 32 and longer lists at 26.
        words->setFontSize(n <= 20   ? fontSize
                           : n <= 36 ? fontSize * 0.8f
                           : n <= 60 ? fontSize * 0.64f
                                     : fontSize * 0.52f);
    }
    if (progress)
        progress->setText("Jar " + progressText(jar, perReward) + ": " + CoinText(reward) +
                          " when full");
    if (popup) popup->Appear();
}

// ---- LPBonusJar

void LPBonusJar::awake() {
    // Taken before any shake can move the jar; each later swing is an offset from this position.
    _rest = view().localPosition();
    // Has to precede Load and show: the value is a divisor in show, and Load clamps to 0 up to one
    // less than it, a range that needs at least 1 here.
    bonusWordsPerReward = std::max(1, bonusWordsPerReward);
    // The level sequence already holds the level this screen plays.
    if (LPGameManager::instance)
        Load(LPGameManager::instance->ProgressLevel(), LPGameManager::instance->LevelData());
    else
        show(0);
}

void LPBonusJar::Load(LPSelectedLevel level, const LPLevelData& data) {
    _level = level;
    _inLevel = data.bonus.size();
    _jar = 0;
    _found.clear();
    if (const LPGameSettings* settings = LPGameSettings::instance) {
        // With 10 words per reward, a saved 12 becomes 9, so the next new word pays; a negative
        // count becomes 0.
        const ProgressRecord& record = settings->progressRecord();
        // A smaller jar in the config leaves it one word short of its reward, never over.
        _jar = std::clamp(record.bonusJar, 0, bonusWordsPerReward - 1);
        if (const LevelInProgress* saved = record.level(level)) _found = saved->bonusWords;
    }
    // Each saved word must belong to the level and occur just once. An empty list passes, so a
    // level without saved words causes no write here.
    const bool fits = std::all_of(_found.begin(), _found.end(), [&](const std::string& w) {
        return data.IsBonusWord(Utf16(w)) && std::count(_found.begin(), _found.end(), w) == 1;
    });
    if (!fits) {
        _found.clear();
        save();
    }
    show(_jar);
}

void LPBonusJar::save() {
    LPGameSettings* settings = LPGameSettings::instance;
    if (!settings) return;
    settings->UpdateProgress([this](ProgressRecord& record) {
        record.bonusJar = _jar;
        // The level's saved state is copied first and only its bonus words replaced, so that the
        // rest of its progress survives the write. A level with no entry starts from a default
        // one.
        const LevelInProgress* saved = record.level(_level);
        LevelInProgress state = saved ? *saved : LevelInProgress{};
        state.bonusWords = _found;
        record.setLevel(_level, std::move(state));
    });
}

// The word is not checked against the level here, so the caller must pass only its bonus words.
// Another word would be counted and paid for, and the next Load would then drop the level's whole
// list.
LPBonusJar::Result LPBonusJar::Offer(const std::string& word, const View* from) {
    if (std::find(_found.begin(), _found.end(), word) != _found.end()) {
        alreadyFound();
        return Result::AlreadyFound;
    }
    _found.push_back(word);
    // With 10 per reward and 9 in the jar, this word makes 10, pays, and the count restarts at 0.
    // Words come one at a time, so there is no remainder to carry over.
    const bool rewarded = ++_jar >= bonusWordsPerReward;
    if (rewarded) _jar = 0;
    // The reward is paid with the word that fills the jar, before any animation, so that
    // nothing earned waits on a flight that a closed window would cut short; and before the
    // emptied jar is saved, so a crash between the two files can never lose it.
    if (rewarded && LPGameSettings::instance) LPGameSettings::instance->addCoins(bonusReward);
    save();
    play("bonus");
    flyWord(word, from, rewarded);
    return rewarded ? Result::Rewarded : Result::Counted;
}

void LPBonusJar::LevelCompleted() {
    _found.clear();
    save();
}

void LPBonusJar::OnTap() {
    if (popup) popup->Show(_found, _jar, bonusWordsPerReward, bonusReward, _inLevel);
}

// Takes the number to draw instead of reading _jar, because a rewarded landing draws a full jar
// while _jar is already back at 0.
void LPBonusJar::show(int inJar) {
    if (count) count->setText(progressText(inJar, bonusWordsPerReward));
    if (fill)
        fill->setFillAmount(static_cast<float>(inJar) / static_cast<float>(bonusWordsPerReward));
}

// Climbs to the topmost view. Flights are parented there and not to the jar, whose pulse and shake
// would otherwise move them too.
View& LPBonusJar::flightLayer() {
    View* top = &view();
    while (top->parent()) top = top->parent();
    return *top;
}

void LPBonusJar::pulse() {
    // Words landing close together restart the pulse from normal size, so that scales never build
    // up.
    _pulseTween.cancel();
    View& v = view();
    v.setLocalScale(Vec3(1.0f));
    _pulseTween = runtime().tweens().value(v, 0.0f, 1.0f, 0.3f, [&v](float u) {
        // Half a sine wave: the scale goes from 1 to 1.18 at the midpoint and is back at 1 at the
        // end.
        v.setLocalScale(Vec3(1.0f + 0.18f * std::sin(u * std::numbers::pi_v<float>)));
    });
}

void LPBonusJar::flyWord(const std::string& word, const View* from, bool rewarded) {
    // Fixed when the word leaves, so two words in the air each show their own count on landing. A
    // rewarded word shows the full 10/10, and the later call reads _jar as it is by then,
    // including words counted meanwhile.
    const int shown = rewarded ? bonusWordsPerReward : _jar;
    auto land = [this, shown, rewarded] {
        show(shown);
        pulse();
        if (!rewarded) return;
        flyCoins();
        // Emptied once the coins are on their way.
        runtime().tweens().delayedCall(view(), 0.6f, [this] { show(_jar); });
    };
    const Text* source = from ? from->getComponent<Text>() : nullptr;
    // With no label to copy the look and position from, the landing runs at once, so the jar still
    // catches up with the count.
    if (!from || !source) {
        land();
        return;
    }
    View& flight = flightLayer().createChild("BonusWord");
    flight.setSize(from->size());
    flight.setWorldPosition(from->worldPosition());
    Text& text = flight.addComponent<Text>(word, wordColor);
    text.setFont(source->font());
    text.setFontSize(source->fontSize());
    text.setBold(true);
    TweenManager& tweens = runtime().tweens();
    tweens.scale(flight, Vec3(0.3f), flySeconds).setEase(Ease::easeInSine);
    tweens.moveWorld(flight, view().worldPosition(), flySeconds)
        .setEase(Ease::easeInOutCubic)
        .setDestroyOnComplete();
    // The landing belongs to the jar: it happens even if the word's view goes first.
    tweens.delayedCall(view(), flySeconds, land);
}

// Only for show: Offer has already added the coins, so leaving early here loses nothing.
void LPBonusJar::flyCoins() {
    View* counter = LPCoinLabel::FindView(runtime());
    if (!counter || bonusReward <= 0) return;
    const Vec3 target = counter->worldPosition();
    TweenManager& tweens = runtime().tweens();
    // A reward of 25 sends five coins, a reward of 3 sends three.
    const int coins = std::min(bonusReward, 5);
    for (int i = 0; i < coins; ++i) {
        View& coin = flightLayer().createChild("BonusCoin");
        coin.setSize({80, 80});
        coin.setWorldPosition(view().worldPosition());
        Image& image = coin.addComponent<Image>(Color{1.0f, 1.0f, 1.0f, 1.0f});
        image.setSprite("coin");
        image.setRaycastTarget(false);
        // The coins leave 0.08 seconds apart; the fifth starts at 0.32 and arrives at 0.92
        // seconds, with the pitch chosen by its index.
        const float delay = 0.08f * static_cast<float>(i);
        tweens.moveWorld(coin, target, 0.6f)
            .setDelay(delay)
            .setEase(Ease::easeInOutCubic)
            .setDestroyOnComplete()
            .onComplete([i] { play("coin", LPSoundManager::PitchForIdx(i)); });
    }
}

void LPBonusJar::alreadyFound() {
    play("wrong_2");
    // A repeat during the cue starts it over. Positions are computed from _rest and not from where
    // the jar is, so an interrupted swing leaves no drift.
    _cueTween.cancel();
    View& v = view();
    if (cue) cue->setText(kAlreadyFound);
    _cueTween = runtime()
                    .tweens()
                    .value(v, 0.0f, 1.0f, 0.9f,
                           [this, &v](float u) {
                               // The shake fills the first half of the 0.9 seconds. The text stays
                               // opaque until u = 0.7 and then fades, reaching half alpha at u =
                               // 0.85.
                               const float swing = u < 0.5f ? shake(u * 2.0f) : 0.0f;
                               v.setLocalPosition(_rest + Vec3(18.0f * swing, 0.0f, 0.0f));
                               if (cue) {
                                   Color c = cue->color();
                                   c.a = u < 0.7f ? 1.0f : (1.0f - u) / 0.3f;
                                   cue->setColor(c);
                               }
                           })
                    .onComplete([this] {
                        view().setLocalPosition(_rest);
                        if (cue) cue->setText(std::string());
                    });
}

}  // namespace lp
