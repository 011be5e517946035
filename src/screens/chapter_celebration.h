#pragma once
// The end of a chapter, marked: after the level-complete screen of a chapter's last level,
// the chapter's name and "Chapter complete" pop up over a burst of confetti for a moment
// before the game moves on. It only shows; the completion was recorded before.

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
    // Scene data.
    Text* chapterName = nullptr;
    Text* caption = nullptr;  // "Chapter complete"
    View* panel = nullptr;    // pops in
    View* burstAt = nullptr;  // where the confetti leaves from
    Color colors[3] = {
        {1.0f, 0.76f, 0.24f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.45f, 0.8f, 1.0f, 1.0f}};
    float seconds = 2.4f;  // on screen, before `then` runs

    // Shows the celebration for `name`; `then` runs once it is over.
    void Show(const std::string& name, std::function<void()> then);
    bool showing() const { return _showing; }

    // Whether `level` is the last level of its chapter.
    static bool IsChapterEnd(LPSelectedLevel level);

  protected:
    void awake() override;

  private:
    void Burst();
    GroupFader* _fader = nullptr;
    bool _showing = false;
};

}  // namespace lp
