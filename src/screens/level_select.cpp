#include "screens/level_select.h"

#include <string>

#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/menu.h"

namespace lp {

// ---- LPLevelSelect

void LPLevelSelect::awake() {
    _chapters.clear();
    _sizeFitter = content ? content->getComponent<SizeFitter>() : nullptr;
}

void LPLevelSelect::start() {
    _hidePosition = {0.0f, 0.0f - view().size().y, 0.0f};
    view().setLocalPosition(_hidePosition);
    CreateChapters();
}

void LPLevelSelect::CreateChapters() {
    if (!content || !chapterTemplate || !LPGameManager::instance) return;
    // One layout pass for the whole list, not one per block.
    if (_sizeFitter) _sizeFitter->setEnabled(false);
    const auto& chapters = LPGameManager::instance->chapters;
    _chapters.reserve(chapters.size());
    for (std::size_t idx = 0; idx < chapters.size(); ++idx) {
        View& block = runtime().instantiate(*chapterTemplate, content);
        auto* chapter = block.getComponent<LPChapter>();
        if (!chapter) continue;
        chapter->LoadChapter(chapters[idx], static_cast<int>(idx));
        _chapters.push_back(chapter);
    }
    if (_sizeFitter) _sizeFitter->setEnabled(true);
}

void LPLevelSelect::Appear() {
    runtime().tweens().moveLocal(view(), Vec3(0.0f), 0.8f).setEase(Ease::easeInOutSine);
    ChapterAction(1.0f);
    setBackButtonEnable(true);
}

void LPLevelSelect::Disappear(float t) {
    runtime().tweens().moveLocal(view(), _hidePosition, t).setEase(Ease::easeInOutSine);
    ChapterAction(0.0f);
    setBackButtonEnable(false);
}

void LPLevelSelect::ChapterAction(float scale) {
    for (std::size_t idx = 0; idx < _chapters.size(); ++idx) {
        _chapters[idx]->ScaleAction(scale, static_cast<int>(idx));
    }
}

void LPLevelSelect::setBackButtonEnable(bool value) {
    if (value == _backButtonEnable) return;
    _backButtonEnable = value;
    if (!backButton) return;
    if (auto* button = backButton->getComponent<Button>()) button->setInteractable(value);
    runtime().tweens().cancelAll(*backButton);
    runtime().tweens().scale(*backButton, Vec3(value ? 1.0f : 0.0f), 0.3f);
}

// ---- LPChapter

void LPChapter::awake() {
    _sizeFitter = view().getComponent<SizeFitter>();
    _levels = view().findChild("Levels");
    if (View* title = view().findChild("Title")) _title = title->getComponent<Text>();
}

void LPChapter::LoadChapter(const LPChapterData& data, int idx) {
    _chapterIdx = idx;
    if (_title) _title->setText(data.chapterName);
    // The chapter's colour is its tiles' colour; a chapter without a tile template gets white.
    const Color colour =
        data.chapterTheme.crosswordLetter ? data.chapterTheme.crosswordLetter->color : Color{};
    if (levelButton) CreateLevels(data.levels, *levelButton, colour);
    view().setLocalScale(Vec3(0.0f));
}

void LPChapter::CreateLevels(const std::vector<LPLevelData>& levels, const Template& tmpl,
                             Color colour) {
    if (!_levels) return;
    if (_sizeFitter) _sizeFitter->setEnabled(false);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        CreateLevelButton(tmpl, colour, *_levels, {_chapterIdx, static_cast<std::int32_t>(i)});
    }
    if (_sizeFitter) _sizeFitter->setEnabled(true);
}

void LPChapter::CreateLevelButton(const Template& tmpl, Color colour, View& parent,
                                  LPSelectedLevel level) {
    View& v = runtime().instantiate(tmpl, &parent);
    if (auto* button = v.getComponent<LPLevelButton>()) button->SetButton(level, colour);
}

void LPChapter::ScaleAction(float scale, int idx) {
    runtime()
        .tweens()
        .scale(view(), Vec3(scale), 0.8f)
        .setDelay(static_cast<float>(idx) * 0.06f)
        .setEase(Ease::easeInOutSine);
}

// ---- LPLevelButton

void LPLevelButton::awake() {
    _button = view().getComponent<Button>();
    if (view().childCount() > 0) _text = view().child(0)->getComponent<Text>();
}

void LPLevelButton::SetButton(LPSelectedLevel level, Color colour) {
    _level = level;
    SetLevelText(level.level);
    if (_button) _button->onClick.subscribe([this] { OnLevel(); });
    if (auto* image = view().getComponent<Image>()) image->setColor(colour);
    setUnlocked(LPGameSettings::instance && LPGameSettings::instance->IsLevelUnLocked(level));
}

void LPLevelButton::SetLevelText(int level) {
    if (_text) _text->setText(std::to_string(level + 1));
}

void LPLevelButton::setUnlocked(bool value) {
    if (value == _unlocked) return;
    _unlocked = value;
    if (lockedImage) lockedImage->setEnabled(!value);
    if (_button) _button->setInteractable(value);
    if (_text) _text->setEnabled(value);
}

void LPLevelButton::OnLevel() {
    Runtime& rt = runtime();
    View* menu = rt.find("Menu");
    LPMenuAction* action = menu ? menu->getComponent<LPMenuAction>() : nullptr;
    // The buttons stay live while the menu leaves; a later press must not change the level.
    if (action && action->leaving()) return;
    if (LPGameManager::instance) LPGameManager::instance->selectedLevel = _level;
    auto loadGamePlay = [&rt] { rt.loadScene("GamePlay"); };
    if (!action) {
        // No menu to animate away: start the level straight away rather than not at all.
        loadGamePlay();
        return;
    }
    action->Disappear(loadGamePlay);
}

}  // namespace lp
