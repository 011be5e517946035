#pragma once
// Scene data of the bonus jar: its round button on the gameplay screen and its popup.

#include "platform/types.h"

namespace lp {

class LPBonusJar;
class View;
struct GameConfig;

// The jar's button at `position` on `screen` ("BonusJar": the button colour's disc with the
// jar icon, the count under it, a ring around it that fills toward the reward, and the
// "Already found" cue above it), and its popup ("BonusWords") on `popups`.
LPBonusJar& BuildBonusJar(View& screen, View& popups, Vec3 position, const GameConfig& config);

}  // namespace lp
