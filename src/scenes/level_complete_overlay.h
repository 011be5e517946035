#pragma once
// Scene data of the level-complete overlay for the gameplay scene builder.

namespace lp {

class View;
class LPLevelCompleted;

// Builds the overlay as a child of `parent` (a full canvas; what is built after it draws over
// it): a dimmed backdrop, the title, the chapter's ring with the game's percentage, the level
// text and the round next button bound to OnNext, Escape bound to OnMenu, and the chapter's
// celebration with its reward of `chapterReward` coins. It starts invisible and lets every
// press through until the gameplay controller calls Appear().
LPLevelCompleted& BuildLevelCompleteOverlay(View& parent, int chapterReward = 50);

}  // namespace lp
