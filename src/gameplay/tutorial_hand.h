#pragma once
// First-time help: on the game's very first level, until the player finds a word, a hand
// shows the gesture, pressing the first letter of a word on the wheel, sliding over the
// others and lifting. It waits for the entrance, hides as soon as the player starts a word
// (or holds a finger anywhere), comes back a moment after they let go, and leaves for good
// once a word is found (or at once on any other level). It moves on timed steps of its own
// at `framesPerSecond` and sleeps through its rest, so while it shows the game draws only as
// often as the hand needs, not at the display's rate.

#include <vector>

#include "core/cell.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Image;
class LPGamePlay;
class LPLetterCircle;

class LPTutorialHand : public Component {
  public:
    // Scene data. The controller sits on the screen this hand is a child of.
    LPGamePlay* gamePlay = nullptr;
    LPSelectedLevel level{0, 0};  // the level that teaches
    float appearSeconds = 0.3f;
    float pressSeconds = 0.2f;
    float legSeconds = 0.5f;  // from one letter to the next
    float liftSeconds = 0.35f;
    float restSeconds = 0.8f;
    float pressedScale = 0.85f;
    float framesPerSecond = 30.0f;   // a slow finger looks smooth at this rate
    float busyCheckSeconds = 0.25f;  // how often it looks whether the player is done

    // Whether the hand can be seen now.
    bool showing() const;
    // The wheel buttons the hand passes over, in order (empty until it first shows, and when
    // one of them has gone since).
    std::vector<LPLetterCircle*> path() const;
    // Seconds of one whole demonstration, rest included.
    float period() const;

  protected:
    void awake() override;
    void start() override;

  private:
    void Tick();
    bool Covered() const;
    void Hide();
    void Leave();
    bool BuildPath();
    Vec3 PlaceOf(const LPLetterCircle& letter) const;
    void Pose(float t, const std::vector<LPLetterCircle*>& path);

    Image* _image = nullptr;  // on this view (awake)
    // The buttons' views: a wheel given a level again replaces its buttons while the hand
    // waits on a timed call, so every step finds them anew and a path with one gone is
    // built again on the new buttons.
    std::vector<ViewHandle> _path;
    float _time = 0.0f;
    double _lastTick = -1.0;  // the runtime's time at the last step
};

}  // namespace lp
