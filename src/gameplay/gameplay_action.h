#pragma once
// The gameplay screen's entrance and exit: the crossword tiles grow and fade in (or out) in a
// diagonal wave from the grid corner at column 0, row 0; the letter wheel and its backdrop
// turn once while they grow and fade; the screen's buttons pop in (or shrink away). Nothing
// here has a completion step of its own: the caller hears back from one delayed call, 1 s in.

#include <functional>
#include <vector>

#include "core/level_data.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class LPCrossword;
class LPGamePlay;

class LPGamePlayAction : public Component {
  public:
    // Scene data: the screen's buttons (each with an image) and the disc behind the wheel
    // (with a group fader), parts of this screen, which goes whole; their tweens are bound
    // to them.
    std::vector<View*> _buttons;
    View* boardImage = nullptr;

    // Entrance; `callback`, if any, runs 1.0 s later.
    void Load(const LPChapterTheme& chapterTheme, std::function<void()> callback);
    // Exit; `callback`, if any, runs 1.0 s later.
    void Completed(std::function<void()> callback);

    static constexpr float kCallbackSeconds = 1.0f;

  protected:
    void awake() override;

  private:
    void CrosswordAppear();
    void CrosswordDisappear();
    void LetterBoardAppear();
    void LetterBoardDisappear();
    void Crossword(LPCrossword* crossword, float duration, float delay, bool appear);
    void CubeAction(View& obj, float duration, bool appear, float delay, int idx);
    void LetterBoardAction(View* obj, float duration, bool appear);
    void ButtonAction(const std::vector<View*>& buttons, float duration, bool appear);
    View* letterBoardView() const;

    Color _buttonColor;               // the level's theme's, for the buttons
    LPGamePlay* _gamePlay = nullptr;  // on this view (awake)
};

}  // namespace lp
