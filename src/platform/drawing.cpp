/*
 * Holds the state behind gradient lines and particle bursts and hands the drawing itself to a
 * DrawEmitter. A gradient cleans and sorts its keys when they are set, so evaluating it is a
 * binary search plus a linear blend. The line's setters return early when nothing changes and
 * otherwise request a redraw. A burst creates its particle states once, from start or the first
 * update; after that each update ages them, drops the expired ones and rebuilds the list that
 * particles() exposes.
 */
#include "platform/drawing.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/draw_list.h"
#include "platform/runtime.h"

namespace lp {

// ---------------------------------------------------------------------------------------
// ColorGradient

namespace {

template <class Key>
void sortKeys(std::vector<Key>& keys) {
    // Times must be finite before sorting, since a NaN would break the ordering that both the sort
    // and upperKey's binary search need. The sort is stable, so keys sharing a time keep their
    // given order: two keys at 0.5 make a hard step, with the later one holding from t = 0.5 on.
    for (auto& k : keys) k.time = std::isfinite(k.time) ? std::clamp(k.time, 0.0f, 1.0f) : 0.0f;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Index of the first key whose time is above t (keys sorted), for interpolation.
template <class Key>
std::size_t upperKey(const std::vector<Key>& keys, float t) {
    // 0 means t lies before every key, size() means at or past the last one. With keys at 0, 0.5
    // and 1, t = 0.5 gives 2 and t = 1 gives 3.
    return static_cast<std::size_t>(
        std::upper_bound(keys.begin(), keys.end(), t,
                         [](float v, const Key& k) { return v < k.time; }) -
        keys.begin());
}

float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}

}  // namespace

ColorGradient::ColorGradient(std::vector<GradientColorKey> colorKeys,
                             std::vector<GradientAlphaKey> alphaKeys) {
    setKeys(std::move(colorKeys), std::move(alphaKeys));
}

ColorGradient ColorGradient::solid(Color color) {
    // The alpha goes in as its own key because evaluate ignores the alpha of colour keys. One key
    // at time 0 is enough, as the last key holds for every later t.
    return ColorGradient({{color, 0.0f}}, {{color.a, 0.0f}});
}

void ColorGradient::setKeys(std::vector<GradientColorKey> colorKeys,
                            std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    sortKeys(colorKeys_);
    sortKeys(alphaKeys_);
}

Color ColorGradient::evaluate(float t) const {
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    Color out{1, 1, 1, 1};
    if (!colorKeys_.empty()) {
        const std::size_t hi = upperKey(colorKeys_, t);
        if (hi == 0) {
            out = colorKeys_.front().color;
        } else if (hi == colorKeys_.size()) {
            out = colorKeys_.back().color;
        } else {
            const auto& a = colorKeys_[hi - 1];
            const auto& b = colorKeys_[hi];
            // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.25. The upper key is strictly later than
            // t, so the divisor is never zero, even with duplicate times.
            const float f = (t - a.time) / (b.time - a.time);  // b.time > t >= a.time
            out = {lerp(a.color.r, b.color.r, f), lerp(a.color.g, b.color.g, f),
                   lerp(a.color.b, b.color.b, f)};
        }
    }
    // Copying an end key's colour also copied its alpha, which must not leak into the result.
    out.a = 1.0f;
    if (!alphaKeys_.empty()) {
        const std::size_t hi = upperKey(alphaKeys_, t);
        if (hi == 0) {
            out.a = alphaKeys_.front().alpha;
        } else if (hi == alphaKeys_.size()) {
            out.a = alphaKeys_.back().alpha;
        } else {
            const auto& a = alphaKeys_[hi - 1];
            const auto& b = alphaKeys_[hi];
            out.a = lerp(a.alpha, b.alpha, (t - a.time) / (b.time - a.time));
        }
    }
    return out;
}

// Compares the stored keys, after clamping and sorting, and not the look: gradients that evaluate
// alike from different keys count as different. The four-iterator std::equal also handles lists of
// different length.
bool ColorGradient::operator==(const ColorGradient& o) const {
    auto sameColor = [](const GradientColorKey& a, const GradientColorKey& b) {
        return a.time == b.time && a.color == b.color;
    };
    auto sameAlpha = [](const GradientAlphaKey& a, const GradientAlphaKey& b) {
        return a.time == b.time && a.alpha == b.alpha;
    };
    return std::equal(colorKeys_.begin(), colorKeys_.end(), o.colorKeys_.begin(),
                      o.colorKeys_.end(), sameColor) &&
           std::equal(alphaKeys_.begin(), alphaKeys_.end(), o.alphaKeys_.begin(),
                      o.alphaKeys_.end(), sameAlpha);
}

// ---------------------------------------------------------------------------------------
// PolylineRenderer

void PolylineRenderer::changed() {
    runtime().requestRedraw();
}

void PolylineRenderer::setPositionCount(std::size_t count) {
    if (count == points_.size()) return;
    points_.resize(count, Vec3(0.0f));
    changed();
}

Vec3 PolylineRenderer::position(std::size_t index) const {
    return index < points_.size() ? points_[index] : Vec3(0.0f);
}

void PolylineRenderer::setPosition(std::size_t index, Vec3 p) {
    if (index >= points_.size() || points_[index] == p) return;
    points_[index] = p;
    changed();
}

void PolylineRenderer::setPositions(std::vector<Vec3> points) {
    if (points == points_) return;
    points_ = std::move(points);
    changed();
}

void PolylineRenderer::setUseWorldSpace(bool value) {
    if (worldSpace_ == value) return;
    worldSpace_ = value;
    changed();
}

void PolylineRenderer::setWidth(float value) {
    // The finite test comes first so that NaN and infinity end up as 0, which makes visible()
    // false.
    value = std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
    if (width_ == value) return;
    width_ = value;
    changed();
}

void PolylineRenderer::setColorGradient(ColorGradient gradient) {
    if (gradient == gradient_) return;
    gradient_ = std::move(gradient);
    changed();
}

void PolylineRenderer::setRoundJoins(bool value) {
    if (roundJoins_ == value) return;
    roundJoins_ = value;
    changed();
}

void PolylineRenderer::setRoundCaps(bool value) {
    if (roundCaps_ == value) return;
    roundCaps_ = value;
    changed();
}

void PolylineRenderer::setSortingOrder(int value) {
    if (sortingOrder_ == value) return;
    sortingOrder_ = value;
    changed();
}

std::vector<Vec3> PolylineRenderer::worldPositions() const {
    if (worldSpace_) return points_;
    const Mat4 m = view().worldMatrix();
    std::vector<Vec3> out;
    out.reserve(points_.size());
    // w = 1 makes the matrix's translation apply to the points.
    for (const Vec3& p : points_) out.push_back(Vec3(m * glm::vec4(p, 1.0f)));
    return out;
}

float PolylineRenderer::length() const {
    float total = 0;
    for (std::size_t i = 1; i < points_.size(); ++i)
        total += glm::distance(points_[i - 1], points_[i]);
    return total;
}

std::vector<float> PolylineRenderer::pointParameters() const {
    std::vector<float> out(points_.size(), 0.0f);
    // A lone point stays at 0; the index fallback below would divide by zero for it.
    if (points_.size() < 2) return out;
    const float total = length();
    if (total <= 0.0f) {
        // All points coincide, so they are spread by index: four points get 0, 1/3, 2/3 and 1.
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = float(i) / float(out.size() - 1);
        return out;
    }
    float run = 0;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        run += glm::distance(points_[i - 1], points_[i]);
        // Points at x = 0, 1 and 4 have a total of 4 and get 0, 0.25 and 1.
        out[i] = run / total;
    }
    // Pins the end exactly, whatever rounding the running sum picked up.
    out.back() = 1.0f;
    return out;
}

