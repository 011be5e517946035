#pragma once
// The level select: every chapter of the game as a block with its title and one button per
// level, slid in and out by the main menu. The list is placed by arithmetic from the level
// counts, and only the blocks and rows near the viewport exist as views: they are reused as
// the list scrolls, so a game of five thousand levels costs what one of a hundred does.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/level_data.h"
#include "platform/event.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Button;
class Image;
class ScrollView;
class SizeFitter;
class Text;
class LPChapter;
class LPLevelButton;
class LPMenuAction;

// The measures of the list (scene data): a block is its padding, its title and a grid of
// level buttons; blocks stack from the content's top.
struct LevelListMetrics {
    float listTop = 20;       // above the first block
    float listBottom = 60;    // below the last block
    float blockSpacing = 36;  // between blocks
    float blockWidth = 1000;
    float padTop = 24, padBottom = 36, padSide = 20;
    float titleHeight = 96;
    float titleSpacing = 18;  // between the title and the grid
    Vec2 cell{170, 170};
    float cellSpacing = 22;
    int columns = 5;
};

// Where every block, row and button of the list lies, from the level counts alone. Offsets
// are content units down from the content's top edge.
class LevelListLayout {
  public:
    LevelListLayout() = default;
    LevelListLayout(const LevelListMetrics& metrics, std::vector<int> levelCounts);

    const LevelListMetrics& metrics() const { return _m; }
    int chapterCount() const { return static_cast<int>(_counts.size()); }
    int levelCount(int chapter) const { return _counts[static_cast<std::size_t>(chapter)]; }
    int rows(int chapter) const;
    float gridHeight(int chapter) const;
    float blockHeight(int chapter) const;
    float blockTop(int chapter) const { return _tops[static_cast<std::size_t>(chapter)]; }
    float contentHeight() const { return _height; }
    // Offset of a row's top edge.
    float rowTop(int chapter, int row) const;
    float rowPitch() const { return _m.cell.y + _m.cellSpacing; }
    // The block whose span (with the gap below it) holds `offset`; 0 above the first.
    int chapterAt(float offset) const;
    // A button's centre in its block's grid view (y up, origin at the grid's centre).
    Vec2 cellCentre(int chapter, int level) const;
    // The title's and the grid's centres in the block (y up, origin at the block's centre).
    float titleY(int chapter) const;
    float gridY(int chapter) const;

  private:
    LevelListMetrics _m;
    std::vector<int> _counts;
    std::vector<float> _tops;
    float _height = 0;
};

// Every view and component pointer here is into the menu's own screen, which goes whole. The
// blocks and buttons are never destroyed alone: the list pools them (hidden) instead.
class LPLevelSelect : public Component {
  public:
    View* content = nullptr;                          // scene data: holds the chapter blocks
    std::shared_ptr<const Template> chapterTemplate;  // scene data: carries LPChapter
    View* backButton = nullptr;                       // scene data: carries a button
    ScrollView* scroll = nullptr;                     // scene data: scrolls `content`
    LevelListMetrics metrics;                         // scene data
    // Scene data, all optional: the chapter index (a bar naming the chapter at the top of the
    // list, which opens a picker of every chapter) and the line a locked level shows.
    Button* chapterBar = nullptr;
    Text* chapterBarName = nullptr;
    Text* chapterBarProgress = nullptr;
    Image* chapterBarSwatch = nullptr;
    View* picker = nullptr;         // starts inactive; its chips are built when first opened
    View* pickerContent = nullptr;  // the chips' container, in a scroll view
    std::shared_ptr<const Template> chapterChip;  // root: a button; children "Name", "Progress"
    Text* lockedHint = nullptr;                   // under a group fader laid out at alpha 0
    // The menu's exit, played before a level opens (may be missing: the level then opens at
    // once).
    LPMenuAction* menuAction = nullptr;

    bool backButtonEnable() const { return _backButtonEnable; }
    void setBackButtonEnable(bool value);

    void Appear();
    void Disappear(float t);

    const LevelListLayout& layout() const { return _layout; }
    int chapterCount() const { return _layout.chapterCount(); }
    // The block of a chapter and the button of a level while they exist (near the viewport).
    LPChapter* block(int chapter) const;
    LPLevelButton* button(LPSelectedLevel level) const;
    // Every block and button view the list holds, shown or pooled.
    std::size_t blockViews() const { return _allBlocks.size(); }
    std::size_t buttonViews() const { return _allButtons.size(); }

    // Brings a chapter's top to the viewport's top; brings a level's row into sight.
    void ScrollToChapter(int chapter);
    void ScrollToLevel(LPSelectedLevel level);
    // Index of the block at the top of the viewport.
    int TopChapter() const;
    // The chapter the bar names: the top one, or at the list's end the last one in sight.
    int ShownChapter() const;

    // The level the player is at: the first unlocked level not yet completed, in play
    // order; none when every unlocked level is done. Levels the chapters do not have are
    // never it, whatever the save holds.
    static std::optional<LPSelectedLevel> CurrentLevel();
    std::optional<LPSelectedLevel> currentLevel() const { return _current; }
    // Levels completed in a chapter, as of the list's start.
    int CompletedIn(int chapter) const;

