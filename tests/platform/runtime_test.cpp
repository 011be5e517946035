#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace lp {
namespace {

// Records every life-cycle call of every probe, in order.
std::vector<std::string> gLog;

class Probe : public Component {
  public:
    explicit Probe(std::string tag, bool updates = false) : tag_(std::move(tag)) {
        setWantsUpdate(updates);
    }
    std::function<void(Probe&)> onAwake;
    std::function<void(Probe&)> onStart;

  protected:
    void awake() override {
        gLog.push_back(tag_ + ".awake");
        if (onAwake) onAwake(*this);
    }
    void onEnable() override { gLog.push_back(tag_ + ".enable"); }
    void start() override {
        gLog.push_back(tag_ + ".start");
        if (onStart) onStart(*this);
    }
    void update(float) override { gLog.push_back(tag_ + ".update"); }
    void onDisable() override { gLog.push_back(tag_ + ".disable"); }
    void onDestroy() override { gLog.push_back(tag_ + ".destroy"); }

  private:
    std::string tag_;
};

class RuntimeTest : public ::testing::Test {
  protected:
    void SetUp() override { gLog.clear(); }
    Services services;
    Runtime rt{services};
};

TEST_F(RuntimeTest, ASceneIsStartedInTheStepThatLoadsIt) {
    // The frame drawn after the switch must show what start() set up (an intro's first pose),
    // not the layout the builder left.
    rt.registerScene("Intro", [](Runtime& r) {
        View& title = r.createRoot("Title");
        title.setLocalPosition({0, 0, 0});
        title.addComponent<Probe>("t").onStart = [](Probe& p) {
            p.view().setLocalPosition({0, -500, 0});
        };
    });
    rt.loadScene("Intro");
    rt.step(0.016f);
    ASSERT_NE(rt.find("Title"), nullptr);
    EXPECT_EQ(rt.find("Title")->localPosition(), Vec3(0, -500, 0));
    EXPECT_EQ(gLog, (std::vector<std::string>{"t.awake", "t.enable", "t.start"}));
}

TEST_F(RuntimeTest, LifeCycleRunsInFixedOrder) {
    Template t{"T", [](View& root) {
                   root.addComponent<Probe>("a", true);
                   root.createChild("child").addComponent<Probe>("b");
               }};
    View& v = rt.instantiate(t, nullptr);
    // Both awake only once the whole subtree exists.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
    gLog.clear();
    rt.step(0.016f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.start", "b.start", "a.update"}));
    gLog.clear();
    v.setActive(false);
    rt.step(0.016f);
    v.setActive(true);
    v.destroy();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.disable", "b.disable", "a.enable", "b.enable"}));
    gLog.clear();
    rt.step(0.016f);  // gone at the end of the frame; a view on its way out no longer updates
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.disable", "b.disable", "a.destroy", "b.destroy"}));
    EXPECT_EQ(rt.roots().size(), 0u);
}

TEST_F(RuntimeTest, ComponentAddedDuringAwakeWakesAtOnce) {
    Template t{"T", [](View& root) {
                   auto& a = root.addComponent<Probe>("a");
                   a.onAwake = [](Probe& p) { p.view().addComponent<Probe>("late"); };
                   root.addComponent<Probe>("b");
               }};
    rt.instantiate(t, nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.awake", "late.awake", "late.enable", "a.enable",
                                              "b.awake", "b.enable"}));
}

