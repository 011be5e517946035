#pragma once
// The main menu's "Daily" button: today's puzzle, with the streak of days in a row under its
// name. Its menu is where a daily run ends: every way to a chapter's level passes here, so it
// drops the daily selection when it starts.

#include <cstdint>
#include <string>

#include "platform/view.h"

namespace lp {

class LPMenuAction;
class Text;

class LPDailyButton : public Component {
  public:
    Text* streak = nullptr;  // scene data: the line under the name, a child of the button
    // Scene data: the menu's exit, played before the puzzle opens (may be missing: it then
    // opens at once); on the same menu, which goes whole.
    LPMenuAction* menuAction = nullptr;

    // "Streak 3", "Streak 3 · done today"; "Play today's puzzle" before a first day.
    static std::string StreakText(int streak, bool doneToday);

    // Opens today's puzzle once the menu has shrunk away.
    void OnDaily();

  protected:
    void start() override;
};

}  // namespace lp
