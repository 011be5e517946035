#pragma once
// What is on screen, as JSON: how the headless runtime reports what the player would see.
//
// {"time": 3.0, "views": [{"path", "x", "y", "width", "height", "text", "color", "opacity",
//                          "on", "interactable"}, ...]}
//
// One entry per active view in drawing order. The rectangle is the axis-aligned bounds of the
// view's world rectangle in canvas units (origin at the canvas' top-left, y down; x, y its
// top-left corner). "text" and "color" come from its enabled Text / Image (null without one),
// "opacity" is after every group fader, "on" is a toggle's state (null without one), and
// "interactable" says whether a press at its centre would reach it, or a handler above it, with
// interaction allowed there. Other tools read these keys: keep them.

#include <nlohmann/json.hpp>

namespace lp {

class Runtime;

nlohmann::json dumpTree(Runtime& runtime, double time);

}  // namespace lp
