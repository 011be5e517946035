/*
 * Shows the chapters and their level buttons as one long scrolling list, with views built just for
 * the part near the viewport. LevelListLayout works out every position by arithmetic, measured
 * downwards from the content's top. CreateChapters builds that layout and then follows the scroll:
 * Refresh returns blocks that moved away to a pool, takes the ones coming in and has each show its
 * rows, with buttons from a second pool. Pooled views keep their old state, so everything is set
 * again on reuse. A tap on an open level stores the selection and leaves through the menu; a
 * locked one shakes and shows a hint.
 */
#include "screens/level_select.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "platform/scroll_view.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "screens/menu.h"

namespace lp {

// ---- LevelListLayout

LevelListLayout::LevelListLayout(const LevelListMetrics& metrics, std::vector<int> levelCounts)
    : _m(metrics), _counts(std::move(levelCounts)) {
    // At least one column, since rows(), cellCentre() and the callers that turn a level into a row
    // divide by it. It has to come before the loop below, whose blockHeight() already uses it.
    _m.columns = std::max(1, _m.columns);
    _tops.reserve(_counts.size());
    float y = _m.listTop;
    for (std::size_t c = 0; c < _counts.size(); ++c) {
        _counts[c] = std::max(0, _counts[c]);
        // Spacing goes between blocks only. With listTop 10, blockSpacing 5 and block heights 100
        // and 80, the tops are 10 and 115 and the blocks end at 195, to which listBottom is added.
        if (c > 0) y += _m.blockSpacing;
        _tops.push_back(y);
        y += blockHeight(static_cast<int>(c));
    }
    _height = y + _m.listBottom;
}

int LevelListLayout::rows(int chapter) const {
    // Rounds up, so a part-filled row counts as a row: 25 levels in 4 columns give (25 + 3) / 4 =
    // 7. No levels give 0.
    return (levelCount(chapter) + _m.columns - 1) / _m.columns;
}

float LevelListLayout::gridHeight(int chapter) const {
    const int n = rows(chapter);
    // n rows have n - 1 gaps. An empty chapter is handled apart, or its height would come out as
    // one negative gap.
    return n > 0 ? static_cast<float>(n) * _m.cell.y + static_cast<float>(n - 1) * _m.cellSpacing
                 : 0.0f;
}

float LevelListLayout::blockHeight(int chapter) const {
    return _m.padTop + _m.titleHeight + _m.titleSpacing + gridHeight(chapter) + _m.padBottom;
}

// Measured from the content's top, like the scroll offset. gridY() and cellCentre() place the same
// row from the block's centre, so a change to the paddings has to be made in both, or Refresh
// would pick rows that are not where they are drawn.
float LevelListLayout::rowTop(int chapter, int row) const {
    return blockTop(chapter) + _m.padTop + _m.titleHeight + _m.titleSpacing +
           static_cast<float>(row) * rowPitch();
}

int LevelListLayout::chapterAt(float offset) const {
    if (_tops.empty()) return 0;
    // The last block whose top is at or above the offset.
    auto it = std::upper_bound(_tops.begin(), _tops.end(), offset);
    // An offset above the first block counts as chapter 0.
    if (it == _tops.begin()) return 0;
    // The gap below a block belongs to that block: with tops 10 and 115, an offset of 110 gives
    // chapter 0 and 115 gives chapter 1.
    return static_cast<int>(it - _tops.begin()) - 1;
}

// Relative to the grid's centre, with y upwards. In 4 columns, level 5 is column 1 of row 1.
Vec2 LevelListLayout::cellCentre(int chapter, int level) const {
    const int cols = _m.columns;
    // A chapter with fewer levels than columns is centred as a narrower row. When there are more,
    // the full width is used and a part-filled last row starts under the first column.
    const int used = std::min(cols, levelCount(chapter));
    const float blockW = static_cast<float>(used) * _m.cell.x +
                         static_cast<float>(std::max(0, used - 1)) * _m.cellSpacing;
    const float gridW = _m.blockWidth - 2 * _m.padSide;
    // This comes to minus half of blockW. Two cells of 100 with a spacing of 10 are 210 wide, so
    // left is -105 and their centres lie at -55 and 55.
    const float left = -gridW * 0.5f + (gridW - blockW) * 0.5f;
    const int col = level % cols, row = level / cols;
    return {left + static_cast<float>(col) * (_m.cell.x + _m.cellSpacing) + 0.5f * _m.cell.x,
            gridHeight(chapter) * 0.5f - static_cast<float>(row) * rowPitch() - 0.5f * _m.cell.y};
}

// From the block's centre upwards, which is why TakeBlock sets the block's pivot to its middle:
// half the height is the top edge, and the title's centre lies padTop and half a title below it.
float LevelListLayout::titleY(int chapter) const {
    return blockHeight(chapter) * 0.5f - _m.padTop - _m.titleHeight * 0.5f;
}

float LevelListLayout::gridY(int chapter) const {
    return blockHeight(chapter) * 0.5f - _m.padTop - _m.titleHeight - _m.titleSpacing -
           gridHeight(chapter) * 0.5f;
}

// ---- LPLevelSelect

namespace {

// What is built around the viewport, above and below it: a block's height (at most the
// viewport's), so a block has all its rows before it comes into sight and is drawn once, not
// again for every row that arrives.
float buildMargin(const LevelListLayout& layout, float viewport) {
    float tallest = 0;
    for (int c = 0; c < layout.chapterCount(); ++c)
        tallest = std::max(tallest, layout.blockHeight(c));
    // Never less than one row. With a pitch of 110 and a viewport of 600, a tallest block of 900
    // gives a margin of 600, and one of 300 gives 300.
    return std::max(layout.rowPitch(), std::min(tallest, viewport));
}

// Indices count from 0, the shown name from 1: chapter 0, level 4 reads "1-5".
std::string levelName(LPSelectedLevel level) {
    return std::to_string(level.chapter + 1) + "-" + std::to_string(level.level + 1);
}

}  // namespace

void LPLevelSelect::awake() {
    _blocks.clear();
    _sizeFitter = content ? content->getComponent<SizeFitter>() : nullptr;
}

void LPLevelSelect::start() {
    // One view height below the resting place at zero. Appear slides the list up from here and
    // Disappear sends it back.
    _hidePosition = {0.0f, 0.0f - view().size().y, 0.0f};
    view().setLocalPosition(_hidePosition);
    CreateChapters();
    if (chapterBar) view().keep(chapterBar->onClick.subscribe([this] { OpenPicker(); }));
}

void LPLevelSelect::CreateChapters() {
    if (!content || !chapterTemplate || !LPGameManager::instance) return;
    // The list is placed by arithmetic; only what shows gets views.
    if (_sizeFitter) _sizeFitter->setEnabled(false);
    const auto& chapters = LPGameManager::instance->chapters;
    std::vector<int> counts;
    counts.reserve(chapters.size());
    for (const auto& c : chapters) counts.push_back(static_cast<int>(c.levels.size()));
    _layout = LevelListLayout(metrics, std::move(counts));
    // Indexed by chapter; null means the chapter has no block built at the moment.
    _blocks.assign(chapters.size(), nullptr);
    // The content takes the height of the whole list although few blocks have views. This comes
    // before ShowCurrentLevel, which may scroll far down.
    content->setSize({content->size().x, _layout.contentHeight()});

    // Progress as of the list's start, counted once from the save's own list.
    _completedIn.assign(chapters.size(), 0);
    if (const LPGameSettings* settings = LPGameSettings::instance) {
        // The set makes a level listed twice in the save count once, and the test below drops
        // entries outside the loaded chapters, so no count can exceed its chapter's size.
        std::set<std::pair<int, int>> seen;
        for (LPSelectedLevel l : settings->data.completedLevels.items) {
            if (l.chapter < 0 || l.chapter >= _layout.chapterCount() || l.level < 0 ||
                l.level >= _layout.levelCount(l.chapter))
                continue;
            if (seen.insert({l.chapter, l.level}).second)
                ++_completedIn[static_cast<std::size_t>(l.chapter)];
        }
    }
    // The check keeps it to one subscription if the list is created again; otherwise one scroll
    // would run Refresh twice.
    if (scroll && !_scrolled.connected())
        _scrolled = scroll->onScrolled.subscribe([this](float) { Refresh(); });
    // Chosen before the blocks are built, as CreateLevelButton compares each level with it to set
    // the mark. The Refresh after it is still needed: with no current level or no scroll view,
    // nothing has been built yet.
    ShowCurrentLevel();
    Refresh();
}

// The count taken by CreateChapters, not a live one; an unknown chapter gives 0.
int LPLevelSelect::CompletedIn(int chapter) const {
    if (chapter < 0 || static_cast<std::size_t>(chapter) >= _completedIn.size()) return 0;
    return _completedIn[static_cast<std::size_t>(chapter)];
}

// The earliest level in play order that is unlocked and not completed. With 1-1, 1-2, 1-3 and 2-1
// unlocked and the first two completed, it is 1-3. Empty when no unlocked level is left to
// complete.
std::optional<LPSelectedLevel> LPLevelSelect::CurrentLevel() {
    const LPGameManager* manager = LPGameManager::instance;
    const LPGameSettings* settings = LPGameSettings::instance;
    if (!manager || !settings) return std::nullopt;
    // From the save's lists, not by asking about every level: a long game stays cheap.
    std::set<std::pair<int, int>> completed;
    for (LPSelectedLevel l : settings->data.completedLevels.items)
        completed.insert({l.chapter, l.level});
    std::optional<LPSelectedLevel> best;
    const auto chapters = static_cast<std::int32_t>(manager->chapters.size());
    for (LPSelectedLevel l : settings->data.unlockedLevels.items) {
        // Entries for levels that are not loaded are skipped; the chapter is tested first because
        // it then indexes the list of chapters.
        if (l.chapter < 0 || l.chapter >= chapters || l.level < 0 ||
            static_cast<std::size_t>(l.level) >=
                manager->chapters[static_cast<std::size_t>(l.chapter)].levels.size())
            continue;
        if (completed.contains({l.chapter, l.level})) continue;
        if (!best || std::pair{l.chapter, l.level} < std::pair{best->chapter, best->level})
            best = l;
    }
    return best;
}

void LPLevelSelect::ShowCurrentLevel() {
    _current = CurrentLevel();
    if (_current) {
        // While the list is being created no button exists yet, so this finds none and
        // CreateLevelButton sets the mark later.
        if (LPLevelButton* b = button(*_current)) b->setCurrent(true);
        // Its chapter to where the first chapter sits when the list is at its top.
        ScrollToChapter(_current->chapter);
    }
}

void LPLevelSelect::ScrollToChapter(int chapter) {
    if (!scroll || chapter < 0 || chapter >= _layout.chapterCount()) return;
    // At offset 0 the first block sits listTop below the viewport's top edge, and subtracting its
    // top keeps that same gap for any chapter. With listTop 200, a chapter at 1500 needs an offset
    // of 1300.
    scroll->setScrollOffset(_layout.blockTop(chapter) - _layout.blockTop(0));
    // Called directly, so the blocks are in place on return whether or not the scroll view
    // reported a change.
    Refresh();
}

void LPLevelSelect::ScrollToLevel(LPSelectedLevel level) {
    if (!scroll || level.chapter < 0 || level.chapter >= _layout.chapterCount() ||
        level.level < 0 || level.level >= _layout.levelCount(level.chapter))
        return;
    // Moves no further than needed, and not at all for a row already in sight. With a viewport of
    // 600 at offset 0, a row at 700 with cells of 100 and a spacing of 10 ends at 800, so the
    // offset becomes 210 and the row stops 10 above the lower edge.
    const float top = _layout.rowTop(level.chapter, level.level / _layout.metrics().columns);
    const float bottom = top + _layout.metrics().cell.y;
    const float offset = scroll->scrollOffset();
    const float height = scroll->view().size().y;
    if (top < offset)
        scroll->setScrollOffset(top - _layout.metrics().cellSpacing);
    else if (bottom > offset + height)
        scroll->setScrollOffset(bottom - height + _layout.metrics().cellSpacing);
    Refresh();
}

LPChapter* LPLevelSelect::block(int chapter) const {
    if (chapter < 0 || static_cast<std::size_t>(chapter) >= _blocks.size()) return nullptr;
    return _blocks[static_cast<std::size_t>(chapter)];
}

LPLevelButton* LPLevelSelect::button(LPSelectedLevel level) const {
    LPChapter* b = block(level.chapter);
    return b ? b->button(level.level) : nullptr;
}

void LPLevelSelect::Refresh() {
    if (!content || !chapterTemplate || _layout.chapterCount() == 0) {
        UpdateChapterBar();
        return;
    }
    const float offset = scroll ? scroll->scrollOffset() : 0.0f;
    const float height = scroll ? scroll->view().size().y : view().size().y;
    const float margin = buildMargin(_layout, height);
    // The built range in content coordinates: offset 1000, height 600 and margin 300 give 700 to
    // 1900.
    const float lo = offset - margin, hi = offset + height + margin;
    // Blocks that left the range go back to the pool first, so the new ones can reuse them.
    for (int c = 0; c < _layout.chapterCount(); ++c) {
        if (!_blocks[static_cast<std::size_t>(c)]) continue;
        const float top = _layout.blockTop(c), bottom = top + _layout.blockHeight(c);
        // The same limits as in the loop below, so a block released here is not taken again in the
        // same pass.
        if (bottom < lo || top > hi) ReleaseBlock(c);
    }
    // Starts at the block at or before `lo`. That one may end above `lo`, when `lo` falls in a
    // gap, hence the skip below; tops only grow, so the first one past `hi` ends the loop.
    for (int c = _layout.chapterAt(lo); c < _layout.chapterCount(); ++c) {
        const float top = _layout.blockTop(c), bottom = top + _layout.blockHeight(c);
        if (top > hi) break;
        if (bottom < lo) continue;
        LPChapter& chapter = TakeBlock(c);
        const int rows = _layout.rows(c);
        // An empty range to begin with. If only the title is in range it stays (rows, 0), and
        // ShowRows then releases every button of the block and adds none.
        int first = rows, last = 0;
        for (int r = 0; r < rows; ++r) {
            const float rt = _layout.rowTop(c, r), rb = rt + _layout.metrics().cell.y;
            if (rb < lo || rt > hi) continue;
            first = std::min(first, r);
            last = r + 1;
        }
        chapter.ShowRows(first, last);
    }
    UpdateChapterBar();
}

LPChapter& LPLevelSelect::TakeBlock(int chapter) {
    // A block already built is returned as it is, so its position, scale and running tween are
    // left alone on every later scroll.
    if (LPChapter* built = _blocks[static_cast<std::size_t>(chapter)]) return *built;
    LPChapter* block = nullptr;
    if (!_freeBlocks.empty()) {
        block = _freeBlocks.back();
        _freeBlocks.pop_back();
        block->view().setActive(true);
    } else {
        View& v = runtime().instantiate(*chapterTemplate, content);
        block = v.getComponent<LPChapter>();
        _allBlocks.push_back(block);
    }
    // Set before LoadChapter, which reads the title's and grid's places from this list's layout.
    block->_list = this;
    // This also sets the block's scale to 0, so it has to come before the wave's scale is worked
    // out below.
    block->LoadChapter(LPGameManager::instance->chapters[static_cast<std::size_t>(chapter)],
                       chapter);
    View& v = block->view();
    const float h = _layout.blockHeight(chapter);
    v.setSize({_layout.metrics().blockWidth, h});
    v.setPivot({0.5f, 0.5f});
    // Layout offsets grow downwards and local y upwards, and the pivot is the centre: a block with
    // top 115 and height 80 goes to y -155.
    v.setLocalPosition({0.0f, -(_layout.blockTop(chapter) + h * 0.5f), v.localPosition().z});
    // Join the running wave at this block's place in it.
    runtime().tweens().cancelAll(v);
    const float target = _waveScale;
    // Seconds until this block's turn, negative once it has begun. With a wave started at 10.0
    // from chapter 2, chapter 5 begins at 10.18: at 10.1 the delay is 0.08, at 10.5 it is -0.32.
    // The 0.06 step and 0.8 duration must match LPChapter::ScaleAction, or blocks built during a
    // wave fall out of step with the others.
    const double delay = _waveStart + std::max(0, chapter - _waveTop) * 0.06 - runtime().time();
    // The block's part of the wave is over, as for blocks scrolled into view long after the list
    // opened: final scale at once.
    if (delay + 0.8 <= 0) {
        v.setLocalScale(Vec3(target));
    } else {
        // Before its turn the block waits at the other end of the wave: 0 when the list appears, 1
        // when it leaves.
        v.setLocalScale(Vec3(1.0f - target));
        if (delay >= 0) {
            runtime()
                .tweens()
                .scale(v, Vec3(target), 0.8f)
                .setDelay(static_cast<float>(delay))
                .setEase(Ease::easeInOutSine);
        } else {
            // Part-way through: start where the wave's curve is now and finish with it.
            const float t = static_cast<float>(-delay / 0.8);
            // The sine ease by hand: 0 at the start, one half in the middle, 1 at the end. At a
            // delay of -0.32, t is 0.4 and eased about 0.35, and the tween below covers the
            // remaining 0.48 seconds.
            const float eased = 0.5f - 0.5f * std::cos(t * 3.14159265f);
            const float from = 1.0f - target;
            v.setLocalScale(Vec3(from + (target - from) * eased));
            runtime().tweens().scale(v, Vec3(target), static_cast<float>(0.8 + delay));
        }
    }
    _blocks[static_cast<std::size_t>(chapter)] = block;
    return *block;
}

void LPLevelSelect::ReleaseBlock(int chapter) {
    LPChapter* block = _blocks[static_cast<std::size_t>(chapter)];
    if (!block) return;
    // The buttons go back one by one, so another chapter's block can use them while this one waits
    // in the pool.
    block->ReleaseAll();
    // A scale tween left running would go on after the block is reused for another chapter.
    runtime().tweens().cancelAll(block->view());
    block->view().setActive(false);
    _blocks[static_cast<std::size_t>(chapter)] = nullptr;
    _freeBlocks.push_back(block);
}

LPLevelButton& LPLevelSelect::TakeButton(View& parent) {
    LPLevelButton* b = nullptr;
    if (!_freeButtons.empty()) {
        b = _freeButtons.back();
        _freeButtons.pop_back();
        // A pooled button stays a child of the grid it last served, so it moves only when another
        // block's grid takes it.
        if (b->view().parent() != &parent) b->view().setParent(&parent);
        b->view().setActive(true);
    } else {
        // Needed only when the pool is empty. The parent of `parent` has to carry the LPChapter,
        // whose levelButton is the template for new buttons.
        LPChapter* owner = parent.parent() ? parent.parent()->getComponent<LPChapter>() : nullptr;
        View& v = runtime().instantiate(*owner->levelButton, &parent);
        b = v.getComponent<LPLevelButton>();
        if (b) b->_list = this;
        _allButtons.push_back(b);
    }
    return *b;
}

void LPLevelSelect::ReleaseButton(LPLevelButton& b) {
    // Ends a shake still running. The button may stop off its place; CreateLevelButton positions
    // it afresh on reuse.
    runtime().tweens().cancelAll(b.view());
    // The mark belongs to the level, not to the view, so it must not travel to the next level this
    // button shows.
    b.setCurrent(false);
    b.view().setActive(false);
    _freeButtons.push_back(&b);
}

float LPLevelSelect::ScaleOfBlock(int chapter) const {
    LPChapter* b = block(chapter);
    return b ? b->view().localScale().x : 0.0f;
}

void LPLevelSelect::Appear() {
    runtime().tweens().moveLocal(view(), Vec3(0.0f), 0.8f).setEase(Ease::easeInOutSine);
    // Always at the player's chapter, however far the list was scrolled last time.
    if (_current) ScrollToChapter(_current->chapter);
    // After the scroll, because the wave starts from the chapter then at the top.
    ChapterAction(1.0f);
    setBackButtonEnable(true);
}

void LPLevelSelect::Disappear(float t) {
    runtime().tweens().moveLocal(view(), _hidePosition, t).setEase(Ease::easeInOutSine);
    ChapterAction(0.0f);
    // Also stops the scroll keys and keeps OpenPicker from opening, as both test this flag.
    setBackButtonEnable(false);
    ClosePicker();
}

void LPLevelSelect::ChapterAction(float scale) {
    // The wave of growing blocks starts at the block at the top of the viewport, so a list
    // opened far down shows its chapter at once; blocks above it, out of sight, go first.
    const int top = TopChapter();
    // Kept for TakeBlock, so a block built while the wave runs can join it at the right moment.
    _waveStart = runtime().time();
    _waveTop = top;
    _waveScale = scale;
    for (int idx = 0; idx < _layout.chapterCount(); ++idx) {
        // Only built blocks are animated here. With chapter 3 at the top, chapters up to 3 start
        // at once, chapter 4 after 0.06 seconds and chapter 6 after 0.18.
        if (LPChapter* b = block(idx)) b->ScaleAction(scale, std::max(0, idx - top));
    }
}

int LPLevelSelect::TopChapter() const {
    if (!scroll || _layout.chapterCount() == 0) return 0;
    // The reverse of ScrollToChapter: adding the first block's top turns the offset back into the
    // top of the chapter scrolled to. The extra half unit below keeps rounding from naming the
    // chapter before it.
    const float offset = scroll->scrollOffset() + _layout.blockTop(0);
    int top = _layout.chapterAt(offset + 0.5f);
    return std::clamp(top, 0, _layout.chapterCount() - 1);
}

void LPLevelSelect::setBackButtonEnable(bool value) {
    if (value == _backButtonEnable) return;
    _backButtonEnable = value;
    // The flag has changed even if there is no button to show, since the keys and the picker
    // depend on it.
    if (!backButton) return;
    if (auto* button = backButton->getComponent<Button>()) button->setInteractable(value);
    // Ends the earlier scaling when the list appears and leaves in quick succession, so two tweens
    // do not pull the button both ways.
    runtime().tweens().cancelAll(*backButton);
    runtime().tweens().scale(*backButton, Vec3(value ? 1.0f : 0.0f), 0.3f);
}

// True when the key was used. Keys are left alone while the list is away or the picker is open.
bool LPLevelSelect::OnKey(const KeyEvent& key) {
    if (!_backButtonEnable || !scroll || pickerOpen()) return false;
    // A page is the viewport less one row, so a row of the old page stays in sight: 600 with a
    // pitch of 110 moves 490. A viewport smaller than that still moves one row.
    const float page = std::max(scroll->view().size().y - _layout.rowPitch(), _layout.rowPitch());
    if (key.is("Home")) {
        scroll->setScrollOffset(0);
    } else if (key.is("End")) {
        scroll->setScrollOffset(scroll->maxScrollOffset());
    } else if (key.is("PageDown")) {
        scroll->setScrollOffset(scroll->scrollOffset() + page);
    } else if (key.is("PageUp")) {
        scroll->setScrollOffset(scroll->scrollOffset() - page);
    } else {
        return false;
    }
    return true;
}

std::string LPLevelSelect::LockedText(LPSelectedLevel level) {
    // The level before it in play order: the last of the chapter before for a chapter's first.
    LPSelectedLevel before = level;
    // For level 2-1 after a chapter of 25 levels the hint names 1-25; for 1-5 it names 1-4.
    if (level.level > 0) {
        before.level = level.level - 1;
    } else if (level.chapter > 0 && LPGameManager::instance &&
               static_cast<std::size_t>(level.chapter) <=
                   LPGameManager::instance->chapters.size()) {
        before.chapter = level.chapter - 1;
        const auto n = LPGameManager::instance->chapters[static_cast<std::size_t>(before.chapter)]
                           .levels.size();
        before.level = static_cast<std::int32_t>(n) - 1;
        // The chapter before has no levels, so there is none to name.
        if (before.level < 0) return "Finish the levels before it to open it";
    } else {
        // The very first level, or a chapter with no loaded chapter before it.
        return "Finish the levels before it to open it";
    }
    return "Finish level " + levelName(before) + " to open it";
}

void LPLevelSelect::OnLockedLevel(LPSelectedLevel level) {
    if (!lockedHint) return;
    lockedHint->setText(LockedText(level));
    // The fader sits on the line's view or the plate around it.
    GroupFader* fader = nullptr;
    for (View* p = &lockedHint->view(); p && !fader; p = p->parent())
        fader = p->getComponent<GroupFader>();
    if (!fader) return;
    View& v = fader->view();
    TweenManager& tweens = runtime().tweens();
    tweens.cancelAll(v);
    // In quickly, held long enough to read, out slowly: one timeline, so a second tap
    // starts it again from where the line is.
    const float from = fader->alpha();
    constexpr float kIn = 0.15f, kHold = 1.6f, kOut = 0.4f;
    // The value spans the same 2.15 as the duration, so `t` is compared with seconds. Starting
    // from alpha 0, the line is half visible at 0.075 and again at 1.95. The tween is bound to the
    // fader's view, where cancelAll above finds it on the next tap.
    tweens.value(v, 0.0f, kIn + kHold + kOut, kIn + kHold + kOut, [fader, from](float t) {
        if (t < kIn)
            fader->setAlpha(from + (1.0f - from) * t / kIn);
        else if (t < kIn + kHold)
            fader->setAlpha(1.0f);
        else
            fader->setAlpha(std::max(0.0f, 1.0f - (t - kIn - kHold) / kOut));
    });
}

int LPLevelSelect::ShownChapter() const {
    const int top = TopChapter();
    // Half a unit of slack, so an offset that rounding left just short of the end still counts as
    // the end.
    if (!scroll || scroll->scrollOffset() < scroll->maxScrollOffset() - 0.5f) return top;
    // At the list's end the last blocks may never reach the top: the last one whose title
    // shows is the one the player came for.
    const float bottom = scroll->scrollOffset() + _layout.blockTop(0) + scroll->view().size().y;
    int shown = top;
    // Runs through to the last chapter, so the last title that fits wins; if none does, the top
    // chapter stays.
    for (int c = top; c < _layout.chapterCount(); ++c)
        if (_layout.blockTop(c) + _layout.metrics().padTop + _layout.metrics().titleHeight <=
            bottom)
            shown = c;
    return shown;
}

void LPLevelSelect::UpdateChapterBar() {
    if (!chapterBar || _layout.chapterCount() == 0 || !LPGameManager::instance) return;
    const int c = ShownChapter();
    // Refresh comes here on every scroll step, so the texts are written only when the chapter
    // changes. The remembered chapter also tells OpenPicker which chip to bring into sight.
    if (c == _barChapter) return;
    _barChapter = c;
    const LPChapterData& data = LPGameManager::instance->chapters[static_cast<std::size_t>(c)];
    if (chapterBarName) chapterBarName->setText(std::to_string(c + 1) + " · " + data.chapterName);
    if (chapterBarProgress)
        chapterBarProgress->setText(std::to_string(CompletedIn(c)) + "/" +
                                    std::to_string(_layout.levelCount(c)));
    if (chapterBarSwatch && data.chapterTheme.crosswordLetter)
        chapterBarSwatch->setColor(data.chapterTheme.crosswordLetter->color);
}

bool LPLevelSelect::pickerOpen() const {
    return picker && picker->activeSelf();
}

void LPLevelSelect::BuildPicker() {
    // Built once, at the first opening. If a part is missing the flag stays unset and the next
    // opening tries again.
    if (_pickerBuilt || !pickerContent || !chapterChip || !LPGameManager::instance) return;
    _pickerBuilt = true;
    const auto& chapters = LPGameManager::instance->chapters;
    auto* grid = pickerContent->getComponent<GridLayout>();
    auto* fitter = pickerContent->getComponent<SizeFitter>();
    // Off while the chips go in, and on again once all are there, before the grid is arranged.
    if (fitter) fitter->setEnabled(false);
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        View& chip = runtime().instantiate(*chapterChip, pickerContent);
        // Copied into the click handler below, which outlives the loop; each chip keeps its own
        // chapter.
        const int idx = static_cast<int>(c);
        if (auto* image = chip.getComponent<Image>();
            image && chapters[c].chapterTheme.crosswordLetter)
            image->setColor(chapters[c].chapterTheme.crosswordLetter->color);
        const Color ink = chapters[c].chapterTheme.crosswordLetter
                              ? chapters[c].chapterTheme.style.tileLetter
                              : Color{0, 0, 0, 1};
        // A chip may lack any of the named children; that text is then left out.
        auto setText = [&](const char* name, std::string text) {
            if (View* v = chip.findChild(name))
                if (auto* t = v->getComponent<Text>()) {
                    t->setText(std::move(text));
                    t->setColor(ink);
                }
        };
        setText("Number", std::to_string(idx + 1));
        setText("Name", chapters[c].chapterName);
        // After the name is set, as the fit measures the text it finds.
        FitWidth(chip.findChild("Name"));
        setText("Progress",
                std::to_string(CompletedIn(idx)) + "/" + std::to_string(chapters[c].levels.size()));
        if (auto* b = chip.getComponent<Button>())
            chip.keep(b->onClick.subscribe([this, idx] {
                ScrollToChapter(idx);
                ClosePicker();
            }));
    }
    if (fitter) fitter->setEnabled(true);
    if (grid) grid->arrange();
}

