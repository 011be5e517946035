/*
 * Checks the tween manager by stepping a runtime with hand-picked time slices and comparing view
 * positions, scales and plain values with numbers worked out in advance. Tests build tweens or
 * sequences first, then call step, and read the state between steps, so a tween's end may lie
 * inside a slice as well as on its edge. Callbacks append to event lists or bump counters, which
 * shows both the order of completions and whether cancelled or orphaned work stayed quiet. Exact
 * comparison is used for end values and a tolerance for values in mid-flight. The easing functions
 * are tested on their own, with no runtime.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/services.h"

namespace lp {
namespace {

class TweenTest : public ::testing::Test {
  protected:
    void run(const std::vector<float>& slices) {
        for (float s : slices) rt.step(s);
    }
    void log(std::string what) { events.push_back(std::move(what)); }

    Services services;
    // Member order matters: rt is built from services and tw is taken from rt, so each must be
    // declared after the one it is initialised from.
    Runtime rt{services};
    TweenManager& tw = rt.tweens();
    std::vector<std::string> events;
};

// ---- easing ----

constexpr Ease kAllCurves[] = {
    Ease::linear,         Ease::easeInSine,    Ease::easeOutSine,   Ease::easeInOutSine,
    Ease::easeInOutCubic, Ease::easeInOutExpo, Ease::easeOutBounce, Ease::easeInBack,
    Ease::easeOutBack,    Ease::easeInOutBack,
};

TEST(Easing, EveryCurveStartsAndEndsExactly) {
    for (Ease c : kAllCurves) {
        SCOPED_TRACE(std::string(easeName(c)));
        EXPECT_EQ(ease(c, 0.0f), 0.0f);
        EXPECT_EQ(ease(c, 1.0f), 1.0f);
        EXPECT_EQ(ease(c, -0.5f), 0.0f);  // clamped time, not clamped value
        EXPECT_EQ(ease(c, 1.5f), 1.0f);
        EXPECT_EQ(ease(c, 0.0f, 2.0f), 0.0f);
        EXPECT_EQ(ease(c, 1.0f, 2.0f), 1.0f);
        Ease parsed{};
        // Turns the name back into a curve, so a name that easeName and parseEase spell
        // differently fails here.
        ASSERT_TRUE(parseEase(easeName(c), parsed));
        EXPECT_EQ(parsed, c);
    }
}

TEST(Easing, KnownValuesAndOvershoot) {
    struct Case {
        Ease curve;
        float t;
        float expected;
    };
    // The numbers follow from the usual formulas. easeInOutCubic at 0.25 is 4 × 0.25³ = 0.0625.
    // easeInBack at 0.5 is 0.5² × (2.70158 × 0.5 − 1.70158) = 0.25 × −0.35079 = −0.0876975, and
    // easeOutBack mirrors it to 1.0876975.
    const Case cases[] = {
        {Ease::linear, 0.25f, 0.25f},
        {Ease::easeInSine, 0.5f, 1.0f - 0.70710678f},
        {Ease::easeOutSine, 0.5f, 0.70710678f},
        {Ease::easeInOutSine, 0.5f, 0.5f},
        {Ease::easeInOutCubic, 0.25f, 0.0625f},
        {Ease::easeInOutExpo, 0.5f, 0.5f},
        {Ease::easeOutBounce, 0.5f, 0.765625f},
        // Back curves with the standard overshoot 1.70158 leave the 0..1 range.
        {Ease::easeInBack, 0.5f, -0.0876975f},
        {Ease::easeOutBack, 0.5f, 1.0876975f},
        {Ease::easeInOutBack, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(easeName(c.curve)));
        EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-5);
    }
    EXPECT_LT(ease(Ease::easeInBack, 0.3f), 0.0f);
    EXPECT_GT(ease(Ease::easeOutBack, 0.7f), 1.0f);
    // The overshoot factor scales the dip; 1 is the standard curve.
    EXPECT_LT(ease(Ease::easeInBack, 0.3f, 2.0f), ease(Ease::easeInBack, 0.3f));
    // The dip is below zero, so the comparisons run opposite ways: a factor above 1 gives a
    // smaller value and a factor below 1 a larger one.
    EXPECT_GT(ease(Ease::easeInBack, 0.3f, 0.5f), ease(Ease::easeInBack, 0.3f));
    // A factor just off 1 must nearly match the call without a factor, so a jump between the two
    // forms would show.
    EXPECT_NEAR(ease(Ease::easeInOutBack, 0.2f, 1.0001f), ease(Ease::easeInOutBack, 0.2f), 1e-4);
    Ease unknown = Ease::easeOutBack;
    // A failed parse must leave the output argument as it was, which is why it is preset to a real
    // curve and compared afterwards.
    EXPECT_FALSE(parseEase("easeOutElastic", unknown));
    EXPECT_EQ(unknown, Ease::easeOutBack);
}

TEST_F(TweenTest, TweensLandExactlyOnTheirEndsWithEveryCurve) {
    View& v = rt.createRoot("v");
    for (Ease c : kAllCurves) {
        SCOPED_TRACE(std::string(easeName(c)));
        // Each pass has to reset the position, because the previous curve left the view on the
        // target and the next tween would have no distance to cover.
        v.setLocalPosition({0.1f, -0.3f, 7.7f});
        tw.moveLocal(v, {0.7f, 1e-3f, -123.456f}, 0.3f).setEase(c);
        rt.step(0);  // started, no time gone
        EXPECT_EQ(v.localPosition(), Vec3(0.1f, -0.3f, 7.7f));
        // Added as exact values, three slices of 0.1f fall about 7e-9 short of 0.3f, yet the end
        // must be reached and hit exactly. A strict comparison of elapsed time with duration could
        // leave the tween unfinished here.
        run({0.1f, 0.1f, 0.1f});
        EXPECT_EQ(v.localPosition(), Vec3(0.7f, 1e-3f, -123.456f));
    }
}

TEST_F(TweenTest, BackCurvesOvershootUnclamped) {
    View& v = rt.createRoot("v");
    v.setLocalScale(Vec3(0.0f));
    float peak = 0;
    tw.scale(v, Vec3(1.0f), 1.0f).setEase(Ease::easeOutBack).onUpdate([&] {
        peak = std::max(peak, v.localScale().x);
    });
    // The slices must be fine enough to sample near the top of the curve, which lies at about t =
    // 0.58. At t = 0.6 the value is about 1.099, enough for the 1.09 limit below.
    for (int i = 0; i < 20; ++i) rt.step(0.05f);
    EXPECT_GT(peak, 1.09f);  // about 1.1 with the standard overshoot
    EXPECT_EQ(v.localScale(), Vec3(1.0f));
}

// ---- time slicing ----

// A mix of everything the game does, recording what completes and when.
struct Scenario {
    // The callbacks capture this, so the object must stay at one address and outlive every step
    // that may still run them.
    explicit Scenario(Runtime& rt) : tw(rt.tweens()) {
        View& a = rt.createRoot("a");
        View& b = rt.createRoot("b");
        View& c = rt.createRoot("c");
        this->a = &a;
        this->b = &b;
        this->c = &c;
        // A completion that starts another tween on the same view, from where the first ended.
        tw.moveLocal(a, {10, 20, 0}, 0.25f).setEase(Ease::easeInOutCubic).onComplete([this, &a] {
            mark("a");
            tw.moveLocalX(a, 30, 0.3f).setEase(Ease::easeOutBounce).onComplete([this] {
                mark("a2");
            });
        });
        // Delayed ping-pong with an overshooting curve: back at scale 1 after 0.2 + 2 × 0.3 s.
        tw.scale(b, Vec3(2.0f), 0.3f)
            .setDelay(0.2f)
            .setPingPong()
            .setEase(Ease::easeOutBack)
            .onComplete([this] { mark("b"); });
        // A sequence of three steps that hand leftover time on.
        Sequence seq = tw.sequence(c);
        const float ys[] = {5, -5, 0};
        for (int i = 0; i < 3; ++i) {
            seq.append(tw.moveLocalY(c, ys[i], 0.1f).onComplete([this, i] {
                mark("c" + std::to_string(i + 1));
            }));
        }
        seq.onComplete([this] { mark("c"); });
        // A delayed call that starts a value tween.
        tw.delayedCall(0.45f, [this] {
            mark("d");
            tw.value(0, 1, 0.2f, [this](float x) { value = x; })
                .setEase(Ease::easeInOutExpo)
                .onComplete([this] { mark("v"); });
        });
    }
    // Reads the manager's clock inside the callback. The expected times hold only if that clock
    // shows the moment the tween ended, not the end of the slice: with a single 5 s step, "c1"
    // must still be marked at 0.1.
    void mark(const std::string& what) {
        order.push_back(what);
        times.push_back(tw.time());
    }

    TweenManager& tw;
    View* a;
    View* b;
    View* c;
    // Starts outside the 0 to 1 range, so a value tween that never wrote anything can't be
    // mistaken for one that did.
    float value = -1;
    std::vector<std::string> order;
    std::vector<double> times;
};

// Runs the same scenario in a fresh runtime for each slicing and expects the same order, times and
// end state. Every slicing adds up to at least 1 s, past the last completion at 0.8.
TEST(TweenSlicing, SlicingDoesNotChangeTheOutcome) {
    const std::vector<std::vector<float>> slicings = {
        {1.0f},
        std::vector<float>(10, 0.1f),
        {0.013f, 0.3f, 0.087f, 0.2f, 0.05f, 0.35f},
        std::vector<float>(60, 1.0f / 60.0f),
        {5.0f},
    };
    const std::vector<std::string> order = {"c1", "c2", "a", "c3", "c", "d", "a2", "v", "b"};
    // Worked out from the scenario: a ends at 0.25 and its follow-up at 0.25 + 0.3 = 0.55; the
    // call at 0.45 starts a 0.2 s tween that ends at 0.65; b needs 0.2 + 2 × 0.3 = 0.8. The third
    // step and its sequence share 0.3, with the step reported first.
    const std::vector<double> times = {0.1, 0.2, 0.25, 0.3, 0.3, 0.45, 0.55, 0.65, 0.8};
    for (std::size_t i = 0; i < slicings.size(); ++i) {
        SCOPED_TRACE("slicing " + std::to_string(i));
        Services services;
        Runtime rt{services};
        Scenario s(rt);
        for (float dt : slicings[i]) rt.step(dt);
        EXPECT_EQ(s.order, order);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected length.
        ASSERT_EQ(s.times.size(), times.size());
        for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(s.times[k], times[k], 1e-5);
        EXPECT_EQ(s.a->localPosition(), Vec3(30, 20, 0));
        EXPECT_EQ(s.b->localScale(), Vec3(1.0f));
        EXPECT_EQ(s.c->localPosition(), Vec3(0, 0, 0));
        EXPECT_EQ(s.value, 1.0f);
        EXPECT_FALSE(rt.tweens().active());
    }
}

TEST_F(TweenTest, MidFlightValuesDoNotDependOnSlicing) {
    // The same 0.6 s in one step and in uneven steps: the chained tween got its leftover time.
    auto build = [](Runtime& r) {
        View& v = r.createRoot("v");
        r.tweens().moveLocalX(v, 10, 0.25f).onComplete([&r, &v] {
            r.tweens().moveLocalX(v, 20, 1.0f);
        });
        return &v;
    };
    View* one = build(rt);
    rt.step(0.6f);
    Services s2;
    Runtime other{s2};
    View* many = build(other);
    // The third slice runs from 0.21 to 0.30 and so crosses the end of the first tween at 0.25.
    for (float dt : {0.01f, 0.2f, 0.09f, 0.3f}) other.step(dt);
    // The first tween ends at x = 10 after 0.25 s, leaving 0.35 s of the second one's full second:
    // 10 + 0.35 × 10 = 13.5. Without the leftover time, the single step would stop at 10.
    EXPECT_NEAR(one->localPosition().x, 13.5f, 1e-4);
    EXPECT_NEAR(many->localPosition().x, one->localPosition().x, 1e-4);
}

TEST(TweenSlicing, DelayedStartReadsTheViewAtItsOwnMoment) {
    // Two tweens on the same view: the later one starts half way through the first and reads
    // y as the first has it at that moment, whatever the frames.
    for (const std::vector<float>& slices :
         {std::vector<float>{1.0f}, std::vector<float>(4, 0.25f), std::vector<float>{0.3f, 0.7f}}) {
        Services services;
        Runtime rt{services};
        View& v = rt.createRoot("title");
        rt.tweens().moveLocal(v, {10, 10, 0}, 1.0f);
        rt.tweens().moveLocalY(v, 20, 1.0f).setDelay(0.5f);
        for (float dt : slices) rt.step(dt);
        // At 0.5 s the first tween has y = 5, so the second runs from 5 to 20 and is half way at 1
        // s: 12.5. Reading the start at creation would give 10, and reading it after the first had
        // ended would give 15. Both tweens write y in the second half, so the later one's write
        // has to come last.
        EXPECT_NEAR(v.localPosition().y, 12.5f, 1e-4) << slices.size() << " slices";
    }
}

// ---- sequences ----

TEST_F(TweenTest, ShakeSequenceEndsExactlyInOneStep) {
    View& v = rt.createRoot("tile");
    v.setLocalPosition({3, 40, 0});
    const float b = v.localPosition().y;
    // The last two targets are the same, so the final step has no distance to cover but must still
    // take its time and report completion.
    const float targets[] = {b + 12, b - 12, b + 6, b - 6, b, b};
    Sequence seq = tw.sequence();
    for (int i = 0; i < 6; ++i) {
        seq.append(tw.moveLocalY(v, targets[i], 0.07f).onComplete([this, i] {
            log("step" + std::to_string(i));
        }));
    }
    seq.onComplete([this] { log("done"); });
    // As exact values, six times 0.07f is about 1.5e-8 more than 0.42f. The last step and the
    // sequence are still expected to finish in this one step.
    rt.step(0.42f);
    EXPECT_EQ(events, (std::vector<std::string>{"step0", "step1", "step2", "step3", "step4",
                                                "step5", "done"}));
    EXPECT_EQ(v.localPosition(), Vec3(3, b, 0));
    EXPECT_FALSE(tw.active());
}

TEST_F(TweenTest, SequenceStepsReadTheirStartWhenTheirTurnComes) {
    View& v = rt.createRoot("title");
    Sequence seq = tw.sequence(v);
    // Both moves are created while y is 0. If the second took its start value now, it would run
    // from 0 to 0 and the halfway check of 50 would fail. The timeline is: up until 0.5, gap until
    // 0.75, the last step's delay until 1.0, down until 1.5.
    seq.append(tw.moveLocal(v, {0, 100, 0}, 0.5f))
        .appendInterval(0.25f)
        .appendCallback([this] { log("gap over"); })
        .append(tw.moveLocal(v, {0, 0, 0}, 0.5f).setDelay(0.25f));
    rt.step(0.5f);
    EXPECT_EQ(v.localPosition(), Vec3(0, 100, 0));
    rt.step(0.25f);
    EXPECT_EQ(events, std::vector<std::string>{"gap over"});
    rt.step(0.25f + 0.25f);  // the step's own delay, then half way from 100 to 0
    EXPECT_NEAR(v.localPosition().y, 50.0f, 1e-3);
    rt.step(0.25f);
    EXPECT_EQ(v.localPosition(), Vec3(0, 0, 0));
    EXPECT_FALSE(tw.active());
}

TEST_F(TweenTest, AppendRejectsStartedTweensAndCycles) {
    View& v = rt.createRoot("v");
    Tween running = tw.moveLocalX(v, 10, 1.0f);
    rt.step(0.5f);
    Sequence seq = tw.sequence();
    // Neither append may take effect: the first tween is already half way, and a sequence can't be
    // its own step.
    seq.append(running).append(seq);
    Sequence outer = tw.sequence();
    outer.append(seq);
    seq.append(outer);  // would contain itself
    rt.step(0.5f);
    EXPECT_EQ(v.localPosition().x, 10.0f);  // kept running on its own
    // With its appends refused, seq has no steps, and outer holds only seq. Both must end instead
    // of staying alive for ever.
    EXPECT_FALSE(seq.alive());
    EXPECT_FALSE(outer.alive());
}

// ---- delay, ping-pong, loops ----

TEST_F(TweenTest, DelayedTweenStartsFromTheValueAtItsStart) {
    View& v = rt.createRoot("v");
    tw.moveLocalX(v, 10, 1.0f).setDelay(0.5f);
    rt.step(0.3f);
    EXPECT_EQ(v.localPosition().x, 0.0f);
    v.setLocalPosition({4, 0, 0});  // moved by someone else while the tween waits
    rt.step(0.7f);                  // 0.5 s into the tween
    // The start is read at 0.5 s, after the view was moved to 4, so half way is 4 + 0.5 × 6 = 7. A
    // start taken at creation would give 5.
    EXPECT_NEAR(v.localPosition().x, 7.0f, 1e-4);

    View& w = rt.createRoot("w");
    w.setLocalPosition({100, 0, 0});
    // An explicit start replaces the view's own value: half way is 5, where starting from the
    // current 100 would give 55.
    tw.moveLocalX(w, 10, 1.0f).setFrom(0.0f);
    rt.step(0.5f);
    EXPECT_NEAR(w.localPosition().x, 5.0f, 1e-4);
}

TEST_F(TweenTest, PingPongAndLoops) {
    View& v = rt.createRoot("v");
    v.setLocalScale(Vec3(1.0f));
    bool done = false;
    tw.scale(v, Vec3(2.0f), 0.5f).setPingPong().onComplete([&] { done = true; });
    const std::pair<float, float> pingPong[] = {{0.25f, 1.5f}, {0.25f, 2.0f}, {0.25f, 1.5f}};
    for (auto [dt, expected] : pingPong) {
        rt.step(dt);
        EXPECT_NEAR(v.localScale().x, expected, 1e-5);
        EXPECT_FALSE(done);  // completion only after the way back
    }
    rt.step(0.25f);
    EXPECT_TRUE(done);
    EXPECT_EQ(v.localScale(), Vec3(1.0f));

    float x = -1;
    int completions = 0;
    tw.value(0, 1, 0.2f, [&](float f) { x = f; }).setLoops(3).onComplete([&] { ++completions; });
    rt.step(0.3f);
    EXPECT_NEAR(x, 0.5f, 1e-5);  // second pass, half way
    // Brings the total to 0.59 s of the 3 × 0.2 = 0.6 s, so the completion must still be held
    // back. It comes once for all the passes together, not once per pass.
    rt.step(0.29f);
    EXPECT_EQ(completions, 0);
    rt.step(0.01f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(x, 1.0f);

    Tween forever = tw.value(0, 1, 0.1f, [&](float f) { x = f; }).setLoops(-1, LoopMode::pingPong);
    // A count of −1 loops without end. 1000.05 s is 10000.5 passes of 0.1 s, so the value is half
    // way through a pass. The tolerance is wide because the float rounding of both times adds up
    // over that many passes.
    rt.step(1000.05f);
    EXPECT_NEAR(x, 0.5f, 1e-2);
    EXPECT_TRUE(tw.active());
    forever.cancel();
    EXPECT_FALSE(tw.active());
}

// ---- cancelling ----

TEST_F(TweenTest, CancelAllOfAViewMidFlight) {
    View& v = rt.createRoot("v");
    View& other = rt.createRoot("other");
    int completions = 0;
    auto count = [&] { ++completions; };
    tw.moveLocal(v, {10, 10, 10}, 1.0f).onComplete(count);
    tw.scale(v, Vec3(3.0f), 1.0f).onComplete(count);
    tw.delayedCall(v, 0.8f, count);
    tw.value(v, 0, 1, 1.0f, [](float) {}).onComplete(count);
    Sequence seq = tw.sequence();  // unowned, but its step is on v
    seq.append(tw.moveLocalX(other, 5, 0.2f)).append(tw.moveLocalX(v, 5, 0.6f));
    seq.onComplete(count);
    Tween kept = tw.moveLocal(other, {1, 1, 1}, 1.0f).onComplete(count);

    rt.step(0.5f);
    EXPECT_TRUE(tw.hasTweens(v));
    // The five are the move, the scale, the bound delayed call, the value tween and one for the
    // sequence. By 0.5 s the sequence has finished its step on the other view and is in its step
    // on this one, so cancelling that step takes the whole sequence down without its completion.
    EXPECT_EQ(tw.cancelAll(v), 5);
    EXPECT_FALSE(tw.hasTweens(v));
    EXPECT_FALSE(seq.alive());
    const Vec3 frozen = v.localPosition();
    rt.step(1.0f);
    EXPECT_EQ(v.localPosition(), frozen);
    // Scale was half way from 1 to 3 when it was cancelled, and it stays there: cancelling neither
    // finishes nor rewinds a tween.
    EXPECT_NEAR(v.localScale().x, 2.0f, 1e-5);
    EXPECT_EQ(completions, 1);  // only the other view's tween
    EXPECT_FALSE(kept.alive());
    EXPECT_EQ(tw.cancelAll(v), 0);
}

TEST_F(TweenTest, StaleHandlesTouchNothing) {
    View& v = rt.createRoot("v");
    Tween none;
    // A default-made handle refers to no tween, yet the whole chain of setters must be callable
    // and do nothing.
    none.setEase(Ease::easeOutBack).setDelay(1).onComplete([] {}).cancel();
    EXPECT_FALSE(none.alive());

    Tween first = tw.moveLocalX(v, 1, 0.1f);
    rt.step(0.2f);
    EXPECT_FALSE(first.alive());
    Tween second = tw.moveLocalX(v, 5, 1.0f);  // likely in the freed slot
    first.cancel();
    // If the old handle reached the new tween, that one would start at 100 and loop without end,
    // so the final check on x would fail.
    first.setFrom(100.0f).setLoops(-1);
    EXPECT_TRUE(second.alive());
    rt.step(1.0f);
    EXPECT_EQ(v.localPosition().x, 5.0f);
}

TEST_F(TweenTest, ManyCancelsBetweenStepsKeepTheRestIntact) {
    // Enough cancels outside a step to sweep the ended ones before the next step.
    View& v = rt.createRoot("v");
    std::vector<Tween> tweens;
    int completions = 0;
    for (int i = 0; i < 300; ++i) {
        tweens.push_back(tw.value(v, 0, 1, 0.5f, [](float) {}).onComplete([&] { ++completions; }));
    }
    // Cancels two of every three, leaving the 100 whose index has remainder 2. The last round
    // starts at 297, so i + 1 stays in range.
    for (int i = 0; i < 300; i += 3) {
        tweens[i].cancel();
        tweens[i + 1].cancel();
    }
    for (int i = 0; i < 300; ++i) EXPECT_EQ(tweens[i].alive(), i % 3 == 2);
    EXPECT_EQ(tw.liveCount(), 100u);
    // Created after the mass cancel, so it also checks that a new tween gets a working place among
    // the survivors.
    Tween fresh = tw.moveLocalX(v, 3, 0.5f);
    rt.step(0.5f);
    EXPECT_EQ(completions, 100);
    EXPECT_EQ(v.localPosition().x, 3.0f);
    EXPECT_FALSE(fresh.alive());
}

// ---- destroyed targets ----

TEST_F(TweenTest, DestroyedTargetEndsItsTweensSilently) {
    View& v = rt.createRoot("v");
    View& child = v.createChild("child");
    int completions = 0;
    int values = 0;
    auto count = [&] { ++completions; };
    tw.moveWorld(child, {1, 2, 3}, 1.0f).onComplete(count);
    tw.value(child, 0, 1, 1.0f, [&](float) { ++values; }).onComplete(count);
    tw.delayedCall(v, 0.7f, count);
    Sequence seq = tw.sequence();
    // At 0.4 s this sequence is past its first step and inside the one on the child. Losing the
    // child must therefore end the sequence, although it is bound to no view itself.
    seq.append(tw.moveLocalX(rt.createRoot("elsewhere"), 1, 0.2f))
        .append(tw.scale(child, Vec3(0.0f), 1));
    seq.onComplete(count);
    tw.delayedCall(0.7f, count);  // bound to nothing: still runs

    rt.step(0.4f);
    v.destroy();  // the child goes with it
    // Taken after the destroy and before the next step, so a single late write to the destroyed
    // child's value tween would show as a difference.
    const int valuesBefore = values;
    rt.step(0.4f);
    rt.step(1.0f);
    EXPECT_EQ(values, valuesBefore);
    EXPECT_EQ(completions, 1);  // the unbound delayed call only
    EXPECT_FALSE(seq.alive());
    EXPECT_FALSE(tw.active());
}

TEST_F(TweenTest, DestroyOnCompleteRunsAfterTheCompletion) {
    View& coin = rt.createRoot("coin");
    // The handle is taken up front because the reference must not be used once the view is gone;
    // resolving the handle then gives null.
    const ViewHandle h = coin.handle();
    bool landed = false;
    bool spinCompleted = false;
    tw.moveWorld(coin, {5, 5, 0}, 0.5f).setDestroyOnComplete().onComplete([&] {
        landed = !coin.destroyPending();  // destroyed only after its own completion
    });
    tw.value(coin, 0, 1, 2.0f, [](float) {}).onComplete([&] { spinCompleted = true; });
    rt.step(0.6f);
    EXPECT_TRUE(landed);
    EXPECT_EQ(rt.resolve(h), nullptr);
    rt.step(2.0f);
    // The second tween had 1.5 s left when its view was destroyed, so it must end without
    // completing.
    EXPECT_FALSE(spinCompleted);
    EXPECT_FALSE(tw.active());
}

// ---- callbacks that change the tweens being run ----

TEST_F(TweenTest, CallbacksMayCancelTheirOwnAndOtherTweens) {
    View& v = rt.createRoot("v");
    int later = 0;
    // Completes first and cancels a tween of the same view due later in the same step.
    Tween victim = tw.moveLocalY(v, 9, 0.3f).onComplete([&] { ++later; });
    // Due at 0.1, while its victim is due at 0.3. The single 0.5 s step covers both, so the cancel
    // must take effect in the middle of that step.
    tw.moveLocalX(v, 1, 0.1f).onComplete([&] { victim.cancel(); });
    // Cancels itself from its own update and from its own value writes.
    Tween self;
    // The handle is declared first and captured by reference, because the callback needs a value
    // that is assigned only when the whole chain has returned.
    self = tw.scale(v, Vec3(2), 1.0f).onUpdate([&] { self.cancel(); }).onComplete([&] { ++later; });
    Tween writer;
    writer = tw.value(0, 1, 1.0f, [&](float f) {
                   // Lets a write of 0 pass, so the cancel comes from a write made once the tween
                   // has moved.
                   if (f > 0) writer.cancel();
               }).onComplete([&] { ++later; });
    rt.step(0.5f);
    EXPECT_FALSE(victim.alive());
    EXPECT_FALSE(self.alive());
    EXPECT_FALSE(writer.alive());
    rt.step(1.0f);
    EXPECT_EQ(later, 0);

    // A completion that cancels every tween of its own view, itself included.
    View& w = rt.createRoot("w");
    Tween a = tw.moveLocalX(w, 1, 0.1f);
    Tween b = tw.moveLocalY(w, 1, 0.5f);
    a.onComplete([&] {
        tw.cancelAll(w);
        tw.moveLocalZ(w, 4, 0.2f);  // and starts afresh at once
    });
    rt.step(0.2f);
    EXPECT_FALSE(b.alive());
    // The new tween begins at 0.1, when the old one completed, and has had 0.1 of its 0.2 s: half
    // of 4. The cancel must not catch a tween started after it in the same callback.
    EXPECT_NEAR(w.localPosition().z, 2.0f, 1e-4);
}

TEST_F(TweenTest, CallbacksMayStartTweensThatRunInTheSameStep) {
    View& v = rt.createRoot("v");
    tw.delayedCall(0.1f, [&] {
        log("first");
        // A delay of zero is due at the very moment it is made, so the inner call runs in the same
        // step and sees the clock at 100 ms, not at the step's end.
        tw.delayedCall(0, [&] {
            log("second at " + std::to_string(static_cast<int>(tw.time() * 1000 + 0.5)));
        });
        tw.moveLocalX(v, 10, 0.4f);
    });
    // An update hook that replaces itself and starts a tween: the new one waits a step.
    Tween hooked;
    hooked = tw.value(0, 1, 1.0f, [](float) {}).onUpdate([&] {
        log("update");
        // The hook replaces itself while it is running and then goes on to use its captures, so
        // the running function must be kept alive until it returns.
        hooked.onUpdate([&] { log("replaced"); });
        tw.moveLocalY(v, 5, 0.1f);
    });
    rt.step(0.3f);
    EXPECT_NEAR(v.localPosition().x, 5.0f, 1e-4);  // started at 0.1, 0.2 s in
    EXPECT_EQ(v.localPosition().y, 0.0f);
    rt.step(0.05f);
    // Started at the end of the previous step, it has had 0.05 of its 0.1 s: half of 5.
    EXPECT_NEAR(v.localPosition().y, 2.5f, 1e-4);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second at 100", "update", "replaced"}));
}

TEST_F(TweenTest, RunawayZeroDelayChainDoesNotHangAStep) {
    std::function<void()> again;
    int calls = 0;
    again = [&] {
        ++calls;
        tw.delayedCall(0, again);
    };
    tw.delayedCall(0, again);
    rt.step(0.016f);
    // Each call schedules another at the same moment, so time never moves on and the step has to
    // cut the chain off itself. The limit must still leave room for more than a thousand calls.
    EXPECT_GT(calls, 1000);
    tw.clear();
    EXPECT_FALSE(tw.active());
}

// ---- other targets and the manager's view of things ----

TEST_F(TweenTest, WorldPositionScaleAndPropertyTweens) {
    View& canvas = rt.createCanvas("Canvas");
    View& icon = canvas.createChild("icon");
    tw.moveWorld(icon, {2, -3, 90}, 0.5f);
    rt.step(0.5f);
    // World 2 comes out as local 200, so one world unit is 100 canvas units here and the tween
    // must convert through the parent.
    EXPECT_NEAR(icon.localPosition().x, 200.0f, 1e-3);
    EXPECT_NEAR(icon.localPosition().y, -300.0f, 1e-3);
    tw.moveWorld(icon, Axis::y, 0, 0.5f);
    rt.step(0.5f);
    // The single-axis form must leave x where the earlier move put it.
    EXPECT_NEAR(icon.worldPosition().x, 2.0f, 1e-5);
    EXPECT_NEAR(icon.worldPosition().y, 0.0f, 1e-5);

    float alpha = 0.25f;
    tw.property(
        icon, [&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 1.0f);
    alpha = 0.5f;  // read when it starts, not when it is made
    rt.step(0.5f);
    // Half way from 0.5 to 1 is 0.75; a start read at creation would give 0.625.
    EXPECT_NEAR(alpha, 0.75f, 1e-5);
    rt.step(0.5f);
    EXPECT_EQ(alpha, 1.0f);
}

TEST_F(TweenTest, ActiveWhileAnythingIsPendingOrRunning) {
    View& v = rt.createRoot("v");
    EXPECT_FALSE(tw.active());
    tw.delayedCall(0.5f, [] {});
    EXPECT_TRUE(tw.active());
    rt.step(0.5f);
    EXPECT_FALSE(tw.active());
    Tween t = tw.moveLocalX(v, 1, 0.2f).setEase(Ease::easeInBack);
    t.setEase(Ease::linear);  // changed after it was returned, before it starts
    rt.step(0.1f);
    // The linear curve gives 0.5 at half time. With the replaced curve, x would be below zero
    // here.
    EXPECT_NEAR(v.localPosition().x, 0.5f, 1e-5);
    rt.step(-1.0f);  // nonsense time is no time
    rt.step(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(v.localPosition().x, 0.5f, 1e-5);
    // The clock holds only 0.5 + 0.1. Had the NaN been added, every later time comparison would be
    // false and no tween could end.
    EXPECT_NEAR(tw.time(), 0.6, 1e-6);
}

// Components make tweens in start(); they advance in the same frame's tween step.
class Spinner : public Component {
  protected:
    void start() override { runtime().tweens().moveLocalX(view(), 1, 1.0f); }
};

TEST_F(TweenTest, TweenFromAComponentStartAdvancesThatFrame) {
    View& v = rt.createRoot("v");
    v.addComponent<Spinner>();
    rt.step(0.25f);
    // No curve is set, so a quarter of the time giving a quarter of the way also fixes linear as
    // the default.
    EXPECT_NEAR(v.localPosition().x, 0.25f, 1e-5);
}

TEST_F(TweenTest, RuntimeTeardownWithPendingTweens) {
    // Components cancel in onDestroy while the runtime goes away; nothing may dangle.
    class Canceller : public Component {
      protected:
        void start() override {
            runtime().tweens().moveLocalX(view(), 1, 10.0f);
            runtime().tweens().delayedCall(view(), 10.0f, [] {});
        }
        // Runs while the runtime is being torn down, so the tween manager must still be usable
        // when the components get this call.
        void onDestroy() override { runtime().tweens().cancelAll(view()); }
    };
    auto local = std::make_unique<Runtime>(services);
    local->createRoot("v").addComponent<Canceller>();
    local->createRoot("w").markPersistent();
    // One step is needed for start() to run; without it there would be no tweens pending at
    // teardown.
    local->step(0.1f);
    EXPECT_TRUE(local->tweens().active());
    // The teardown itself is the test: nothing is asserted afterwards, and it has to finish
    // without a crash.
    local.reset();
}

}  // namespace
}  // namespace lp
