/*
 * Plays the card that marks a chapter's end, then hands control back through a callback. Show
 * fills in the card and starts the fade-in, the pop and the confetti together; timers then send
 * the coin off and, after `seconds`, start the fade-out whose end runs the callback. Nothing is
 * paid here: the coin's landing only lowers the amount the counter holds as in flight. The showing
 * flag is never cleared, so one instance plays once.
 */
#include "screens/chapter_celebration.h"

#include <cmath>
#include <utility>

#include "audio/sound_manager.h"
#include "platform/device.h"
#include "platform/drawing.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "widgets/widgets.h"

namespace lp {

namespace {
constexpr float kPopSeconds = 0.5f;
// Makes the flight time follow the distance, so the average speed is the same wherever the counter
// sits.
constexpr float kCoinUnitsPerSecond = 30.0f;  // world units, as a tile's coin flies

// Relative luminance of an sRGB colour: each channel is made linear, then weighted. The weights
// add up to 1, so black gives 0 and white 1; alpha is ignored.
float luminance(Color c) {
    auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// The order of the arguments does not matter. The added 0.05 keeps the divisor above zero and caps
// the ratio at 21, for white against black (1.05 / 0.05).
float contrast(Color a, Color b) {
    const float x = luminance(a) + 0.05f, y = luminance(b) + 0.05f;
    return x > y ? x / y : y / x;
}

// White on the plate when it reads, else a dark ink: the plate takes the theme's button
// colour, which is light on some themes.
Color inkFor(Color plate) {
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    const Color ink{0.1f, 0.11f, 0.16f, 1.0f};
    // A tie goes to white. A grey plate of 0.5 gives about 4.0 for white and 4.3 for the ink, so
    // it gets the ink.
    return contrast(white, plate) >= contrast(ink, plate) ? white : ink;
}
}  // namespace

// Until Show runs, the card is transparent and lets presses through to what lies below.
void LPChapterCelebration::awake() {
    _fader = view().getComponent<GroupFader>();
    if (_fader) {
        _fader->setAlpha(0.0f);
        _fader->setInteractable(false);
        _fader->setBlocksInput(false);
    }
}

bool LPChapterCelebration::IsChapterEnd(LPSelectedLevel level) {
    const LPGameManager* manager = LPGameManager::instance;
    if (!manager || level.chapter < 0 ||
        level.chapter >= static_cast<int>(manager->chapters.size()))
        return false;
    const auto& levels = manager->chapters[static_cast<std::size_t>(level.chapter)].levels;
    // The size is cast before the subtraction, so an empty chapter gives -1 instead of wrapping
    // round to a huge unsigned number.
    return level.level == static_cast<int>(levels.size()) - 1;
}

void LPChapterCelebration::Show(const std::string& name, int coins, std::function<void()> then) {
    // A call while the flag is set is dropped whole, its `then` included, so only the first caller
    // is called back.
    if (_showing) return;
    _showing = true;
    if (chapterName) chapterName->setText(name);
    if (caption) caption->setText("Chapter complete");
    if (reward) reward->setText(coins > 0 ? "+" + std::to_string(coins) : std::string());
    if (coin) coin->setActive(coins > 0);
    if (Image* plate = panel ? panel->getComponent<Image>() : nullptr) {
        // Texts and star take the ink's colour but keep their own alpha, so parts authored fainter
        // stay fainter.
        const Color ink = inkFor(plate->color());
        for (Text* t : {chapterName, caption, reward})
            if (t) t->setColor(ink.withAlpha(t->color().a));
        if (Image* star = panel->findChild("Star") ? panel->findChild("Star")->getComponent<Image>()
                                                   : nullptr)
            star->setColor(ink.withAlpha(star->color().a));
    }
    TweenManager& tweens = runtime().tweens();
    if (_fader) {
        // Takes the presses while it shows: nothing below may start a second move on.
        _fader->setBlocksInput(true);
        tweens.property(
            view(), [f = _fader] { return f->alpha(); }, [f = _fader](float a) { f->setAlpha(a); },
            1.0f, fadeSeconds);
    }
    if (panel) {
        // Set to zero before the tween starts, so the card grows from nothing; the easing
        // overshoots full size a little and settles back.
        panel->setLocalScale(Vec3(0.0f));
        tweens.scale(*panel, Vec3(1.0f), kPopSeconds).setEase(Ease::easeOutBack);
    }
    Burst();
    // Both delays count from Show. By default the coin leaves at 0.8 seconds, the fade starts at
    // 2.4 and `then` runs at 2.7, which gives the coin 1.6 seconds, or 48 world units, before the
    // fade begins.
    if (coins > 0) tweens.delayedCall(view(), coinDelay, [this, coins] { FlyCoin(coins); });
    // The lambda is mutable so that `then` can be moved on into the fade's completion. Without a
    // fader there is nothing to wait for and it runs straight away.
    tweens.delayedCall(view(), seconds, [this, then = std::move(then)]() mutable {
        if (!_fader) {
            if (then) then();
            return;
        }
        // The scene changes only once the fade has played.
        runtime()
            .tweens()
            .property(
                view(), [f = _fader] { return f->alpha(); },
                [f = _fader](float a) { f->setAlpha(a); }, 0.0f, fadeSeconds)
            .onComplete([then = std::move(then)] {
                if (then) then();
            });
    });
}

void LPChapterCelebration::FlyCoin(int coins) {
    View* counter = LPCoinLabel::FindView(runtime());
    // The counter is looked up again when the coin lands: the landing must not reach a
    // counter that went in the meantime.
    Runtime* rt = &runtime();
    const ViewHandle counterHandle = counter ? counter->handle() : ViewHandle{};
    // Each path through this method has to end here, or the label would go on counting these coins
    // as in flight. It therefore runs at once when there is no coin or counter to animate.
    auto land = [rt, counterHandle, coins] {
        View* v = rt->resolve(counterHandle);
        if (auto* label = v ? v->getComponent<LPCoinLabel>() : nullptr)
            label->setInFlight(label->inFlight() - coins);
        if (LPSoundManager::instance) LPSoundManager::instance->Play("coin", 1.0f);
    };
    if (!coin || !counter) {
        land();
        return;
    }
    // A copy of the card's coin leaves for the counter; the card keeps its own.
    View& flying = view().createChild("FlyingCoin");
    flying.setSize(coin->size());
    if (const Image* face = coin->getComponent<Image>()) {
        Image& image = flying.addComponent<Image>(face->color());
        image.setSprite(face->sprite());
        image.setRaycastTarget(false);
    }
    flying.setWorldPosition(coin->worldPosition());
    flying.setLocalScale(coin->worldScale());
    // The target is read once, at departure. A distance of 15 world units takes half a second.
    const Vec3 to = counter->worldPosition();
    const float t = glm::length(to - flying.worldPosition()) / kCoinUnitsPerSecond;
    TweenManager& tweens = runtime().tweens();
    tweens.scale(flying, Vec3(0.4f), t).setEase(Ease::easeInOutCubic);
    // The counter and the sound are dealt with first, then the copy removes itself.
    tweens.moveWorld(flying, to, t).setEase(Ease::easeInOutCubic).onComplete([&flying, land] {
        land();
        flying.destroy();
    });
}

void LPChapterCelebration::Burst() {
    View* at = burstAt ? burstAt : &view();
    Random* random = runtime().services().random;
    // One burst per colour, as a burst has a single start colour: three colours make 135 pieces.
    for (const Color& color : colors) {
        ParticleDefinition def;
        def.count = 45;
        def.lifetime = {1.4f, 2.2f};
        def.speed = {6.0f, 14.0f};
        def.size = {0.15f, 0.35f};
        // Pulls against the launch speed: a piece sent straight up at 14 turns after 2 seconds,
        // one at 6 after about 0.86, so most of the fall is seen within the lifetime only for
        // slower pieces.
        def.gravity = {0.0f, -7.0f, 0.0f};
        def.direction = 90.0f;
        def.spread = 300.0f;
        def.radius = 0.4f;
        def.endSizeScale = 0.6f;
        def.shape = ParticleShape::Square;
        View& burst = at->createChild("Confetti");
        auto& system = burst.addComponent<ParticleBurst>(def);
        system.setStartColor(color);
        if (random) system.setRandomSource([random] { return random->value(); });
    }
}

}  // namespace lp
