#pragma once
// Short visual answers to a refused action, so nothing the player tries just vanishes: the
// word label's wrong-word cue and the coin counter's "not enough coins" cue. Sounds are the
// callers' business; these only move and tint.

#include <string>

#include "platform/tween.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Image;
class Text;

// The word label's wrong-word cue. The rejected letters stay a moment on an echo label over
// the word label, tinted, shaking and fading, while the word label itself is already empty
// for the next word.
class LPWordCue : public Component {
  public:
    // Scene data.
    // A label laid over the word label, empty at rest; both are parts of one board and go
    // together, and the shake's tween is bound to the echo's view.
    Text* echo = nullptr;
    Color tint{0.86f, 0.24f, 0.26f, 1.0f};
    float seconds = 0.45f;
    float amplitude = 36.0f;  // local units of the sideways shake

    // Shows `word` as rejected. A cue already running starts over with the new word. With
    // `beside` (a label whose text is still being spelled) the echo stands after that text
    // instead of over it.
    void Wrong(const std::string& word, const Text* beside = nullptr);
    // Ends the cue at once (a new word is being spelled).
    void Clear();
    bool showing() const { return _tween.alive(); }

  protected:
    void awake() override;

  private:
    void reset();
    Tween _tween;
    Vec3 _rest{0.0f};
    Vec3 _at{0.0f};  // where the running cue shakes about
};

// The coin counter's refusal: a short shake and a flash of its plate in the tint.
class LPCoinCue : public Component {
  public:
    // Scene data.
    Color tint{0.86f, 0.24f, 0.26f, 1.0f};
    float seconds = 0.4f;
    float amplitude = 24.0f;

    void NotEnough();
    bool showing() const { return _tween.alive(); }

  protected:
    void awake() override;

  private:
    void settle();
    Tween _tween;
    Image* _plate = nullptr;  // on this view (awake): lives as long as this one
    Color _plateColor;
    Vec3 _rest{0.0f};
};

}  // namespace lp
