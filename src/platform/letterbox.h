#pragma once
// Where the 1080 x 1920 reference canvas lands in the renderer's output: shown whole, as
// large as fits, centred, with bars of the clear colour on the two remaining sides.
// Canvas space has its origin top-left and y down, in canvas units.
// No SDL here: the same numbers serve drawing, pointer input and tests.

#include "platform/types.h"

namespace lp {

struct Letterbox {
    Vec2 output{kCanvasWidth, kCanvasHeight};  // renderer output, in pixels
    Vec2 window{kCanvasWidth, kCanvasHeight};  // window size as events report it
    float scale = 1;                           // output pixels per canvas unit
    Vec2 offset{0, 0};                         // output pixel of canvas (0, 0)

    // outputSize is the drawable in pixels; windowSize the window in the units its mouse and
    // touch events use (smaller than the output on a high-density screen).
    static Letterbox fit(Vec2 outputSize, Vec2 windowSize);
    static Letterbox fit(Vec2 outputSize) { return fit(outputSize, outputSize); }

    // The canvas' rectangle in output pixels (x, y is its top-left corner here).
    Rect viewport() const {
        return {offset.x, offset.y, kCanvasWidth * scale, kCanvasHeight * scale};
    }

    Vec2 canvasToOutput(Vec2 canvas) const { return offset + canvas * scale; }
    Vec2 outputToCanvas(Vec2 pixel) const { return (pixel - offset) / scale; }
    // Mouse and touch positions: window units -> output pixels -> canvas.
    Vec2 windowToCanvas(Vec2 windowPoint) const;
    // Normalised touch coordinates (0..1 across the window) -> canvas.
    Vec2 normalizedToCanvas(Vec2 normalized) const { return outputToCanvas(normalized * output); }
    bool insideCanvas(Vec2 canvas) const {
        return canvas.x >= 0 && canvas.y >= 0 && canvas.x <= kCanvasWidth &&
               canvas.y <= kCanvasHeight;
    }
};

}  // namespace lp