void LPLevelSelect::FitWidth(View* label) {
    Text* text = label ? label->getComponent<Text>() : nullptr;
    if (!text) return;
    // A long chapter name shrinks to its chip rather than spilling over the chip's edges
    // onto its neighbours; measured twice, as glyphs do not scale quite in step.
    const TextMeasurer& measure = textMeasurerOf(runtime());
    const float room = label->size().x;
    for (int pass = 0; pass < 2; ++pass) {
        const float wide = measure.measure(*text, 0.0f).x;
        // It fits, or there is nothing to measure; the second test also keeps the division below
        // from a zero width.
        if (wide <= room || wide <= 0.0f) return;
        // Rounded down to a tenth, so that rounding does not widen the text again: size 30
        // measuring 230 in a room of 200 gives 26.08, set as 26.0.
        text->setFontSize(std::floor(text->fontSize() * room / wide * 10.0f) / 10.0f);
    }
}

void LPLevelSelect::OpenPicker() {
    // The flag is true only between Appear and Disappear, so a press on the bar while the list
    // slides away opens nothing.
    if (!picker || pickerOpen() || !_backButtonEnable) return;
    BuildPicker();
    picker->setActive(true);
    // The chapter the list shows is in sight in the picker too.
    if (pickerContent && _barChapter >= 0 &&
        static_cast<std::size_t>(_barChapter) < pickerContent->childCount()) {
        // BuildPicker adds the chips in chapter order, so the chapter serves as the child's index.
        // The nearest scroll view above them does the scrolling.
        for (View* p = pickerContent->parent(); p; p = p->parent())
            if (auto* s = p->getComponent<ScrollView>()) {
                s->scrollToShow(*pickerContent->child(static_cast<std::size_t>(_barChapter)));
                break;
            }
    }
    runtime().requestRedraw();
}