// ---------------------------------------------------------------------------------------
// ParticleBurst

ParticleBurst::ParticleBurst(ParticleDefinition definition, std::function<float()> uniform)
    : def_(std::move(definition)), uniform_(std::move(uniform)) {
    setWantsUpdate(true);
}

void ParticleBurst::setStartColor(Color color) {
    if (startColor_ == color) return;
    startColor_ = color;
    // Rebuilds the live list now, so particles in flight change colour without waiting for the
    // next update.
    refresh();
}

float ParticleBurst::random01() {
    float u;
    if (uniform_) {
        u = uniform_();
    } else {
        // 24 bits of the fixed generator: the same on every standard library.
        u = static_cast<float>(fallback_() >> 8) / static_cast<float>(1u << 24);
    }
    // An injected source may return anything; emit takes a square root of this value, so it must
    // not be negative.
    return std::isfinite(u) ? std::clamp(u, 0.0f, 1.0f) : 0.0f;
}

float ParticleBurst::draw(FloatRange r) {
    // Reversed ranges are accepted: {5, 2} draws from 2 to 5.
    const float lo = std::min(r.min, r.max);
    const float hi = std::max(r.min, r.max);
    return lo + (hi - lo) * random01();
}

void ParticleBurst::start() {
    emit();
}

void ParticleBurst::emit() {
    // Both start and update may call this, and only the first call creates particles.
    if (emitted_) return;
    emitted_ = true;
    const Vec3 origin = view().worldPosition();
    // A negative count would turn into a huge size in the reserve below.
    const int count = std::max(def_.count, 0);
    states_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        State s;
        // Each particle takes six random values in a fixed order: angle, speed, radius, place,
        // size, lifetime. Reordering these lines changes what a seeded source produces.
        const float angle = glm::radians(def_.direction + (random01() - 0.5f) * def_.spread);
        const float speed = draw(def_.speed);
        s.velocity = Vec3(std::cos(angle), std::sin(angle), 0.0f) * speed;
        // sqrt keeps the start points even over the disc instead of bunched at its centre.
        const float r = def_.radius * std::sqrt(random01());
        const float a = random01() * glm::two_pi<float>();
        // The origin is fixed here, so moving the view later does not drag the particles along.
        s.origin = origin + Vec3(std::cos(a) * r, std::sin(a) * r, 0.0f);
        s.startSize = std::max(draw(def_.size), 0.0f);
        s.lifetime = draw(def_.lifetime);
        states_.push_back(s);
    }
    refresh();
}

