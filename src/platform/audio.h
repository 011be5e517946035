#pragma once
// Placeholder: the audio model. Replaced by the real one.
namespace lp {
class AudioDevice;
class AudioSystem {
  public:
    explicit AudioSystem(AudioDevice* device) : device_(device) {}

  private:
    [[maybe_unused]] AudioDevice* device_;
};
}  // namespace lp
