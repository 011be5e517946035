#include "platform/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lp {
namespace {

using Log = std::vector<std::string>;

TEST(Event, RaisesInSubscriptionOrderWithTheArguments) {
    Event<const std::string&, int> e;
    Log log;
    e.raise("nobody listens", 0);  // no subscribers: nothing happens
    EXPECT_FALSE(e.hasSubscribers());
    const EventToken a = e.subscribe(
        [&](const std::string& s, int n) { log.push_back("a:" + s + std::to_string(n)); });
    const EventToken b = e.subscribe([&](const std::string& s, int) { log.push_back("b:" + s); });
    e.subscribe([&](const std::string&, int n) { log.push_back("c" + std::to_string(n)); });
    EXPECT_NE(a, b);
    EXPECT_TRUE(e.hasSubscribers());
    e.raise("x", 1);
    e.unsubscribe(b);
    e.unsubscribe(b);       // twice is harmless
    e.unsubscribe(999999);  // so is a token it never gave out
    e.raise("y", 2);
    EXPECT_EQ(log, (Log{"a:x1", "b:x", "c1", "a:y2", "c2"}));
    e.clear();
    EXPECT_FALSE(e.hasSubscribers());
    e.raise("z", 3);
    EXPECT_EQ(log.size(), 5u);
}

TEST(Event, HandlersUnsubscribingDuringRaise) {
    Event<> e;
    Log log;
    EventToken self = 0, earlier = 0, later = 0;
    earlier = e.subscribe([&] { log.push_back("earlier"); });
    self = e.subscribe([&] {
        log.push_back("self");
        e.unsubscribe(self);     // itself
        e.unsubscribe(later);    // one not yet called in this raise
        e.unsubscribe(earlier);  // one already called
    });
    later = e.subscribe([&] { log.push_back("later"); });
    e.subscribe([&] { log.push_back("last"); });
    e.raise();
    EXPECT_EQ(log, (Log{"earlier", "self", "last"}));
    log.clear();
    e.raise();
    EXPECT_EQ(log, (Log{"last"}));
}

TEST(Event, HandlersSubscribingOrClearingDuringRaise) {
    Event<int> e;
    Log log;
    bool added = false;
    e.subscribe([&](int n) {
        log.push_back("a" + std::to_string(n));
        if (added) return;
        added = true;
        // Enough new handlers to make the list grow under the running raise.
        for (int i = 0; i < 16; ++i) {
            e.subscribe([&, i](int m) { log.push_back("new" + std::to_string(i * 100 + m)); });
        }
    });
    e.subscribe([&](int n) { log.push_back("b" + std::to_string(n)); });
    e.raise(1);  // the new ones wait for the next raise
    EXPECT_EQ(log, (Log{"a1", "b1"}));
    log.clear();
    e.raise(2);
    ASSERT_EQ(log.size(), 18u);
    EXPECT_EQ(log[2], "new2");
    EXPECT_EQ(log[17], "new1502");

    Event<> f;
    log.clear();
    f.subscribe([&] {
        log.push_back("clearer");
        f.clear();
        f.subscribe([&] { log.push_back("after clear"); });
    });
    f.subscribe([&] { log.push_back("never"); });
    f.raise();
    f.raise();
    EXPECT_EQ(log, (Log{"clearer", "after clear"}));
}

TEST(Event, NestedRaiseKeepsRemovalsDeferredUntilTheOuterOneEnds) {
    Event<int> e;
    Log log;
    EventToken b = 0;
    e.subscribe([&](int depth) {
        log.push_back("a" + std::to_string(depth));
        if (depth == 0) {
            e.raise(1);
            e.unsubscribe(b);  // the outer raise has not reached b yet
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
