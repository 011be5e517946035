#pragma once
// The letter wheel's scene data: the wheel-letter button and selection-line segment templates
// of a chapter, and the wheel itself as the gameplay scene places it.

#include <memory>

#include "core/level_data.h"
#include "platform/runtime.h"
#include "platform/types.h"
#include "scenes/templates.h"

namespace lp {

class GroupFader;
class Image;
class LPLetterBoard;
class LPLineDrawer;

// The size the letter button is authored at; the board scales its rectangle per level.
inline constexpr float kWheelLetterSize = 160.0f;
// The selection line's width: 24 canvas units.
inline constexpr float kSelectionLineWidth = 24.0f / kCanvasUnitsPerWorldUnit;

// The disc of a selected wheel letter: the letter's colour pushed away from its text colour
// (darker under light text, lighter under dark text), so choosing only adds contrast.
Color SelectedWheelLetterColor(const LPChapterStyle& style);

// One segment of the selection line: a thick, round-jointed polyline in world space.
std::shared_ptr<const Template> MakeLineSegmentTemplate(const LPChapterStyle& style);

// The views of one built wheel, for its builder: valid while the wheel lives.
struct LetterWheel {
    View* root = nullptr;      // "LetterWheel", placed by the caller
    View* backdrop = nullptr;  // "BoardImage": the translucent disc, with its own group fader
    Image* backdropImage = nullptr;
    GroupFader* backdropFader = nullptr;
    View* board = nullptr;  // "LetterBoard": the board, its line drawer and the input fader
    LPLetterBoard* letterBoard = nullptr;
    LPLineDrawer* lineDrawer = nullptr;
    GroupFader* fader = nullptr;
    View* lines = nullptr;  // "Lines": parent of the segments, under the buttons
};

// Builds the wheel under `parent` at `position` (parent's local units): the disc, then the
// board on top of it. Radius and shrink per letter come from the game config; the line
// segments from `style`. The board's fader starts switched off (not interactable, not
// blocking input), matching a gameplay screen that is not enabled yet.
LetterWheel BuildLetterWheel(View& parent, Vec3 position, float radius, float scaleDelta,
                             const LPChapterStyle& style);

}  // namespace lp
