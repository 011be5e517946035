/*
 * Turns the views in drawing order into JSON with their place, look and reachability. One walk
 * collects an entry per view with its path, and the report is then built from those entries. The
 * walk has to be complete first, because whether a press reaches a view depends on what is drawn
 * after it.
 */
#include "platform/tree_dump.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/runtime.h"
#include "platform/ui.h"

namespace lp {

namespace {

double rounded(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

// The first enabled component of the type wins; disabled ones are passed over.
template <class T>
T* liveComponent(const View& v) {
    for (const auto& c : v.components()) {
        auto* t = dynamic_cast<T*>(c.get());
        if (t && t->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

bool isTarget(const View& v) {
    for (const auto& c : v.components()) {
        auto* g = dynamic_cast<const Graphic*>(c.get());
        if (g && g->raycastTarget() && g->isActiveAndEnabled()) return true;
    }
    return false;
}

bool isAncestorOrSelf(const View* candidate, const View* v) {
    for (; v; v = v->parent()) {
        if (v == candidate) return true;
    }
    return false;
}

struct Entry {
    DrawVisit visit;
    std::string path;
    bool target = false;
};

}  // namespace

nlohmann::json dumpTree(Runtime& runtime, double time) {
    std::vector<Entry> entries;
    std::vector<std::string> prefix;  // path of the current ancestors, by depth
    visitDrawOrder(runtime, [&](const DrawVisit& d) {
        // Cutting the list to this depth drops the previous branch. After A (depth 0) and A/B
        // (depth 1), a view C at depth 1 keeps only "A" and gets the path "A/C".
        prefix.resize(static_cast<std::size_t>(d.depth));
        std::string path;
        for (const auto& p : prefix) path += p + "/";
        path += d.view->name();
        prefix.push_back(d.view->name());
        entries.push_back({d, std::move(path), d.blocksInput && isTarget(*d.view)});
    });

    // The same hit test as the input system, over the walk we already have.
    auto hitAt = [&](Vec2 worldXY) -> View* {
        // Backwards, because what is drawn last lies on top and takes the press first.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->target && hitsRect(it->visit.world, it->visit.view->localRect(), worldXY) &&
                insideMasks(*it->visit.view, worldXY)) {
                return it->visit.view;
            }
        }
        return nullptr;
    };

    nlohmann::json views = nlohmann::json::array();
    for (const Entry& e : entries) {
        const View& v = *e.visit.view;
        const Rect r = v.localRect();
        // Starting from inverted extremes, the first corner sets both. All four corners are
        // needed, since rotation or the flip to y down can make any of them the smallest.
        Vec2 lo{1e30f}, hi{-1e30f};
        for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x, r.y + r.height},
                            Vec2{r.x + r.width, r.y + r.height}}) {
            const Vec3 world = Vec3(e.visit.world * glm::vec4(corner, 0.0f, 1.0f));
            const Vec2 c = worldToCanvas(world);
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }

        nlohmann::json item;
        item["path"] = e.path;
        item["x"] = rounded(lo.x);
        item["y"] = rounded(lo.y);
        item["width"] = rounded(hi.x - lo.x);
        item["height"] = rounded(hi.y - lo.y);

        const Text* text = liveComponent<Text>(v);
        const Image* image = liveComponent<Image>(v);
        item["text"] = text ? nlohmann::json(text->text()) : nlohmann::json(nullptr);
        // With both an image and a text on one view, the image gives the colour.
        if (image) {
            item["color"] = image->color().toHex();
        } else if (text) {
            item["color"] = text->color().toHex();
        } else {
            item["color"] = nullptr;
        }
        item["opacity"] = rounded(e.visit.opacity);
        const Toggle* toggle = liveComponent<Toggle>(v);
        item["on"] = toggle ? nlohmann::json(toggle->isOn()) : nlohmann::json(nullptr);

        // A press at the centre reaches a handler on this view or above it, which may act.
        bool reachable = false;
        const Vec3 centre =
            Vec3(e.visit.world * glm::vec4(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0, 1));
        if (View* handler = findAnyHandler(hitAt({centre.x, centre.y}))) {
            // For a label inside a button, the press hits the label or the button, and the handler
            // found is the button, so both count as reachable. A popup over them takes the hit,
            // its handler is not above them, and they report false.
            reachable = isAncestorOrSelf(handler, &v) && effectiveInteractable(*handler);
            // One enabled but non-interactable Selectable on the handler is enough to rule the
            // press out.
            for (const auto& c : handler->components()) {
                auto* s = dynamic_cast<const Selectable*>(c.get());
                if (s && s->isActiveAndEnabled() && !s->isInteractable()) reachable = false;
            }
        }
        item["interactable"] = reachable;
        views.push_back(std::move(item));
    }
    return {{"time", time}, {"views", std::move(views)}};
}

}  // namespace lp