void LPLevelSelect::ClosePicker() {
    if (!pickerOpen()) return;
    picker->setActive(false);
    // Keyboard focus must not stay on a chip that is now hidden.
    runtime().input().keyboard().clearFocus();
    runtime().requestRedraw();
}

// ---- LPChapter

void LPChapter::awake() {
    _sizeFitter = view().getComponent<SizeFitter>();
    // Found by name in the block's template. Without "Levels" ShowRows has nowhere to put buttons
    // and the chapter stays empty.
    _levels = view().findChild("Levels");
    if (View* title = view().findChild("Title")) _title = title->getComponent<Text>();
}

void LPChapter::LoadChapter(const LPChapterData& data, int idx) {
    // First of all, while _buttons still holds the previous chapter's buttons; overwriting the
    // list before this would lose them to the pool.
    ReleaseAll();
    _chapterIdx = idx;
    _levelCount = static_cast<int>(data.levels.size());
    _buttons.assign(data.levels.size(), nullptr);
    if (_title) _title->setText(data.chapterName);
    // The chapter's colour is its tiles' colour; a chapter without a tile template gets white.
    _colour =
        data.chapterTheme.crosswordLetter ? data.chapterTheme.crosswordLetter->color : Color{};
    _ink =
        data.chapterTheme.crosswordLetter ? data.chapterTheme.style.tileLetter : Color{0, 0, 0, 1};
    if (_list) {
        const LevelListLayout& layout = _list->layout();
        if (_title) _title->view().setLocalPosition({0.0f, layout.titleY(idx), 0.0f});
        if (_levels) {
            _levels->setSize({layout.metrics().blockWidth - 2 * layout.metrics().padSide,
                              layout.gridHeight(idx)});
            _levels->setLocalPosition({0.0f, layout.gridY(idx), 0.0f});
        }
    }
    // Invisible until TakeBlock gives it the scale that fits the wave.
    view().setLocalScale(Vec3(0.0f));
}

