#pragma once
// The level select: every chapter of the game as a block with its title and one button per
// level, built once per load of the menu and slid in and out by the main menu.

#include <memory>
#include <vector>

#include "core/cell.h"
#include "core/level_data.h"
#include "platform/runtime.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Button;
class Image;
class SizeFitter;
class Text;
class LPChapter;

class LPLevelSelect : public Component {
  public:
    View* content = nullptr;                          // scene data: holds the chapter blocks
    std::shared_ptr<const Template> chapterTemplate;  // scene data: carries LPChapter
    View* backButton = nullptr;                       // scene data: carries a button

    bool backButtonEnable() const { return _backButtonEnable; }
    void setBackButtonEnable(bool value);

    void Appear();
    void Disappear(float t);

    const std::vector<LPChapter*>& chapters() const { return _chapters; }

  protected:
    void awake() override;
    void start() override;

  private:
    void CreateChapters();
    void ChapterAction(float scale);

    SizeFitter* _sizeFitter = nullptr;
    Vec3 _hidePosition{0.0f};
    std::vector<LPChapter*> _chapters;
    bool _backButtonEnable = false;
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

    View* _levels = nullptr;
    Text* _title = nullptr;
    SizeFitter* _sizeFitter = nullptr;
    int _chapterIdx = 0;
};

// The template must be laid out locked (lock drawn, button off, number hidden): `unlocked`
// starts false and writing false changes nothing.
class LPLevelButton : public Component {
  public:
    Image* lockedImage = nullptr;  // scene data

    void SetButton(LPSelectedLevel level, Color colour);
    bool unlocked() const { return _unlocked; }
    void setUnlocked(bool value);
    void OnLevel();

    LPSelectedLevel level() const { return _level; }

  protected:
    void awake() override;

  private:
    void SetLevelText(int level);

    Button* _button = nullptr;
    Text* _text = nullptr;
    LPSelectedLevel _level;
    bool _unlocked = false;
};

}  // namespace lp
