#pragma once
// A whole runtime without a window: test services (settable clock, seeded random, a
// temporary data directory, recording URL opener and audio device, scripted ads), a virtual
// clock, synthetic pointer input in canvas units, and the tree dump of what is on screen.
// Tests and tools drive the real game loop through it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads_sdk.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"

namespace lp {

struct HeadlessOptions {
    // Empty: a fresh temporary directory, removed again with the runtime.
    std::filesystem::path dataDir;
    std::uint32_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // Local wall-clock start: 2026-06-01 12:00.
    std::uint64_t startTime = 0;
    double frameSeconds = 1.0 / 60.0;
};

class HeadlessRuntime {
  public:
    explicit HeadlessRuntime(HeadlessOptions options = {});
    ~HeadlessRuntime();
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    Runtime& runtime() { return *runtime_; }
    SettableClock& clock() { return clock_; }
    SeededRandom& random() { return random_; }
    DiskFileSystem& files() { return *files_; }
    RecordingUrlOpener& urls() { return urls_; }
    ScriptedAdsSdk& ads() { return ads_; }
    RecordingAudioDevice& audio() { return audio_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // One frame of the configured length; the wall clock moves with the virtual one.
    void frame();
    // Frames until `seconds` of virtual time have passed (the last one may be shorter).
    void run(double seconds);
    double time() const { return runtime_->time(); }

    // Pointer input at canvas units (origin top-left, y down), each followed by one frame.
    void press(Vec2 canvas, int pointer = 0);
    void move(Vec2 canvas, int pointer = 0);
    void release(Vec2 canvas, int pointer = 0);
    // Press at the first point, glide through the others in `stepsPerLeg` moves each (one
    // frame apart), release at the last.
    void drag(const std::vector<Vec2>& points, int stepsPerLeg = 6);
    // Press and release at a view's centre.
    void tap(const View& view);
    // The centre of a view's rectangle in canvas units.
    Vec2 canvasCenter(const View& view) const;

    nlohmann::json dump();

  private:
    Vec2 toScreen(Vec2 canvas) const;

    HeadlessOptions options_;
    std::filesystem::path dataDir_;
    bool ownsDataDir_ = false;
    SettableClock clock_;
    SeededRandom random_;
    std::unique_ptr<DiskFileSystem> files_;
    RecordingUrlOpener urls_;
    ScriptedAdsSdk ads_;
    RecordingAudioDevice audio_;
    Services services_;
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace lp
