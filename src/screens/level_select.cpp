#include "screens/level_select.h"

#include <algorithm>
#include <string>

#include "platform/scroll_view.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/menu.h"

namespace lp {

// ---- LPLevelSelect

namespace {

// Local y of a block's top edge in the content.
float blockTop(const View& v) {
    return v.localPosition().y + (1.0f - v.pivot().y) * v.size().y;
}

}  // namespace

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
    ShowCurrentLevel();
}

std::optional<LPSelectedLevel> LPLevelSelect::CurrentLevel() {
    const LPGameManager* manager = LPGameManager::instance;
    const LPGameSettings* settings = LPGameSettings::instance;
    if (!manager || !settings) return std::nullopt;
    for (std::size_t c = 0; c < manager->chapters.size(); ++c) {
        const auto count = manager->chapters[c].levels.size();
        for (std::size_t l = 0; l < count; ++l) {
            const LPSelectedLevel at{static_cast<std::int32_t>(c), static_cast<std::int32_t>(l)};
            if (settings->IsLevelUnLocked(at) && !settings->IsLevelCompleted(at)) return at;
        }
    }
    return std::nullopt;
}

void LPLevelSelect::ShowCurrentLevel() {
    _current = CurrentLevel();
    if (!_current) return;
    LPChapter* chapter = nullptr;
    for (LPChapter* c : _chapters)
        if (c->chapterIdx() == _current->chapter) chapter = c;
    if (!chapter) return;
    if (View* levels = chapter->levels();
        levels && static_cast<std::size_t>(_current->level) < levels->childCount()) {
        if (auto* button = levels->child(static_cast<std::size_t>(_current->level))
                               ->getComponent<LPLevelButton>())
            button->setCurrent(true);
    }
    // The list is laid out by now: bring the chapter to where the first chapter sits when
    // the list is at its top.
    if (scroll && !_chapters.empty())
        scroll->setScrollOffset(blockTop(_chapters.front()->view()) - blockTop(chapter->view()));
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
    // The wave of growing blocks starts at the block at the top of the viewport, so a list
    // opened far down shows its chapter at once; blocks above it, out of sight, go first.
    const int top = TopChapter();
    for (std::size_t idx = 0; idx < _chapters.size(); ++idx) {
        _chapters[idx]->ScaleAction(scale, std::max(0, static_cast<int>(idx) - top));
    }
}

int LPLevelSelect::TopChapter() const {
    if (!scroll || _chapters.empty()) return 0;
    const float offset = scroll->scrollOffset();
    const float first = blockTop(_chapters.front()->view());
    int top = 0;
    for (std::size_t idx = 1; idx < _chapters.size(); ++idx) {
        if (first - blockTop(_chapters[idx]->view()) > offset + 0.5f) break;
        top = static_cast<int>(idx);
    }
    return top;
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
    _ink =
        data.chapterTheme.crosswordLetter ? data.chapterTheme.style.tileLetter : Color{0, 0, 0, 1};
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
    if (auto* button = v.getComponent<LPLevelButton>()) {
        button->SetInk(_ink);
        button->SetButton(level, colour);
    }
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
    if (_button) _click = _button->onClick.subscribe([this] { OnLevel(); });  // one, if reused
    if (auto* image = view().getComponent<Image>()) image->setColor(colour);
    setUnlocked(LPGameSettings::instance && LPGameSettings::instance->IsLevelUnLocked(level));
    setCompleted(LPGameSettings::instance && LPGameSettings::instance->IsLevelCompleted(level));
}

void LPLevelButton::SetInk(Color ink) {
    if (_text) _text->setColor(ink);
    if (lockedImage) lockedImage->setColor(ink);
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

void LPLevelButton::setCompleted(bool value) {
    if (value == _completed) return;
    _completed = value;
    ShowMark(completedMark, _completedMark, value);
}

void LPLevelButton::setCurrent(bool value) {
    if (value == _current) return;
    _current = value;
    ShowMark(currentMark, _currentMark, value);
}

void LPLevelButton::ShowMark(const std::shared_ptr<const Template>& tmpl, View*& mark, bool value) {
    if (!mark && value && tmpl) mark = &runtime().instantiate(*tmpl, &view());
    if (mark) mark->setActive(value);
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
