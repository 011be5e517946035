#pragma once
// The level select: every chapter of the game as a block with its title and one button per
// level, built once per load of the menu and slid in and out by the main menu.

#include <memory>
#include <optional>
#include <vector>

#include "core/cell.h"
#include "core/level_data.h"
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

class LPLevelSelect : public Component {
  public:
    View* content = nullptr;                          // scene data: holds the chapter blocks
    std::shared_ptr<const Template> chapterTemplate;  // scene data: carries LPChapter
    View* backButton = nullptr;                       // scene data: carries a button
    ScrollView* scroll = nullptr;                     // scene data: scrolls `content`

    bool backButtonEnable() const { return _backButtonEnable; }
    void setBackButtonEnable(bool value);

    void Appear();
    void Disappear(float t);

    const std::vector<LPChapter*>& chapters() const { return _chapters; }

    // The level the player is at: the first unlocked level not yet completed, in play
    // order; none when every unlocked level is done. Levels the chapters do not have are
    // never it, whatever the save holds.
    static std::optional<LPSelectedLevel> CurrentLevel();
    std::optional<LPSelectedLevel> currentLevel() const { return _current; }

  protected:
    void awake() override;
    void start() override;

  private:
    void CreateChapters();
    void ChapterAction(float scale);
    // Marks the current level's button and scrolls its chapter to the top of the list.
    void ShowCurrentLevel();
    // Index of the block at the top of the viewport.
    int TopChapter() const;

    SizeFitter* _sizeFitter = nullptr;
    Vec3 _hidePosition{0.0f};
    std::vector<LPChapter*> _chapters;
    bool _backButtonEnable = false;
    std::optional<LPSelectedLevel> _current;
};

class LPChapter : public Component {
  public:
    std::shared_ptr<const Template> levelButton;  // scene data: carries LPLevelButton

    void LoadChapter(const LPChapterData& data, int idx);
    void ScaleAction(float scale, int idx);

    int chapterIdx() const { return _chapterIdx; }
    View* levels() const { return _levels; }

  protected:
    void awake() override;

  private:
    void CreateLevels(const std::vector<LPLevelData>& levels, const Template& tmpl, Color colour);
    void CreateLevelButton(const Template& tmpl, Color colour, View& parent, LPSelectedLevel level);

    Color _ink;  // numbers and locks: the chapter's tile-letter colour, legible on its tiles
    View* _levels = nullptr;
    Text* _title = nullptr;
    SizeFitter* _sizeFitter = nullptr;
    int _chapterIdx = 0;
};

// The template must be laid out locked (lock drawn, button off, number hidden), not
// completed and not current: each flag starts false and writing false changes nothing.
class LPLevelButton : public Component {
  public:
    Image* lockedImage = nullptr;  // scene data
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

    LPSelectedLevel level() const { return _level; }

  protected:
    void awake() override;

  private:
    void SetLevelText(int level);
    void ShowMark(const std::shared_ptr<const Template>& tmpl, View*& mark, bool value);

    Button* _button = nullptr;
    Connection _click;
    Text* _text = nullptr;
    LPSelectedLevel _level;
    bool _unlocked = false;
    bool _completed = false;
    bool _current = false;
    View* _completedMark = nullptr;  // children of the button, built on demand
    View* _currentMark = nullptr;
};

}  // namespace lp