TEST_F(RuntimeTest, StartWaitsUntilEnabled) {
    View& v = rt.createRoot("r");
    v.setActive(false);
    v.addComponent<Probe>("a");
    rt.step(0.1f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.awake"}));
    v.setActive(true);
    rt.step(0.1f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.awake", "a.enable", "a.start"}));
}

TEST_F(RuntimeTest, HandlesGoStaleWhenTheViewIsDestroyed) {
    View& v = rt.createRoot("r");
    View& c = v.createChild("c");
    const ViewHandle hv = v.handle(), hc = c.handle();
    EXPECT_EQ(rt.resolve(hc), &c);
    v.destroy();
    EXPECT_EQ(rt.resolve(hc), &c);  // still there until the frame ends
    rt.step(0);
    EXPECT_EQ(rt.resolve(hv), nullptr);
    EXPECT_EQ(rt.resolve(hc), nullptr);
    View& reused = rt.createRoot("again");  // same slot, new generation
    EXPECT_NE(reused.handle(), hv);
    EXPECT_EQ(rt.resolve(hv), nullptr);
}

TEST_F(RuntimeTest, DestroyFromInsideCallbacksIsDeferred) {
    View& v = rt.createRoot("r");
    auto& p = v.addComponent<Probe>("a");
    p.onStart = [](Probe& self) {
        self.view().destroy();
        self.view().destroy();  // twice is harmless
    };
    View& other = rt.createRoot("o");
    other.addComponent<Probe>("b").onStart = [&](Probe&) { v.destroy(); };
    rt.step(0);
    EXPECT_EQ(rt.roots().size(), 1u);
    EXPECT_EQ(rt.roots()[0]->name(), "o");
}

TEST_F(RuntimeTest, FindSearchesActiveViewsOfEveryRoot) {
    View& a = rt.createRoot("a");
    View& b = rt.createRoot("b");
    b.createChild("x").createChild("Coins Label");
    a.createChild("hidden").setActive(false);
    a.findChild("hidden")->createChild("Coins Label");
    ASSERT_NE(rt.find("Coins Label"), nullptr);
    EXPECT_EQ(rt.find("Coins Label")->parent()->name(), "x");
    EXPECT_EQ(b.findPath("x/Coins Label"), rt.find("Coins Label"));
    EXPECT_EQ(rt.find("nothing"), nullptr);
}

TEST_F(RuntimeTest, WorldPositionThroughTheCanvas) {
    View& canvas = rt.createCanvas("Canvas");
    View& v = canvas.createChild("v");
    v.setLocalPosition({100, -200, 0});
    EXPECT_NEAR(v.worldPosition().x, 1.0f, 1e-5);
    EXPECT_NEAR(v.worldPosition().y, -2.0f, 1e-5);
    EXPECT_NEAR(v.worldPosition().z, 90.0f, 1e-5);
    v.setWorldPosition({-3, 4, 90});
    EXPECT_NEAR(v.localPosition().x, -300.0f, 1e-3);
    EXPECT_NEAR(v.localPosition().y, 400.0f, 1e-3);
}

TEST_F(RuntimeTest, LastSiblingMovesToTheEnd) {
    View& r = rt.createRoot("r");
    View& a = r.createChild("a");
    r.createChild("b");
    r.createChild("c");
    a.setAsLastSibling();
    EXPECT_EQ(r.child(0)->name(), "b");
    EXPECT_EQ(r.child(2)->name(), "a");
    EXPECT_EQ(a.siblingIndex(), 2u);
}

// Moves through a small tree: "on" (active) holds a > a1; "off" (inactive) holds o; "lone" is
// a root that is inactive itself. Each move logs the enable/disable calls it causes.
TEST_F(RuntimeTest, SetParentRunsEnableAndDisableAndRefusesCycles) {
    struct Move {
        const char* view;
        const char* to;  // null: become a root
        std::vector<std::string> log;
        const char* parentAfter;  // null: a root
    };
    const std::vector<Move> moves = {
        {"a", "off", {"a.disable", "a1.disable"}, "off"},  // into an inactive parent
        {"o", "on", {"o.enable", "o.start"}, "on"},        // out of one
        {"o", nullptr, {"o.enable", "o.start"}, nullptr},  // inactive parent to the roots
        {"a", nullptr, {}, nullptr},                       // active stays active
        {"a1", "off", {"a1.disable"}, "off"},
        {"lone", "on", {}, "on"},   // inactive itself: nothing changes
        {"a", "a1", {}, "on"},      // under its own child: refused
        {"on", "a1", {}, nullptr},  // under its grandchild: refused
        {"a", "a", {}, "on"},       // under itself: refused
        {"a1", "a", {}, "a"},       // the same parent: nothing
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::string(m.view) + " -> " + (m.to ? m.to : "root"));
        gLog.clear();
        Services s;
        Runtime r{s};
        View& on = r.createRoot("on");
        View& a = on.createChild("a");
        a.addComponent<Probe>("a");
        a.createChild("a1").addComponent<Probe>("a1");
        View& off = r.createRoot("off");
        off.createChild("o").addComponent<Probe>("o");
        off.setActive(false);
        View& lone = r.createRoot("lone");
        lone.addComponent<Probe>("lone");
        lone.setActive(false);
        r.step(0);
        gLog.clear();
        auto named = [&](const char* name) -> View* {
            if (!name) return nullptr;
            for (View* v : {&on, &a, a.findChild("a1"), &off, off.findChild("o"), &lone})
                if (v && v->name() == name) return v;
            return nullptr;
        };
        View* view = named(m.view);
        ASSERT_TRUE(view);
        view->setParent(named(m.to));
        r.step(0);
        EXPECT_EQ(gLog, m.log);
        ASSERT_EQ(view->parent() ? view->parent()->name() : std::string("root"),
                  m.parentAfter ? m.parentAfter : "root");
        // Every view still hangs off one of the roots.
        std::size_t reachable = 0;
        std::function<void(const View&)> count = [&](const View& v) {
            ++reachable;
            for (const auto& c : v.children()) count(*c);
        };
        for (const auto& root : r.roots()) count(*root);
        EXPECT_EQ(reachable, 6u);
    }
}

// A singleton in the manner of the game's services: the first survives scene changes,
// a duplicate destroys its own view at creation.
class Single : public Component {
  public:
    static inline Single* instance = nullptr;
    static inline int initialised = 0;

  protected:
    void awake() override {
        if (instance) {
            view().destroy();
            return;
        }
        instance = this;
        view().markPersistent();
        ++initialised;
    }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

TEST_F(RuntimeTest, SceneReloadKeepsTheSingletonAndDropsItsDuplicate) {
    Single::initialised = 0;
    rt.registerScene("S", [](Runtime& r) {
        r.createRoot("Managers").addComponent<Single>();
        r.createRoot("Screen").createChild("Button");
    });
    rt.loadScene("S");
    EXPECT_EQ(rt.roots().size(), 0u);  // loading waits for the end of the frame
    rt.step(0);
    ASSERT_NE(Single::instance, nullptr);
    Single* first = Single::instance;
    rt.loadScene("S");
    rt.step(0);
    rt.step(0);
    EXPECT_EQ(Single::instance, first);
    EXPECT_EQ(Single::initialised, 1);
    int managers = 0;
    for (auto& r : rt.roots()) managers += r->name() == "Managers";
    EXPECT_EQ(managers, 1);
    EXPECT_NE(rt.find("Button"), nullptr);
    EXPECT_EQ(rt.sceneName(), "S");
}

}  // namespace
}  // namespace lp
