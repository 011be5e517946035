#pragma once
// Placeholder: the tween manager. Replaced by the real one.
namespace lp {
class Runtime;
class TweenManager {
  public:
    explicit TweenManager(Runtime& runtime) : runtime_(runtime) {}
    void step(float /*seconds*/) {}
    bool active() const { return false; }

  private:
    [[maybe_unused]] Runtime& runtime_;
};
}  // namespace lp
