/*
 * A tile's letter is revealed either by a found word, which drops a letter object built from a
 * template, or by a hint, which fills the tile's own label. Both paths end in the same coin step,
 * which sends an enabled coin to the counter. The tile must be loaded first, because the letter
 * and the coin come from the record copied there. An enable flag, cleared at takeoff, keeps a coin
 * from flying twice, while its collected state is set on landing. The note index is shared by all
 * tiles.
 */
#include "crossword/cube.h"

#include <glm/geometric.hpp>

#include "audio/sound_manager.h"
#include "core/text.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_tweens.h"
#include "progress/game_settings.h"
#include "widgets/widgets.h"

namespace lp {

namespace {

// Coins fly at this speed, in world units per second.
constexpr float kCoinSpeed = 30.0f;

void applyLevelFont(Text* label) {
    if (!label || !LPGameSettings::instance) return;
    LPGameSettings::instance->ApplyDefaultFont(
        [label](const std::string& font) { label->setFont(font); });
}

void playEffect(const std::string& name) {
    if (LPSoundManager::instance) LPSoundManager::instance->Play(name, 1.0f);
}

}  // namespace

void LPCubeLetter::awake() {
    _canvasGroup = view().getComponent<GroupFader>();
    applyLevelFont(text);
}

// Tweens are cancelled first, since a fade or move still running would overwrite the alpha and
// position set here.
void LPCubeLetter::Shown() {
    runtime().tweens().cancelAll(view());
    if (_canvasGroup) _canvasGroup->setAlpha(1.0f);
    view().setLocalPosition(Vec3(0.0f));
}

void LPCubeLetter::Appear() {
    TweenManager& tweens = runtime().tweens();
    tweens.cancelAll(view());
    if (_canvasGroup) fadeGroup(*_canvasGroup, 1.0f, 0.5f);
    tweens.moveLocal(view(), Vec3(0.0f), 0.5f).setEase(Ease::easeInOutSine);
}

void LPCube::Loaded(LPCell cell_, Vec3 position, Vec2 size, const LPCubeData& data) {
    applyLevelFont(cubeText);
    _data = data;
    cell = cell_;
    // On a level already completed the coin stays disabled, so replaying it pays nothing, though
    // hasCoin() still answers from the record.
    const bool completed = LPGameSettings::instance && LPGameSettings::instance->IsLevelCompleted();
    setEnableCoin(data.feature == LPCubeFeature::Coin && !completed);
    view().setLocalPosition(position);
    view().setSize(size);
    if (fitContent) fitContent(*this, size);
}

// Resolved afresh on each use, because the icon is destroyed once collected; one already waiting
// for destruction counts as gone.
View* LPCube::coinView() const {
    if (!coin) return nullptr;
    View* v = runtime().resolve(coin);
    return v && !v->destroyPending() ? v : nullptr;
}

void LPCube::setEnableCoin(bool value) {
    if (value == _enableCoin) return;
    _enableCoin = value;
    if (View* c = coinView()) {
        if (auto* image = c->getComponent<Image>()) image->setEnabled(value);
        AddAudioSource();
    }
}

void LPCube::setShowHint(bool value) {
    if (value == _showHint) return;
    _showHint = value;
    // Sticky, and set before anything below can raise progressChanged, so a listener already sees
    // this tile as opened by a hint.
    _hinted = _hinted || value;
    if (cubeText) cubeText->setText(value && _data ? Utf8(_data->letter) : std::string());
    HintParticle();
    CoinAnimation();
    playEffect("hint");
    if (value && progressChanged) progressChanged();
}

void LPCube::HintParticle() {
    if (!_showHint || !cubeText) return;
    View& label = cubeText->view();
    label.setLocalScale(Vec3(0.0f));
    runtime().tweens().scale(label, Vec3(1.0f), 0.3f).setEase(Ease::easeOutBack);
}

// Sets the flag directly rather than through setShowHint, so a word's reveal is not marked as a
// hint and does not play its sound. If a hint came first, the letter still drops but the coin is
// already spent.
void LPCube::Appear() {
    _showHint = true;
    CreateLetter();
    CoinAnimation();
}

void LPCube::CreateLetter(bool animate) {
    if (!letterTemplate) return;
    View& letter = runtime().instantiate(*letterTemplate, &view());
    // Half the tile's height above its centre: in a tile 100 units high the letter starts at y =
    // 50 and slides to 0.
    letter.setLocalPosition({0.0f, view().size().y * 0.5f, 0.0f});
    if (auto* cubeLetter = letter.getComponent<LPCubeLetter>()) {
        if (cubeLetter->text && _data) cubeLetter->text->setText(Utf8(_data->letter));
        if (animate)
            cubeLetter->Appear();
        else
            cubeLetter->Shown();
    }
    // The coin stays drawn above every letter that drops in.
    if (View* c = coinView()) c->setAsLastSibling();
}

void LPCube::CoinAnimation() {
    View* icon = coinView();
    if (!_enableCoin || !icon) return;
    // Cleared before the flight, so a second reveal meanwhile cannot launch the coin again.
    // _coinCollected stays false until landing, which lets a state saved mid-flight fly the coin
    // after a restore.
    _enableCoin = false;

    View* labelView = LPCoinLabel::FindView(runtime());
    LPCoinLabel* label = labelView ? labelView->getComponent<LPCoinLabel>() : nullptr;
    if (!label) {
        // Nowhere to fly to: the coin is collected on the spot.
        icon->destroy();
        if (LPGameSettings::instance) LPGameSettings::instance->addCoins(1);
        coinLanded();
        PlayEffect();
        return;
    }

    const Vec3 target = labelView->worldPosition();
    // Time follows distance: 15 world units take 0.5 s.
    const float seconds = glm::distance(target, icon->worldPosition()) / kCoinSpeed;
    TweenManager& tweens = runtime().tweens();
    tweens.scale(*icon, Vec3(0.2f), seconds).setEase(Ease::easeInOutCubic);
    // The counter and the tile may both go during the flight, so the callback holds handles and
    // resolves them on landing.
    const ViewHandle labelHandle = labelView->handle();
    const ViewHandle self = view().handle();
    Runtime* rt = &runtime();
    tweens.moveWorld(*icon, target, seconds)
        .setEase(Ease::easeInOutCubic)
        .setDestroyOnComplete()
        .onComplete([rt, labelHandle, self] {
            // Read on landing, not at takeoff: two coins launched at a total of 10 would otherwise
            // both arrive with 11.
            const std::int64_t total =
                LPGameSettings::instance ? LPGameSettings::instance->coins() : 0;
            View* v = rt->resolve(labelHandle);
            if (auto* l = v ? v->getComponent<LPCoinLabel>() : nullptr) {
                l->setCoins(total + 1);
            } else if (LPGameSettings::instance) {
                // The counter left the screen during the flight; the coin still counts.
                LPGameSettings::instance->setCoins(total + 1);
            }
            // Paid first, then kept as collected: a crash in between pays once more rather
            // than losing the coin.
            View* tile = rt->resolve(self);
            if (auto* cube = tile ? tile->getComponent<LPCube>() : nullptr) cube->coinLanded();
        });
    PlayEffect();
}

void LPCube::AddAudioSource() {
    if (view().getComponent<AudioSource>() || !LPSoundManager::instance) return;
    LPSoundManager::instance->ClipForName(
        "coin", [this](Sound& sound) { view().addComponent<AudioSource>().setClip(sound.clip); });
}

void LPCube::PlayEffect() {
    auto* source = view().getComponent<AudioSource>();
    // Returning here leaves the index alone, so coins collected with the sound off do not advance
    // the scale.
    if (!source || !LPSoundManager::instance || !LPSoundManager::instance->sound()) return;
    source->setPitch(LPSoundManager::PitchForIdx(_coinIdx));
    source->Play();
    ++_coinIdx;
}

void LPCube::Shake(bool vertical) {
    const Axis axis = vertical ? Axis::y : Axis::x;
    // Read once, so every target is absolute: from 100 the tile visits 112, 88, 106, 94 and 100,
    // ending where it stood.
    const float b = vertical ? view().localPosition().y : view().localPosition().x;
    TweenManager& tweens = runtime().tweens();
    Sequence shake = tweens.sequence(view());
    for (float offset : {12.0f, -12.0f, 6.0f, -6.0f, 0.0f, 0.0f})
        shake.append(tweens.moveLocal(view(), axis, b + offset, 0.07f));
}

}  // namespace lp