    // Home, End, Page Up and Page Down while the list shows; true when the key was used.
    bool OnKey(const KeyEvent& key);
    // A locked level was tapped: its hint line ("Finish level 1-6 to open it").
    void OnLockedLevel(LPSelectedLevel level);
    static std::string LockedText(LPSelectedLevel level);

    void OpenPicker();
    void ClosePicker();
    bool pickerOpen() const;

  protected:
    void awake() override;
    void start() override;

  private:
    void CreateChapters();
    void ChapterAction(float scale);
    // Marks the current level's button and scrolls its chapter to the top of the list.
    void ShowCurrentLevel();
    // Builds what the viewport (and a row around it) shows, returns the rest to the pools.
    void Refresh();
    LPChapter& TakeBlock(int chapter);
    void ReleaseBlock(int chapter);
    void UpdateChapterBar();
    void BuildPicker();
    void FitWidth(View* label);
    float ScaleOfBlock(int chapter) const;

    friend class LPChapter;
    LPLevelButton& TakeButton(View& parent);
    void ReleaseButton(LPLevelButton& button);

    SizeFitter* _sizeFitter = nullptr;  // on this view
    Vec3 _hidePosition{0.0f};
    LevelListLayout _layout;
    std::vector<LPChapter*> _blocks;  // per chapter: its block while built, else null
    std::vector<LPChapter*> _freeBlocks;
    std::vector<LPChapter*> _allBlocks;
    std::vector<LPLevelButton*> _freeButtons;
    std::vector<LPLevelButton*> _allButtons;
    std::vector<int> _completedIn;
    bool _backButtonEnable = false;
    bool _pickerBuilt = false;
    int _barChapter = -1;
    std::optional<LPSelectedLevel> _current;
    // The last grow or shrink wave: blocks built while it runs join it at their place in it.
    double _waveStart = -1e9;
    int _waveTop = 0;
    float _waveScale = 0.0f;
    Connection _scrolled;
};

class LPChapter : public Component {
  public:
    std::shared_ptr<const Template> levelButton;  // scene data: carries LPLevelButton

    void LoadChapter(const LPChapterData& data, int idx);
    void ScaleAction(float scale, int idx);

    int chapterIdx() const { return _chapterIdx; }
    View* levels() const { return _levels; }
    // The button of the chapter's level `i` while it is built, else null.
    LPLevelButton* button(int i) const;

  protected:
    void awake() override;

  private:
    friend class LPLevelSelect;
    // Builds the buttons of rows [first, last) and returns the others to the list's pool.
    void ShowRows(int first, int last);
    void ReleaseAll();
    void CreateLevelButton(Color colour, View& parent, LPSelectedLevel level);

    LPLevelSelect* _list = nullptr;  // the list that pools this block, on the same screen
    Color _colour;
    Color _ink;  // numbers and locks: the chapter's tile-letter colour, legible on its tiles
    // The block's own parts; the buttons are children of `_levels`, pooled by the list.
    View* _levels = nullptr;
    Text* _title = nullptr;
    SizeFitter* _sizeFitter = nullptr;
    int _chapterIdx = 0;
    int _levelCount = 0;
    std::vector<LPLevelButton*> _buttons;  // per level of the chapter: built or null
};

// The template must be laid out locked (lock drawn, button off, number hidden), not
// completed and not current: each flag starts false and writing false changes nothing.
// A button is reused for other levels as the list scrolls: SetButton sets every look again.
class LPLevelButton : public Component, public PointerClickHandler {
  public:
    Image* lockedImage = nullptr;  // scene data: a child of the button
    // Scene data: marks built on the button the first time they show, so a list of a
    // thousand buttons only holds the marks it draws.
    std::shared_ptr<const Template> completedMark;  // once the level is completed
    std::shared_ptr<const Template> currentMark;    // on the level the player is at

    void SetButton(LPSelectedLevel level, Color colour);
    // The colour of the number and the lock.
    void SetInk(Color ink);
    bool unlocked() const { return _unlocked; }
    void setUnlocked(bool value);
    bool completed() const { return _completed; }
    void setCompleted(bool value);
    bool current() const { return _current; }
    void setCurrent(bool value);
    // The built marks; null until first shown.
    View* completedMarkView() const { return _completedMark; }
    View* currentMarkView() const { return _currentMark; }
    void OnLevel();
    // A tap on a locked level shakes it and says what opens it.
    void OnPointerClick(PointerEventData& data) override;
    void Shake();

    LPSelectedLevel level() const { return _level; }

  protected:
    void awake() override;

  private:
    friend class LPLevelSelect;
    void SetLevelText(int level);
    void ShowMark(const std::shared_ptr<const Template>& tmpl, View*& mark, bool value);

    LPLevelSelect* _list = nullptr;  // the list that pools this button, on the same screen
    Button* _button = nullptr;       // on this view, and the text below it
    Connection _click;
    Text* _text = nullptr;
    LPSelectedLevel _level;
    bool _unlocked = false;
    bool _completed = false;
    bool _current = false;
    float _restX = 0;
    View* _completedMark = nullptr;  // children of the button, built on demand
    View* _currentMark = nullptr;
};

}  // namespace lp
