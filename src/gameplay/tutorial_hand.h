#pragma once
// First-time help: on the game's very first level, until the player finds a word, a hand
// shows the gesture, pressing the first letter of a word on the wheel, sliding over the
// others and lifting. It waits for the entrance, steps aside while the player is dragging,
// and leaves for good once a word is found (or at once on any other level).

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
    // Scene data.
    LPGamePlay* gamePlay = nullptr;
    LPSelectedLevel level{0, 0};  // the level that teaches
    float appearSeconds = 0.3f;
    float pressSeconds = 0.2f;
    float legSeconds = 0.5f;  // from one letter to the next
    float liftSeconds = 0.35f;
    float restSeconds = 0.8f;
    float pressedScale = 0.85f;

    LPTutorialHand() { setWantsUpdate(true); }

    // Whether the hand can be seen now.
    bool showing() const;
    // The wheel buttons the hand passes over, in order (empty until it first shows).
    const std::vector<LPLetterCircle*>& path() const { return _path; }
    // Seconds of one whole demonstration, rest included.
    float period() const;

  protected:
    void awake() override;
    void start() override;
    void update(float seconds) override;

  private:
    void Hide();
    void Leave();
    bool BuildPath();
    Vec3 PlaceOf(const LPLetterCircle& letter) const;
    void Pose(float t);

    Image* _image = nullptr;
    std::vector<LPLetterCircle*> _path;
    float _time = 0.0f;
};

}  // namespace lp
