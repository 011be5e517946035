#pragma once
// Where the player is: the chapter's name and the level's number in it, shown small at the
// top of the gameplay screen.

#include <string>

#include "core/cell.h"
#include "platform/view.h"

namespace lp {

class Text;

class LPLevelTitle : public Component {
  public:
    // Scene data: children of this view.
    Text* chapter = nullptr;
    Text* level = nullptr;

    // "Level 3" for the third level of a chapter.
    static std::string LevelText(LPSelectedLevel level);

  protected:
    // At start, once the run's level has been chosen.
    void start() override;
};

}  // namespace lp
