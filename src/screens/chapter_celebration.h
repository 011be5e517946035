#pragma once
// The end of a chapter, marked: after the level-complete screen of a chapter's last level,
// the chapter's name, "Chapter complete" and the chapter's reward pop up over a burst of
// confetti for a moment, the reward's coin flies to the coin counter, and the whole fades
// before the game moves on. It only shows; the completion and the reward were saved before.

#include <functional>
#include <string>

#include "core/cell.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class GroupFader;
class Text;

class LPChapterCelebration : public Component {
  public:
    // Scene data: parts of this card, which go with it. The coin counter is found by its
    // handle when a coin lands.
    Text* chapterName = nullptr;
    Text* caption = nullptr;  // "Chapter complete"
    View* panel = nullptr;    // pops in
    View* burstAt = nullptr;  // where the confetti leaves from
    Text* reward = nullptr;   // "+50" beside its coin (may be missing)
    View* coin = nullptr;     // flies from the card to the view named "Coins Label"
    Color colors[3] = {
        {1.0f, 0.76f, 0.24f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.45f, 0.8f, 1.0f, 1.0f}};
    float seconds = 2.4f;      // on screen before it fades
    float fadeSeconds = 0.3f;  // the fade, after which `then` runs
    float coinDelay = 0.8f;    // the coin leaves the card this long after it pops in

    // Shows the celebration for `name` with the `coins` the chapter paid (0: no reward on
    // the card); `then` runs once it has faded.
    void Show(const std::string& name, int coins, std::function<void()> then);
    bool showing() const { return _showing; }

    // Whether `level` is the last level of its chapter.
    static bool IsChapterEnd(LPSelectedLevel level);

  protected:
    void awake() override;

  private:
    void Burst();
    void FlyCoin(int coins);
    GroupFader* _fader = nullptr;  // on this view (awake)
    bool _showing = false;
};

}  // namespace lp
