#include "screens/level_completed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "ads/ad_manager.h"
#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "progress/daily_progress.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/chapter_celebration.h"
#include "widgets/widgets.h"

namespace lp {

namespace {
constexpr float kButtonSeconds = 1.2f;
constexpr float kDiagramSeconds = 0.5f;
constexpr float kLeaveSeconds = 1.0f;

// Levels of the chapter completed, and the chapter's size.
std::pair<int, int> ChapterDone(const LPGameManager& manager, const LPGameSettings& settings,
                                int chapterIdx) {
    if (chapterIdx < 0 || chapterIdx >= static_cast<int>(manager.chapters.size())) return {0, 0};
    const auto& levels = manager.chapters[static_cast<std::size_t>(chapterIdx)].levels;
    const int total = static_cast<int>(levels.size());
    int done = 0;
    for (int l = 0; l < total; ++l)
        if (settings.IsLevelCompleted({chapterIdx, l})) ++done;
    return {done, total};
}

bool ChapterComplete(const LPGameManager& manager, const LPGameSettings& settings, int chapterIdx) {
    const auto [done, total] = ChapterDone(manager, settings, chapterIdx);
    return total > 0 && done == total;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// LPDiagramma

void LPDiagramma::setValue(float v) {
    _value = std::clamp(v, 0.0f, 1.0f);
    if (label) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(_value) * 100.0);
        label->setText(text);
    }
    if (_chapterTarget >= 0.0f) {
        // The ring keeps pace with the count: at the end of it, the chapter's share.
        const float span = _countTo - _countFrom;
        const float u = std::fabs(span) > 1e-9f ? (_value - _countFrom) / span : 1.0f;
        _chapterValue = _chapterTarget * std::clamp(u, 0.0f, 1.0f);
    } else {
        _chapterValue = _value;
    }
    if (progress) progress->setFillAmount(_chapterValue);
}

Tween LPDiagramma::SetValue(float v, float duration) {
    _countFrom = _value;
    _countTo = std::clamp(v, 0.0f, 1.0f);
    return runtime()
        .tweens()
        .value(view(), _value, v, duration, [this](float x) { setValue(x); })
        .setEase(Ease::easeInOutSine);
}

void LPDiagramma::ShowChapter(const std::string& name, int done, int total) {
    _chapterTarget =
        total > 0 ? std::clamp(static_cast<float>(done) / static_cast<float>(total), 0.0f, 1.0f)
                  : 0.0f;
    _countFrom = _countTo = _value;
    // A fresh ring fills from nothing as the share counts; one counted before shows it at once.
    _chapterValue = _value > 0.0f ? _chapterTarget : 0.0f;
    if (progress) progress->setFillAmount(_chapterValue);
    if (chapter)
        chapter->setText(name + "  \u00b7  " + std::to_string(done) + " / " +
                         std::to_string(total));
}

// ---------------------------------------------------------------------------------------
// LPLevelCompleted

void LPLevelCompleted::awake() {
    _canvasGroup = view().getComponent<GroupFader>();
    if (completed) _startCompleted = completed->localPosition();
    if (next) _startNext = next->localPosition();
    if (title) _startTitle = title->localPosition();
    // Half a canvas away, whatever the window's size: the text and button below, the title
    // above.
    const float half = 0.5f * kCanvasHeight;
    _endCompleted = {_startCompleted.x, _startCompleted.y - half, 0.0f};
    _endNext = {_startNext.x, _startNext.y - half, 0.0f};
    _endTitle = {_startTitle.x, _startTitle.y + half, 0.0f};
    Loaded();
}

void LPLevelCompleted::Loaded() {
    if (completed) completed->setLocalPosition(_endCompleted);
    if (next) next->setLocalPosition(_endNext);
    if (title) title->setLocalPosition(_endTitle);
}

void LPLevelCompleted::setEnable(bool value) {
    if (value == _enable) return;
    _enable = value;
    if (!_canvasGroup) return;
    _canvasGroup->setInteractable(value);
    _canvasGroup->setBlocksInput(value);
    _canvasGroup->setAlpha(value ? 1.0f : 0.0f);
}

void LPLevelCompleted::setShowButtons(bool value) {
    if (value == _showButtons) return;
    _showButtons = value;
    if (value) {
        ButtonAction(completed, _endCompleted, _startCompleted, 0.0f, 1.0f);
        ButtonAction(next, _endNext, _startNext, 0.0f, 1.0f);
        ButtonAction(title, _endTitle, _startTitle, 0.0f, 1.0f);
    } else {
        ButtonAction(completed, _startCompleted, _endCompleted, 1.0f, 0.0f);
        ButtonAction(next, _startNext, _endNext, 1.0f, 0.0f);
        ButtonAction(title, _startTitle, _endTitle, 1.0f, 0.0f);
    }
}

void LPLevelCompleted::ButtonAction(View* obj, Vec3 moveFrom, Vec3 moveTo, float scaleFrom,
                                    float scaleTo) {
    if (!obj) return;
    runtime().tweens().cancelAll(*obj);
    Move(*obj, moveFrom, moveTo, kButtonSeconds);
    Scale(*obj, scaleFrom, scaleTo, kButtonSeconds);
}

Tween LPLevelCompleted::Move(View& obj, Vec3 from, Vec3 to, float duration) {
    obj.setLocalPosition(from);
    return runtime().tweens().moveLocal(obj, to, duration).setEase(Ease::easeInOutBack);
}

Tween LPLevelCompleted::Scale(View& obj, float from, float to, float duration) {
    obj.setLocalScale(Vec3(from));
    return runtime().tweens().scale(obj, Vec3(to), duration).setEase(Ease::easeInOutSine);
}

void LPLevelCompleted::DiagrammaAction(View* obj, bool appear) {
    if (!obj) return;
    LPDiagramma* diagram = obj->getComponent<LPDiagramma>();
    // A second completion regrows the ring: its earlier grow and count would fight the new.
    runtime().tweens().cancelAll(*obj);
    if (appear) {
        if (diagram) ShowChapterOn(*diagram);
        Scale(*obj, 0.0f, 1.0f, kDiagramSeconds).onComplete([diagram] {
            if (!diagram) return;
            const float share =
                LPGameSettings::instance ? LPGameSettings::instance->GameCompletedInPercent() : 0;
            diagram->SetValue(share, kDiagramSeconds);
        });
    } else {
        // The ring only shrinks away: counting down would look like progress being lost.
        Scale(*obj, 1.0f, 0.0f, kDiagramSeconds).setDelay(kDiagramSeconds);
    }
}

void LPLevelCompleted::ShowChapterOn(LPDiagramma& diagram) {
    const LPGameManager* manager = LPGameManager::instance;
    const LPGameSettings* settings = LPGameSettings::instance;
    if (!manager || !settings) return;
    const LPSelectedLevel at = manager->selectedLevel;
    if (at.chapter < 0 || at.chapter >= static_cast<int>(manager->chapters.size())) return;
    const auto [done, total] = ChapterDone(*manager, *settings, at.chapter);
    diagram.ShowChapter(manager->chapters[static_cast<std::size_t>(at.chapter)].chapterName, done,
                        total);
}

void LPLevelCompleted::SetLevelInfo() {
    Text* text = completed ? completed->getComponent<Text>() : nullptr;
    if (!text || !LPGameManager::instance) return;
    if (const auto day = LPGameManager::instance->dailyDay) {
        text->setText(DailyTitle(*day) + "\nCompleted");
        return;
    }
    const LPSelectedLevel level = LPGameManager::instance->selectedLevel;
    text->setText("Level " + std::to_string(level.chapter + 1) + "-" +
                  std::to_string(level.level + 1) + "\nCompleted");
}

void LPLevelCompleted::ShowAd() {
    // The daily puzzle stands outside the ad cadence, as it does outside the play count.
    if (LPGameManager::instance && LPGameManager::instance->dailyDay) return;
    LPGameSettings* settings = LPGameSettings::instance;
    if (!settings || !settings->ads()) return;
    const int every = std::max(1, settings->showAdsOnEveryLevelCompl);
    const int plays = settings->playcount();
    if (plays < 1 || plays % every != 0) return;
    // The overlay goes on whether an ad shows or not.
    if (LPAdMobManager::instance) LPAdMobManager::instance->ShowAds(nullptr);
}

void LPLevelCompleted::RecordCompletion() {
    if (_recorded) return;
    _recorded = true;
    if (LPGameManager::instance && LPGameManager::instance->dailyDay) {
        // Neither the chapters' progress nor the play count: the day's reward and streak.
        const DailyFinish finish = FinishDaily(*LPGameManager::instance->dailyDay);
        if (streak) streak->setText(StreakLine(finish));
        return;
    }
    LPGameSettings* settings = LPGameSettings::instance;
    if (!settings) return;
    // The chapter's reward comes with the completion that finishes the chapter, and is saved
    // with it. A level started out of turn (--level) leaves the chapter unfinished and pays
    // nothing: the player is paid for a chapter played through, whichever level ends it.
    const bool firstTime = !settings->IsLevelCompleted();
    settings->AddCompletedLevel();
    LPGameManager* manager = LPGameManager::instance;
    const bool chapterEnd = firstTime && manager &&
                            ChapterComplete(*manager, *settings, manager->selectedLevel.chapter);
    _chapterFinished = chapterEnd;
    if (chapterEnd && chapterReward > 0) {
        settings->addCoins(chapterReward);
        _rewardPaid = chapterReward;
        // The counter gets the coins when they land, flown there by the celebration.
        if (View* counter = LPCoinLabel::FindView(runtime()))
            if (auto* label = counter->getComponent<LPCoinLabel>())
                label->setInFlight(label->inFlight() + chapterReward);
    }
}

std::string LPLevelCompleted::StreakLine(const DailyFinish& finish) {
    std::string line = "Streak " + std::to_string(finish.streak);
    if (finish.paid && finish.coins > 0) line += "   +" + CoinText(finish.coins);
    return line;
}

void LPLevelCompleted::Appear() {
    RecordCompletion();
    _recorded = false;  // a later showing is a completion of its own
    setEnable(true);
    setShowButtons(true);
    DiagrammaAction(diagramma, true);
    SetLevelInfo();
    ShowAd();
}

void LPLevelCompleted::Disappear(std::function<void()> callback) {
    setShowButtons(false);
    DiagrammaAction(diagramma, false);
    if (callback) runtime().tweens().delayedCall(view(), kLeaveSeconds, std::move(callback));
}

void LPLevelCompleted::OnNext() {
    // The overlay keeps taking input while it leaves: later presses must not skip a level.
    if (_nextPressed) return;
    _nextPressed = true;
    Runtime& rt = runtime();
    Disappear([&rt, this] {
        // A chapter finished before its last level (its levels played out of turn) leads to
        // the menu too: the chapter's next level is one already done.
        auto moveOn = [&rt, finished = _chapterFinished] {
            const bool sameChapter =
                LPGameManager::instance && LPGameManager::instance->SetNextLevel();
            rt.loadScene(sameChapter && !finished ? "GamePlay" : "Menu");
        };
        LPGameManager* manager = LPGameManager::instance;
        if (manager && manager->dailyDay) {
            rt.loadScene("Menu");  // the day's one puzzle: back to where it was opened
            return;
        }
        // "Chapter complete" only for a chapter that is: the completion that finished it, or
        // a replay of its last level.
        const bool celebrate =
            manager &&
            (_chapterFinished || (LPChapterCelebration::IsChapterEnd(manager->selectedLevel) &&
                                  LPGameSettings::instance &&
                                  ChapterComplete(*manager, *LPGameSettings::instance,
                                                  manager->selectedLevel.chapter)));
        if (celebration && celebrate) {
            const auto chapter = static_cast<std::size_t>(manager->selectedLevel.chapter);
            celebration->Show(manager->chapters[chapter].chapterName, _rewardPaid, moveOn);
        } else {
            moveOn();
        }
    });
}

void LPLevelCompleted::OnMenu() {
    if (_nextPressed || !_enable) return;
    _nextPressed = true;
    // Nothing to lose: the completion and any reward were saved when the level ended.
    Runtime& rt = runtime();
    Disappear([&rt] { rt.loadScene("Menu"); });
}

Vec3 LPLevelCompleted::GetWorldPositionOnPlane(Vec3 position, float z) const {
    const Camera& camera = runtime().camera();
    const Ray ray = camera.screenPointToRay(camera.worldToScreen(position));
    return rayPlanePoint(ray, z);
}

}  // namespace lp
