// The draw list, without a graphics library: what a view tree lists for a frame, in which
// order, where, and what it leaves out (off the canvas, outside a mask, hidden, under an opaque
// card), and how a cached layer's key follows what is inside it.

#include "platform/draw_list.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace lp {
namespace {

using testing::UiFixture;

struct ListFixture : UiFixture {
    DrawEmitter emitter;
    DrawList list;
    DrawListOptions options;
    ListFixture() { options.clear = {0, 0, 0, 1}; }

    const DrawList& build() {
        rt.step(1.0f / 60);
        emitter.build(rt, options, list);
        return list;
    }
    // The names of the views whose items were listed, in order; clips and layers as markers.
    std::vector<std::string> listed() {
        build();
        std::vector<std::string> out;
        for (const DrawItem& item : list.items) {
            switch (item.kind) {
                case DrawKind::PushClip:
                    out.push_back("[");
                    break;
                case DrawKind::PopClip:
                    out.push_back("]" + std::to_string(item.count));
                    break;
                case DrawKind::BeginLayer:
                    out.push_back("<" + static_cast<const View*>(item.source)->name());
                    break;
                case DrawKind::EndLayer:
                    out.push_back(">");
                    break;
                default:
                    out.push_back(static_cast<const Component*>(item.source)->view().name());
            }
        }
        return out;
    }
    // A plain coloured box (canvas units); opaque white unless told.
    View& rect(View& parent, std::string name, Vec2 centre, Vec2 size, Color c = {1, 1, 1, 1}) {
        View& v = box(parent, std::move(name), centre, size);
        v.getComponent<Image>()->setColor(c);
        return v;
    }
    View& rect(std::string name, Vec2 centre, Vec2 size, Color c = {1, 1, 1, 1}) {
        return rect(canvas, std::move(name), centre, size, c);
    }
    std::uint64_t layerKey() {
        build();
        for (const DrawItem& item : list.items)
            if (item.kind == DrawKind::BeginLayer) return item.key;
        ADD_FAILURE() << "no layer listed";
        return 0;
    }
};

using Names = std::vector<std::string>;

TEST(DrawList, ItemsOffTheCanvasOrOutsideTheirMaskAreLeftOut) {
    ListFixture f;
    f.rect("inside", {540, 960}, {100, 100});
    f.rect("left", {-200, 960}, {100, 100});
    f.rect("edge", {-40, 960}, {100, 100});  // its right part shows
    f.rect("below", {540, 2100}, {100, 100});
    View& mask = f.rect("mask", {540, 300}, {400, 200});
    mask.addComponent<RectMask>();
    f.rect(mask, "masked-in", {700, 300}, {200, 100});  // reaches past the mask: clipped
    f.rect(mask, "masked-out", {1000, 300}, {100, 100});
    f.rect("after", {540, 1500}, {100, 100});
    EXPECT_EQ(f.listed(), (Names{"inside", "edge", "mask", "[", "masked-in", "]1", "after"}));
    EXPECT_EQ(f.list.culled, 3);
    // The clip is the mask's rectangle in output pixels.
    const DrawItem& clip = f.list.items[3];
    EXPECT_FLOAT_EQ(clip.bounds.lo.x, 340);
    EXPECT_FLOAT_EQ(clip.bounds.hi.x, 740);
    EXPECT_FLOAT_EQ(clip.bounds.lo.y, 200);
    EXPECT_FLOAT_EQ(clip.bounds.hi.y, 400);
}

TEST(DrawList, AMaskInsideAMaskClipsToBoth) {
    ListFixture f;
    f.options.letterbox = Letterbox::fit({540, 960});  // half size: output pixels are halved
    View& outer = f.rect("outer", {540, 960}, {400, 400});
    outer.addComponent<RectMask>();
    View& inner = f.rect(outer, "inner", {740, 960}, {400, 100});
    inner.addComponent<RectMask>();
    f.rect(inner, "deep", {740, 960}, {50, 50});
    EXPECT_EQ(f.listed(), (Names{"outer", "[", "inner", "[", "deep", "]2"}));
    const DrawItem& both = f.list.items[3];
    EXPECT_FLOAT_EQ(both.bounds.lo.x, 270);  // the inner mask's left edge, 540 / 2
    EXPECT_FLOAT_EQ(both.bounds.hi.x, 370);  // the outer mask's right edge, 740 / 2
}

TEST(DrawList, HiddenFadedAndCollapsedViewsListNothingOfTheirOwn) {
    ListFixture f;
    View& hidden = f.rect("hidden", {540, 500}, {100, 100});
    f.rect(hidden, "hidden-child", {540, 500}, {50, 50});
    hidden.setActive(false);
    View& faded = f.rect("faded", {540, 700}, {100, 100});
    faded.addComponent<GroupFader>(0.0f);
    f.rect(faded, "faded-child", {540, 700}, {50, 50});
    View& popup = f.rect("popup", {540, 900}, {100, 100});
    f.rect(popup, "popup-child", {540, 900}, {50, 50});
    popup.setLocalScale({0, 0, 1});
    View& clear = f.rect("clear", {540, 1100}, {100, 100}, {1, 1, 1, 0});
    View& off = f.rect("disabled", {540, 1300}, {100, 100});
    off.getComponent<Image>()->setEnabled(false);
    View& empty = f.canvas.createChild("empty-text");
    empty.addComponent<Text>("");
    f.rect("half", {540, 1500}, {100, 100}).addComponent<GroupFader>(0.5f);
    (void)clear;
    // A collapsed view's child may still have its own scale, but here it collapses with it.
    EXPECT_EQ(f.listed(), (Names{"half"}));
    EXPECT_FLOAT_EQ(f.list.items[0].opacity, 0.5f);
}

TEST(DrawList, DrawingOrderIsTreeOrderWithSortedLinesOnTop) {
    ListFixture f;
    auto line = [&](const std::string& name, int order, float y) {
        View& v = f.canvas.createChild(name);
        auto& l = v.addComponent<PolylineRenderer>();
        l.setPositions(
            {UiFixture::canvasToWorldPoint({100, y}), UiFixture::canvasToWorldPoint({900, y})});
        l.setSortingOrder(order);
    };
    f.rect("a", {300, 300}, {100, 100});
    line("over-2", 2, 400);
    View& b = f.rect("b", {300, 500}, {100, 100});
    f.rect(b, "b-child", {300, 500}, {50, 50});
    line("over-1", 1, 600);
    line("plain", 0, 700);
    line("over-1-later", 1, 800);
    f.rect("c", {300, 900}, {100, 100});
    EXPECT_EQ(f.listed(),
              (Names{"a", "b", "b-child", "plain", "c", "over-1", "over-1-later", "over-2"}));
    // Lines are listed in canvas units, their bounds in output pixels with the width around.
    const DrawItem& plain = f.list.items[3];
    EXPECT_EQ(plain.kind, DrawKind::Polyline);
    ASSERT_EQ(plain.count, 2u);
    EXPECT_NEAR(f.list.points[plain.first].position.x, 100, 1e-3);
    EXPECT_NEAR(f.list.points[plain.first].position.y, 700, 1e-3);
    EXPECT_LT(plain.bounds.lo.x, 100 - 5);
}

TEST(DrawList, ItemsWhollyUnderALaterOpaqueOneAreLeftOut) {
    struct Case {
        const char* what;
        Color coverColor;
        ImageShape shape;
        Vec2 under;  // the earlier item's size, centred under the cover
        bool hidden;
    };
    const Case cases[] = {
        {"well inside an opaque rectangle", {1, 1, 1, 1}, ImageShape::Rectangle, {300, 300}, true},
        {"reaching past its edge", {1, 1, 1, 1}, ImageShape::Rectangle, {420, 300}, false},
        {"under a translucent one", {1, 1, 1, 0.9f}, ImageShape::Rectangle, {300, 300}, false},
        {"inside a rounded one's middle",
         {1, 1, 1, 1},
         ImageShape::RoundedRectangle,
         {200, 200},
         true},
        {"in a rounded one's corner",
         {1, 1, 1, 1},
         ImageShape::RoundedRectangle,
         {380, 380},
         false},
        {"under a circle", {1, 1, 1, 1}, ImageShape::Circle, {100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f;
        f.rect("under", {540, 960}, c.under, {1, 0, 0, 1});
        View& cover = f.rect("cover", {540, 960}, {400, 400}, c.coverColor);
        cover.getComponent<Image>()->setShape(c.shape);
        cover.getComponent<Image>()->setCornerRadius(60);
        EXPECT_EQ(f.listed(), (c.hidden ? Names{"cover"} : Names{"under", "cover"}));
        // Listing without occlusion keeps everything.
        f.options.occlusion = false;
        EXPECT_EQ(f.listed(), (Names{"under", "cover"}));
    }
}

TEST(DrawList, AnOpaqueCoverHidesOnlyWhatIsDrawnInItsClip) {
    ListFixture f;
    // A cover inside a small mask hides nothing outside that mask's clip, even where its own
    // rectangle would reach.
    f.rect("outside", {540, 960}, {100, 100}, {1, 0, 0, 1});
    View& mask = f.rect("mask", {540, 700}, {200, 200}, {0, 0, 1, 0.5f});
    mask.addComponent<RectMask>();
    f.rect(mask, "big-cover", {540, 960}, {800, 800});
    // A cover drawn unmasked hides what a mask drew before it.
    View& second = f.rect("mask2", {540, 1500}, {300, 300}, {0, 0, 1, 0.5f});
    second.addComponent<RectMask>();
    f.rect(second, "masked", {540, 1500}, {100, 100}, {1, 0, 0, 1});
    f.rect("top-cover", {540, 1500}, {400, 400});
    EXPECT_EQ(f.listed(),
              (Names{"outside", "mask", "[", "big-cover", "]1", "[", "]1", "top-cover"}));
}

// A card in a scroll list: an opaque body, a title, a button with a label.
struct CardFixture : ListFixture {
    View& card = rect("card", {540, 800}, {800, 400}, {0.9f, 0.9f, 0.8f, 1});
    View& title = canvas.createChild("title");
    View& button = rect(card, "button", {540, 900}, {300, 100}, {0.2f, 0.5f, 0.9f, 1});
    CardFixture() {
        card.addComponent<CachedLayer>();
        card.getComponent<Image>()->setShape(ImageShape::RoundedRectangle);
        card.getComponent<Image>()->setCornerRadius(40);
        title.setParent(&card);
        placeAt(title, {540, 700});
        title.setSize({700, 100});
        title.addComponent<Text>("Chapter one", Color{0, 0, 0, 1});
        View& label = button.createChild("label");
        label.setSize({300, 100});
        label.addComponent<Text>("Play", Color{1, 1, 1, 1});
    }
};

TEST(DrawList, ACachedLayerIsListedAsOnePieceWithItsSize) {
    CardFixture f;
    f.rect("under-card", {540, 800}, {300, 200}, {1, 0, 0, 1});
    f.card.setAsLastSibling();
    EXPECT_EQ(f.listed(), (Names{"<card", "card", "button", "label", "title", ">"}));
    const DrawItem& begin = f.list.items[0];
    EXPECT_EQ(begin.end, 5u);
    EXPECT_EQ(begin.views, 4);
    // Its texture holds the whole card and the text's reach, on whole pixels.
    EXPECT_LE(begin.at.x, 140);
    EXPECT_LE(begin.at.y, 600);
    EXPECT_GE(begin.at.x + static_cast<float>(begin.pixelsWide), 940);
    EXPECT_EQ(begin.at.x, std::floor(begin.at.x));
    // The card's body hid the square drawn under it. Off the canvas, the whole layer goes.
    EXPECT_EQ(f.list.culled, 1);
    f.placeAt(f.card, {540, 3000});
    EXPECT_EQ(f.listed(), (Names{"under-card"}));
}

TEST(DrawList, ALayerKeyChangesWithAnythingInsideButNotWithItsPlace) {
    struct Case {
        const char* what;
        std::function<void(CardFixture&)> change;
        bool changesKey;
    };
    const Case cases[] = {
        {"moved by a scroll",
         [](CardFixture& f) {
             f.placeAt(f.card, {540, 812.37f});
         },
         false},
        {"moved sideways",
         [](CardFixture& f) {
             f.placeAt(f.card, {517.5f, 800});
         },
         false},
        {"nothing", [](CardFixture&) {}, false},
        {"a text", [](CardFixture& f) { f.title.getComponent<Text>()->setText("Chapter 1"); },
         true},
        {"a text changed and back (a card reused for another chapter, then this one)",
         [](CardFixture& f) {
             f.title.getComponent<Text>()->setText("Chapter 2");
             f.layerKey();
             f.title.getComponent<Text>()->setText("Chapter one");
         },
         false},
        {"a colour",
         [](CardFixture& f) {
             f.button.getComponent<Image>()->setColor({0.2f, 0.6f, 0.9f, 1});
         },
         true},
        {"a child added",
         [](CardFixture& f) {
             f.rect(f.button, "badge", {640, 900}, {40, 40});
         },
         true},
        {"a child hidden", [](CardFixture& f) { f.button.setActive(false); }, true},
        {"a child moved inside",
         [](CardFixture& f) {
             f.placeAt(f.button, {560, 900});
         },
         true},
        {"a child's scale tweened",
         [](CardFixture& f) {
             f.button.setLocalScale({1.05f, 1.05f, 1});
         },
         true},
        {"a child faded", [](CardFixture& f) { f.button.addComponent<GroupFader>(0.5f); }, true},
        {"the whole card scaled",
         [](CardFixture& f) {
             f.card.setLocalScale({1.1f, 1.1f, 1});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardFixture f;
        const std::uint64_t before = f.layerKey();
        c.change(f);
        const std::uint64_t after = f.layerKey();
        EXPECT_EQ(before != after, c.changesKey);
    }
}

// A card popping in (its own scale going up to 1) is listed at its full size and placed
// smaller about its pivot: one texture, the one it shows at rest, serves the whole way up.
TEST(DrawList, ACardShrunkByItsOwnScaleIsListedAtFullSizeAndPlacedSmaller) {
    CardFixture f;
    auto layer = [&f]() -> const DrawItem& {
        f.build();
        for (const DrawItem& item : f.list.items)
            if (item.kind == DrawKind::BeginLayer) return item;
        ADD_FAILURE() << "no layer listed";
        return f.list.items.front();
    };
    const DrawItem rest = layer();
    const std::vector<DrawItem> restItems(f.list.items.begin() + 1,
                                          f.list.items.begin() + rest.end);
    EXPECT_EQ(rest.scale, 1.0f);
    const float restWide = rest.bounds.hi.x - rest.bounds.lo.x;
    std::uint64_t shrunkKey = 0;
    for (float s : {0.3f, 0.75f}) {
        SCOPED_TRACE(s);
        f.card.setLocalScale({s, s, 1});
        const DrawItem& begin = layer();
        EXPECT_EQ(begin.scale, s);
        EXPECT_EQ(begin.pixelsWide, rest.pixelsWide);
        EXPECT_EQ(begin.pixelsHigh, rest.pixelsHigh);
        ASSERT_EQ(begin.end, rest.end);
        for (std::size_t i = 0; i < restItems.size(); ++i) {
            const Affine2& now = f.list.items[i + 1].transform;
            const Affine2& was = restItems[i].transform;
            EXPECT_NEAR(glm::length(now.x - was.x) + glm::length(now.y - was.y), 0, 1e-4f);
            EXPECT_NEAR(glm::length(now.t - was.t), 0, 1e-2f);
        }
        // On screen it is s times as wide, about the card's middle; its body hides nothing.
        EXPECT_NEAR(begin.bounds.hi.x - begin.bounds.lo.x, restWide * s, 1.0f);
        EXPECT_NEAR((begin.bounds.lo.x + begin.bounds.hi.x) * 0.5f,
                    (rest.bounds.lo.x + rest.bounds.hi.x) * 0.5f, 1.0f);
        EXPECT_EQ(begin.count, 0u);
        EXPECT_NE(begin.key, rest.key);  // drawn exactly again where it comes to rest
        if (shrunkKey == 0) shrunkKey = begin.key;
        EXPECT_EQ(begin.key, shrunkKey);  // one texture all the way up
    }
    // A change inside still draws it again.
    f.title.getComponent<Text>()->setText("Chapter 1");
    EXPECT_NE(layer().key, shrunkKey);
    // Stretched unevenly or grown past its size: listed as it is.
    for (Vec3 scale : {Vec3{0.5f, 0.8f, 1}, Vec3{1.2f, 1.2f, 1}}) {
        f.card.setLocalScale(scale);
        EXPECT_EQ(layer().scale, 1.0f);
    }
}

TEST(DrawList, ALayerThatCannotBeCachedIsListedPlainly) {
    struct Case {
        const char* what;
        std::function<void(CardFixture&)> change;
    };
    const Case cases[] = {
        {"a mask inside", [](CardFixture& f) { f.button.addComponent<RectMask>(); }},
        {"translucent", [](CardFixture& f) { f.card.addComponent<GroupFader>(0.8f); }},
        {"a world-space line inside",
         [](CardFixture& f) {
             auto& l = f.button.addComponent<PolylineRenderer>();
             l.setPositions({{0, 0, 0}, {1, 0, 0}});
         }},
        {"caching off", [](CardFixture& f) { f.options.layerCaching = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardFixture f;
        c.change(f);
        const Names names = f.listed();
        EXPECT_EQ(std::count(names.begin(), names.end(), "<card"), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), "label"), 1);
    }
}

}  // namespace
}  // namespace lp
