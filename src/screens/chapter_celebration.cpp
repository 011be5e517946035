#include "screens/chapter_celebration.h"

#include <utility>

#include "platform/device.h"
#include "platform/drawing.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/game_manager.h"

namespace lp {

namespace {
constexpr float kFadeSeconds = 0.3f;
constexpr float kPopSeconds = 0.5f;
}  // namespace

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
    return level.level == static_cast<int>(levels.size()) - 1;
}

void LPChapterCelebration::Show(const std::string& name, std::function<void()> then) {
    if (_showing) return;
    _showing = true;
    if (chapterName) chapterName->setText(name);
    if (caption) caption->setText("Chapter complete");
    TweenManager& tweens = runtime().tweens();
    if (_fader) {
        // Takes the presses while it shows: nothing below may start a second move on.
        _fader->setBlocksInput(true);
        tweens.property(
            view(), [f = _fader] { return f->alpha(); }, [f = _fader](float a) { f->setAlpha(a); },
            1.0f, kFadeSeconds);
    }
    if (panel) {
        panel->setLocalScale(Vec3(0.0f));
        tweens.scale(*panel, Vec3(1.0f), kPopSeconds).setEase(Ease::easeOutBack);
    }
    Burst();
    tweens.delayedCall(view(), seconds, [this, then = std::move(then)] {
        if (_fader) {
            runtime().tweens().property(
                view(), [f = _fader] { return f->alpha(); },
                [f = _fader](float a) { f->setAlpha(a); }, 0.0f, kFadeSeconds);
        }
        if (then) then();
    });
}

void LPChapterCelebration::Burst() {
    View* at = burstAt ? burstAt : &view();
    Random* random = runtime().services().random;
    for (const Color& color : colors) {
        ParticleDefinition def;
        def.count = 45;
        def.lifetime = {1.4f, 2.2f};
        def.speed = {6.0f, 14.0f};
        def.size = {0.15f, 0.35f};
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
