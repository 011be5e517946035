#include "platform/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/view.h"

namespace lp {
namespace {

using Log = std::vector<std::string>;

TEST(Event, RaisesInSubscriptionOrderWithTheArguments) {
    Event<const std::string&, int> e;
    Log log;
    e.raise("nobody listens", 0);  // no subscribers: nothing happens
    EXPECT_FALSE(e.hasSubscribers());
    Connection a = e.subscribe(
        [&](const std::string& s, int n) { log.push_back("a:" + s + std::to_string(n)); });
    Connection b = e.subscribe([&](const std::string& s, int) { log.push_back("b:" + s); });
    Connection c =
        e.subscribe([&](const std::string&, int n) { log.push_back("c" + std::to_string(n)); });
    EXPECT_TRUE(e.hasSubscribers());
    e.raise("x", 1);
    b.disconnect();
    b.disconnect();  // twice is harmless
    EXPECT_FALSE(b.connected());
    e.raise("y", 2);
    EXPECT_EQ(log, (Log{"a:x1", "b:x", "c1", "a:y2", "c2"}));
    e.clear();
    EXPECT_FALSE(e.hasSubscribers());
    e.raise("z", 3);
    EXPECT_EQ(log.size(), 5u);
}

TEST(Event, AConnectionEndsWithItsOwnerOrItsEvent) {
    Event<> e;
    Log log;
    {
        Connection scoped = e.subscribe([&] { log.push_back("scoped"); });
        e.raise();
    }
    e.raise();  // the scope ended: not called again
    EXPECT_EQ(log, (Log{"scoped"}));
    EXPECT_FALSE(e.hasSubscribers());

    // Moving hands the subscription over; assigning over one ends the old one.
    Connection moved = e.subscribe([&] { log.push_back("moved"); });
    Connection target = std::move(moved);
    EXPECT_FALSE(moved.connected());
    e.raise();
    target = e.subscribe([&] { log.push_back("replacement"); });
    e.raise();
    EXPECT_EQ(log, (Log{"scoped", "moved", "replacement"}));

    // The event dies first: the connection is then inert, and its end touches nothing.
    Connection outlives;
    {
        Event<> shortLived;
        outlives = shortLived.subscribe([] {});
        EXPECT_TRUE(outlives.connected());
    }
    EXPECT_FALSE(outlives.connected());
    outlives.disconnect();
}

// A subscriber that owns its connection, as components do.
struct Listener {
    Log& log;
    std::string name;
    Connection c;
    Listener(Event<>& e, Log& l, std::string n) : log(l), name(std::move(n)) {
        c = e.subscribe([this] { log.push_back(name); });
    }
};

TEST(Event, SubscribersDestroyedDuringAndBetweenRaises) {
    Event<> e;
    Log log;
    std::optional<Listener> early, late;
    early.emplace(e, log, "early");
    Connection killer = e.subscribe([&] {
        log.push_back("killer");
        early.reset();  // already called in this raise
        late.reset();   // not yet called: must not be
    });
    late.emplace(e, log, "late");
    std::optional<Listener> between;
    between.emplace(e, log, "between");
    between.reset();  // gone before any raise
    e.raise();
    e.raise();
    EXPECT_EQ(log, (Log{"early", "killer", "killer"}));

    // A view's kept connection ends with the view, even mid-raise.
    Services services;
    Runtime rt{services};
    Event<> click;
    log.clear();
    View& owner = rt.createCanvas("Owner");
    owner.keep(click.subscribe([&] { log.push_back("owner"); }));
    click.raise();
    owner.destroy();
    rt.step(0.0f);
    click.raise();
    EXPECT_EQ(log, (Log{"owner"}));
}

TEST(Event, TheEventMayDieInsideItsOwnRaise) {
    auto e = std::make_unique<Event<>>();
    Log log;
    Connection first = e->subscribe([&] {
        log.push_back("first");
        e.reset();
    });
    Connection second = e->subscribe([&] { log.push_back("second"); });
    e->raise();
    EXPECT_EQ(log, (Log{"first", "second"}));
    EXPECT_FALSE(first.connected());
}

TEST(Event, HandlersDisconnectingDuringRaise) {
    Event<> e;
    Log log;
    Connection self, earlier, later;
    earlier = e.subscribe([&] { log.push_back("earlier"); });
    self = e.subscribe([&] {
        log.push_back("self");
        self.disconnect();     // itself
        later.disconnect();    // one not yet called in this raise
        earlier.disconnect();  // one already called
    });
    later = e.subscribe([&] { log.push_back("later"); });
    Connection last = e.subscribe([&] { log.push_back("last"); });
    e.raise();
    EXPECT_EQ(log, (Log{"earlier", "self", "last"}));
    log.clear();
    e.raise();
    EXPECT_EQ(log, (Log{"last"}));
}

TEST(Event, HandlersSubscribingOrClearingDuringRaise) {
    Event<int> e;
    Log log;
    Connections added;
    bool grown = false;
    Connection first = e.subscribe([&](int n) {
        log.push_back("a" + std::to_string(n));
        if (grown) return;
        grown = true;
        // Enough new handlers to make the list grow under the running raise.
        for (int i = 0; i < 16; ++i) {
            added.add(
                e.subscribe([&, i](int m) { log.push_back("new" + std::to_string(i * 100 + m)); }));
        }
    });
    Connection second = e.subscribe([&](int n) { log.push_back("b" + std::to_string(n)); });
    e.raise(1);  // the new ones wait for the next raise
    EXPECT_EQ(log, (Log{"a1", "b1"}));
    log.clear();
    e.raise(2);
    ASSERT_EQ(log.size(), 18u);
    EXPECT_EQ(log[2], "new2");
    EXPECT_EQ(log[17], "new1502");

    Event<> f;
    Connections kept;
    log.clear();
    kept.add(f.subscribe([&] {
        log.push_back("clearer");
        f.clear();
        kept.add(f.subscribe([&] { log.push_back("after clear"); }));
    }));
    kept.add(f.subscribe([&] { log.push_back("never"); }));
    f.raise();
    f.raise();
    EXPECT_EQ(log, (Log{"clearer", "after clear"}));
}

TEST(Event, NestedRaiseKeepsRemovalsDeferredUntilTheOuterOneEnds) {
    Event<int> e;
    Log log;
    Connection b;
    Connection a = e.subscribe([&](int depth) {
        log.push_back("a" + std::to_string(depth));
        if (depth == 0) {
            e.raise(1);
            b.disconnect();  // the outer raise has not reached b yet
        }
    });
    b = e.subscribe([&](int depth) { log.push_back("b" + std::to_string(depth)); });
    e.raise(0);
    EXPECT_EQ(log, (Log{"a0", "a1", "b1"}));
    log.clear();
    e.raise(5);
    EXPECT_EQ(log, (Log{"a5"}));
}

}  // namespace
}  // namespace lp