LPLevelButton* LPChapter::button(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= _buttons.size()) return nullptr;
    return _buttons[static_cast<std::size_t>(i)];
}

// Rows from `first` up to but not including `last`. With 25 levels in 4 columns, rows 5 to 7 are
// levels 20 to 24, the end being cut from 28 to 25.
void LPChapter::ShowRows(int first, int last) {
    if (!_list || !_levels) return;
    const int cols = _list->layout().metrics().columns;
    const int from = first * cols, to = std::min(_levelCount, last * cols);
    for (int i = 0; i < _levelCount; ++i) {
        LPLevelButton*& b = _buttons[static_cast<std::size_t>(i)];
        // Buttons outside the range go back before new ones are taken, so scrolling mostly moves
        // the same few views around.
        if ((i < from || i >= to) && b) {
            _list->ReleaseButton(*b);
            b = nullptr;
        }
    }
    bool added = false;
    for (int i = from; i < to; ++i) {
        if (_buttons[static_cast<std::size_t>(i)]) continue;
        CreateLevelButton(_colour, *_levels, {_chapterIdx, static_cast<std::int32_t>(i)});
        added = true;
    }
    // The buttons in level order, whatever order the pool handed them out in: the block then
    // draws the same way each time it is built, and its cached texture serves again.
    if (added)
        for (int i = from; i < to; ++i)
            _buttons[static_cast<std::size_t>(i)]->view().setAsLastSibling();
}

