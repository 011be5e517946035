#pragma once
// Scene data of the level-complete overlay for the gameplay scene builder.

namespace lp {

class View;
class LPLevelCompleted;

// Builds the overlay as the last child of `parent` (a full canvas, so it draws over the rest of
// the gameplay screen): a dimmed backdrop, the title, the completion ring with its percentage,
// the level text and the round next button bound to OnNext. It starts invisible and lets every
// press through until the gameplay controller calls Appear().
LPLevelCompleted& BuildLevelCompleteOverlay(View& parent);

}  // namespace lp
