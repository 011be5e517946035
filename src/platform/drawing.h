#pragma once
// Drawing extras that the backend renders: a polyline with a colour gradient, and a
// one-shot particle burst that removes its own view when its last particle dies.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/view.h"

namespace lp {

// Colour and alpha keyed separately along 0..1. Between two keys the value is interpolated
// linearly; before the first key and after the last the end key holds. Keys may be given in
// any order. No colour keys: white; no alpha keys: opaque.
struct GradientColorKey {
    Color color;  // its alpha is not used
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class ColorGradient {
  public:
    ColorGradient() = default;  // white, opaque
    ColorGradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    static ColorGradient solid(Color color);  // one colour, its own alpha

    void setKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

    Color evaluate(float t) const;  // t is clamped to 0..1
    bool operator==(const ColorGradient&) const;

  private:
    std::vector<GradientColorKey> colorKeys_;  // sorted by time
    std::vector<GradientAlphaKey> alphaKeys_;  // sorted by time
};

// A line through a list of points. Points are in world space by default (the view's
// transform is then ignored), or in the view's local space. The gradient runs along the
// line's length: t = 0 at the first point, 1 at the last.
class PolylineRenderer : public Component {
  public:
    void emitDraw(DrawEmitter& out) const override;
    std::size_t positionCount() const { return points_.size(); }
    void setPositionCount(std::size_t count);     // new points start at the origin
    Vec3 position(std::size_t index) const;       // the origin when out of range
    void setPosition(std::size_t index, Vec3 p);  // out of range: ignored
    const std::vector<Vec3>& positions() const { return points_; }
    void setPositions(std::vector<Vec3> points);

    bool useWorldSpace() const { return worldSpace_; }
    void setUseWorldSpace(bool value);
    float width() const { return width_; }  // in the units of the points' space
    void setWidth(float value);             // negative counts as 0
    const ColorGradient& colorGradient() const { return gradient_; }
    void setColorGradient(ColorGradient gradient);
    bool roundJoins() const { return roundJoins_; }
    void setRoundJoins(bool value);
    bool roundCaps() const { return roundCaps_; }
    void setRoundCaps(bool value);
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int value);

    // What the backend draws.
    Color colorAt(float t) const { return gradient_.evaluate(t); }
    std::vector<Vec3> worldPositions() const;
    // Each point's place along the line, 0..1 by length (by index when the line has no
    // length), for colouring vertices.
    std::vector<float> pointParameters() const;
    float length() const;  // in the points' space
    bool visible() const { return isActiveAndEnabled() && points_.size() >= 2 && width_ > 0; }

  private:
    void changed();

    std::vector<Vec3> points_;
    bool worldSpace_ = true;
    float width_ = 0.1f;
    ColorGradient gradient_;
    bool roundJoins_ = false;
    bool roundCaps_ = false;
    int sortingOrder_ = 0;
};

// Ranges are inclusive of min, drawn uniformly.
struct FloatRange {
    float min = 0;
    float max = 0;
};

enum class ParticleShape { Circle, Square, Sprite };

// One burst, in world units and seconds. Particles leave the view's world position (within
// `radius`) in the x-y plane, around `direction` (degrees, 0 = +x, 90 = up) within `spread`.
struct ParticleDefinition {
    int count = 24;
    FloatRange lifetime{0.4f, 0.8f};
    FloatRange speed{2.0f, 5.0f};
    FloatRange size{0.1f, 0.25f};  // diameter
    Vec3 gravity{0.0f, -9.8f, 0.0f};
    float direction = 90.0f;
    float spread = 360.0f;
    float radius = 0.0f;
    bool fadeOut = true;        // alpha falls to 0 over each particle's life
    float endSizeScale = 1.0f;  // size at death, as a share of the start size
    ParticleShape shape = ParticleShape::Circle;
    std::string sprite;  // for ParticleShape::Sprite
};

class ParticleBurst : public Component {
  public:
    // `uniform` returns values in [0, 1); none: a std::mt19937 with a fixed seed, so runs
    // without an injected generator repeat exactly.
    explicit ParticleBurst(ParticleDefinition definition, std::function<float()> uniform = {});
    void emitDraw(DrawEmitter& out) const override;

    const ParticleDefinition& definition() const { return def_; }
    Color startColor() const { return startColor_; }
    void setStartColor(Color color);  // also recolours particles already in flight
    void setRandomSource(std::function<float()> uniform) { uniform_ = std::move(uniform); }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int value) { sortingOrder_ = value; }

    struct Particle {
        Vec3 position;  // world space
        float size = 0;
        Color color;
        float age = 0;
        float lifetime = 0;
    };
    // The live particles as of the last update; empty before the burst is emitted.
    const std::vector<Particle>& particles() const { return live_; }
    bool emitted() const { return emitted_; }

    static constexpr std::uint32_t kDefaultSeed = 0x5EED;

  protected:
    void start() override;  // the burst fires before the first frame
    void update(float seconds) override;

  private:
    struct State {
        Vec3 origin;
        Vec3 velocity;
        float startSize = 0;
        float lifetime = 0;
        float age = 0;
    };
    float random01();
    float draw(FloatRange r);
    void emit();
    void refresh();

    ParticleDefinition def_;
    std::function<float()> uniform_;
    std::mt19937 fallback_{kDefaultSeed};
    Color startColor_;
    int sortingOrder_ = 0;
    bool emitted_ = false;
    std::vector<State> states_;
    std::vector<Particle> live_;
};

}  // namespace lp
