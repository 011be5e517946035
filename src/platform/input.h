#pragma once
// Placeholder: pointer input. Replaced by the real one.
namespace lp {
class Runtime;
class InputSystem {
  public:
    explicit InputSystem(Runtime& runtime) : runtime_(runtime) {}
    void dispatch() {}
    bool active() const { return false; }

  private:
    [[maybe_unused]] Runtime& runtime_;
};
}  // namespace lp
