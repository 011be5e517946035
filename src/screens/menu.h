#pragma once
// The main menu: LPMenuAction owns every movement of the menu (intro, to and from the level
// select, the exit before a level), LPGameMenu receives the menu's button presses. Both sit on
// the view named "Menu", whose children "Play", "FreeCoins" and "Title" they drive.

#include <functional>

#include "platform/tween.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class LPLevelSelect;
class LPPopup;

class LPMenuAction : public Component {
  public:
    using Callback = std::function<void()>;

    // Scene data: views of the menu scene, which go only with it.
    View* wave = nullptr;                  // scene data: a root on the plane z = 90, one child
    View* TitlePosition = nullptr;         // scene data: where the title rests over the levels
    LPLevelSelect* levelSelect = nullptr;  // scene data

    bool showButtons() const { return _showButtons; }
    void setShowButtons(bool value);

    // The point of the plane z = `z` that the main camera shows where it shows `position`.
    Vec3 GetWorldPositionOnPlane(Vec3 position, float z) const;

    void LevelSelect();
    void OnBackToMenu();
    // Shrinks the menu away; `callback` (may be empty) runs 0.8 s later. Only the first
    // call counts: the menu leaves once.
    void Disappear(Callback callback);
    bool leaving() const { return _leaving; }

  protected:
    void awake() override;
    void start() override;

  private:
    void Loaded();
    void Appear();
    void ButtonAction(View& obj, Vec3 moveFrom, Vec3 moveTo, float scaleFrom, float scaleTo);
    void TitleAction(View& obj, Vec3 moveFrom, Vec3 moveTo, float scaleFrom, float scaleTo);
    Tween Move(View& obj, Vec3 f, Vec3 t, float d);
    Tween Scale(View& obj, float f, float t, float d);

    // Children of this view (awake).
    View* _leaderboad = nullptr;  // "FreeCoins"
    View* _play = nullptr;
    View* _title = nullptr;
    Vec3 _startLeaderboard{0.0f}, _startPlay{0.0f}, _startTitle{0.0f};
    Vec3 _startWorldTitle{0.0f};
    Vec3 _endLeaderboard{0.0f}, _endPlay{0.0f}, _endTitle{0.0f};
    View* _daily = nullptr;  // "Daily", when the menu has one
    Vec3 _startDaily{0.0f}, _endDaily{0.0f};
    bool _showButtons = false;
    bool _leaving = false;
    // The title's running move and scale, so that a new one takes over from the intro's.
    Tween _titleMove;
    Tween _titleScale;
};

class Text;

class LPGameMenu : public Component {
  public:
    // Scene data: views of the menu scene, which go only with it.
    LPPopup* store = nullptr;
    Text* playLevel = nullptr;  // under Play, the level it leads to

    void OnPlay();
    void OnStore();

  protected:
    void awake() override;
    void start() override;

  private:
    LPMenuAction* _menuAction = nullptr;  // on this view (awake)
};

}  // namespace lp
