#pragma once
// The wheel of letters: one button per letter of the level, evenly on a circle. It turns the
// press-and-drag over the buttons into an ordered selection, keeps the selection line in step
// and reports every change through three events. It also runs the shuffle.
//
// Start-up: the board takes its line drawer at awake (and again on first use if it was
// created inside an open creation batch), so LoadLevel may be called any time after the
// board was added, including from another component's start in the same frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/level_data.h"
#include "platform/event.h"
#include "platform/tween.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Image;
class LPLetterCircle;
class LPLineDrawer;

class LPLetterBoard : public Component {
  public:
    // Scene data.
    float radius = 250.0f;    // button centres from the wheel's centre, local units
    float scaleDelta = 0.1f;  // button size lost per letter beyond the fifth
    // The disc behind the wheel, tinted with the board colour: built with the board in one
    // wheel, which goes whole.
    Image* boardImage = nullptr;

    Event<LPLetterCircle*> EventAddLetter;     // a letter joined the selection
    Event<LPLetterCircle*> EventRemoveLetter;  // the last letter left by backtracking
    Event<LPLetterCircle*> EventClearLetter;   // a gesture with a selection ended

    // Builds the buttons for a level; once per board.
    void LoadLevel(const LPLevelData& levelData, const LPChapterTheme& chapterTheme);
    // Drops a gesture in progress without reporting it: the selection, the lit letters and
    // the line go, and the finger picks nothing more until it is lifted.
    void CancelGesture();
    // Typing: the next free button showing this character (case-folded) joins the selection,
    // with the same line, events and note as a drag over it. False when none is free (or a
    // finger is on the wheel), and nothing changes.
    bool TypeLetter(std::string_view character);
    // Typing: the last selected letter leaves the selection; false when there is none.
    bool RemoveTyped();
    // Ends the selection as lifting the finger does (EventClearLetter when there was one).
    void Release();
    // Moves the buttons to new places on the wheel; ignored while a shuffle runs.
    void Shuffle(float duration);

    // What the board shows, for its callers.
    const std::u16string& levelLetters() const { return _levelLetters; }
    const std::vector<LPLetterCircle*>& letters() const { return _letters; }
    const std::vector<LPLetterCircle*>& selectedLetters() const { return _selectedLetters; }
    float scale() const { return _scale; }
    bool shuffling() const { return _shuffle; }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void Prepare();
    LPLineDrawer* drawer();
    void Unwire();
    void CreateLetters();
    LPLetterCircle* CreateLetter(char16_t c, int idx);
    float ScaleForLetters(int count) const;
    Vec3 PositonForIdx(float idx) const;

    void SelectedLetter(LPLetterCircle* letter);
    void Draging(Vec3 v);
    bool IsLetterContain(const LPLetterCircle* letter) const;
    void RemoveLast(LPLetterCircle* letter);
    void AddLetter(LPLetterCircle* letter);
    void RemoveLetter(LPLetterCircle* letter);
    void Deactivate(LPLetterCircle* letter);
    Tween MoveTo(View& obj, Vec3 to, float height, float time);

    std::shared_ptr<const Template> _letterTemplate;  // the level's theme's button
    std::u16string _levelLetters;
    // Children of this view; a new level destroys them and empties both lists at once.
    std::vector<LPLetterCircle*> _letters;
    std::vector<LPLetterCircle*> _selectedLetters;
    LPLineDrawer* _drawer = nullptr;  // on this view
    float _scale = 1.0f;
    bool _shuffle = false;

    // The board's two handlers on each button; they end with the board or at Unwire.
    Connections _wiring;
    bool _prepared = false;
};

}  // namespace lp