void LPChapter::ReleaseAll() {
    for (LPLevelButton*& b : _buttons) {
        if (b && _list) _list->ReleaseButton(*b);
        b = nullptr;
    }
}

void LPChapter::CreateLevelButton(Color colour, View& parent, LPSelectedLevel level) {
    LPLevelButton& button = _list->TakeButton(parent);
    View& v = button.view();
    const LevelListLayout& layout = _list->layout();
    const Vec2 centre = layout.cellCentre(_chapterIdx, level.level);
    v.setSize(layout.metrics().cell);
    v.setLocalScale(Vec3(1.0f));
    // Placed before SetButton, which records this x as the resting place that Shake swings around.
    v.setLocalPosition({centre.x, centre.y, v.localPosition().z});
    button.SetInk(_ink);
    button.SetButton(level, colour);
    // With no current level the comparison is false, so a reused button is cleared of the mark as
    // well.
    button.setCurrent(_list->currentLevel() == level);
    _buttons[static_cast<std::size_t>(level.level)] = &button;
}

// `idx` is the block's place in the wave, counted from the chapter at the top, not the chapter's
// index.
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
    _restX = view().localPosition().x;
    SetLevelText(level.level);
    if (_button) _click = _button->onClick.subscribe([this] { OnLevel(); });  // one, if reused
    if (auto* image = view().getComponent<Image>()) image->setColor(colour);
    // Without game settings the level shows as locked and not completed.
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
    // Nothing is touched when the value is unchanged, so the template's lock image, button and
    // text have to agree with the field's initial value. The same holds for the two marks below.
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