void ParticleBurst::update(float seconds) {
    if (!emitted_) emit();
    if (seconds > 0.0f) {
        for (State& s : states_) s.age += seconds;
    }
    // Runs before refresh so that only survivors are listed. A lifetime of zero or less expires
    // here at once, even when no time has passed.
    std::erase_if(states_, [](const State& s) { return s.age >= s.lifetime; });
    refresh();
    // A burst with a count of 0 also ends here, on its first update.
    if (states_.empty() && !view().destroyPending()) view().destroy();
}

void ParticleBurst::refresh() {
    // The entries are rewritten each time, so pointers to single particles must not be kept across
    // updates.
    live_.clear();
    live_.reserve(states_.size());
    for (const State& s : states_) {
        // Closed form, so the path does not depend on how the frames slice the time.
        const float life = s.lifetime > 0.0f ? std::clamp(s.age / s.lifetime, 0.0f, 1.0f) : 1.0f;
        Particle p;
        // With an upward speed of 5, gravity -9.8 and age 0.5, the rise is 2.5 - 1.225 = 1.275.
        p.position = s.origin + s.velocity * s.age + 0.5f * def_.gravity * s.age * s.age;
        p.size = s.startSize * lerp(1.0f, def_.endSizeScale, life);
        p.color = startColor_;
        // Scales the start colour's own alpha: 0.5 at half life becomes 0.25.
        if (def_.fadeOut) p.color.a *= 1.0f - life;
        p.age = s.age;
        p.lifetime = s.lifetime;
        live_.push_back(p);
    }
}

void PolylineRenderer::emitDraw(DrawEmitter& out) const {
    out.polyline(*this);
}

void ParticleBurst::emitDraw(DrawEmitter& out) const {
    out.particles(*this);
}

}  // namespace lp
