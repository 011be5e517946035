#pragma once
// The two pieces every scene builder is made of: a child placed and sized in its parent, and
// a text on a view.

#include <string>
#include <utility>

#include "platform/types.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace lp {

// A new child of `parent`, `position` from the parent's centre (y up), of this size.
inline View& place(View& parent, std::string name, Vec3 position, Vec2 size) {
    View& v = parent.createChild(std::move(name));
    v.setLocalPosition(position);
    v.setSize(size);
    return v;
}

// A text on `v`, in the display face unless told otherwise.
inline Text& label(View& v, std::string text, float fontSize, Color color, bool bold = false,
                   const char* font = "display") {
    Text& t = v.addComponent<Text>(std::move(text), color);
    t.setFont(font);
    t.setFontSize(fontSize);
    t.setBold(bold);
    return t;
}

// A new child of `parent` holding just a text.
inline Text& label(View& parent, std::string name, std::string text, Vec3 position, Vec2 size,
                   float fontSize, Color color, const char* font) {
    return label(place(parent, std::move(name), position, size), std::move(text), fontSize, color,
                 false, font);
}

}  // namespace lp