// A mark is created the first time it is needed and then only switched on and off. `mark` refers
// to the caller's field, so the created view is remembered there; without a template there is no
// mark.
void LPLevelButton::ShowMark(const std::shared_ptr<const Template>& tmpl, View*& mark, bool value) {
    if (!mark && value && tmpl) mark = &runtime().instantiate(*tmpl, &view());
    if (mark) mark->setActive(value);
}

void LPLevelButton::OnPointerClick(PointerEventData&) {
    if (_unlocked) return;  // the button's own click starts the level
    Shake();
    for (View* p = view().parent(); p; p = p->parent())
        if (auto* list = p->getComponent<LPLevelSelect>()) {
            list->OnLockedLevel(_level);
            break;
        }
}

void LPLevelButton::Shake() {
    View& v = view();
    TweenManager& tweens = runtime().tweens();
    tweens.cancelAll(v);
    // Starts from the recorded place, not the present one, so tapping during a shake does not let
    // the button drift sideways.
    const float x = _restX;
    Vec3 p = v.localPosition();
    p.x = x;
    v.setLocalPosition(p);
    // Three dying swings, a no the finger can feel.
    View* self = &v;
    // Three full sine turns whose reach falls from 16 to 0. The first peak, at t = 1/12, is about
    // 14.7, and at t = 1 the button is back at x.
    tweens.value(v, 0.0f, 1.0f, 0.4f, [self, x](float t) {
        Vec3 at = self->localPosition();
        at.x = x + 16.0f * (1.0f - t) * std::sin(t * 6.2831853f * 3.0f);
        self->setLocalPosition(at);
    });
}

void LPLevelButton::OnLevel() {
    Runtime& rt = runtime();
    LPMenuAction* action = _list ? _list->menuAction : nullptr;
    // The buttons stay live while the menu leaves; a later press must not change the level.
    if (action && action->leaving()) return;
    // Set before the scene change, so the level is already chosen when the gameplay scene loads.
    if (LPGameManager::instance) LPGameManager::instance->selectedLevel = _level;
    // Captures the runtime and not the button, because the menu may call it much later, when its
    // animation has ended.
    auto loadGamePlay = [&rt] { rt.loadScene("GamePlay"); };
    if (!action) {
        // No menu to animate away: start the level straight away rather than not at all.
        loadGamePlay();
        return;
    }
    action->Disappear(loadGamePlay);
}

}  // namespace lp
