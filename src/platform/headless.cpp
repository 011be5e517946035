/*
 * Wires the test services into a Runtime and drives it without a window. The input helpers convert
 * a canvas point to screen pixels, queue it on the input system and then run one frame, which
 * delivers it. Each advance steps the runtime first, then the wall clock and the audio device by
 * the same length. run() repeats those three calls itself instead of using frame(), because its
 * last slice may be shorter.
 */
#include "platform/headless.h"

#include <atomic>
#include <chrono>

#include "platform/camera.h"
#include "platform/input.h"
#include "platform/timestamp.h"
#include "platform/tree_dump.h"

namespace lp {

namespace {
std::filesystem::path freshTempDir() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        // The shared counter keeps names apart when two calls read the same clock stamp.
        // create_directories returns true only if it made the directory, so a name already taken
        // leads to another try.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        auto dir = base / ("lumopath-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        std::error_code ec;
        if (std::filesystem::create_directories(dir, ec)) return dir;
    }
}
}  // namespace

// A startTime of 0 means unset, so a start at zero itself cannot be asked for.
HeadlessRuntime::HeadlessRuntime(HeadlessOptions options)
    : options_(std::move(options)),
      clock_(options_.startTime ? options_.startTime
                                : timestamp::makeLocal(timestamp::fromCivil(2026, 6, 1, 12))),
      random_(options_.seed) {
    if (options_.dataDir.empty()) {
        dataDir_ = freshTempDir();
        ownsDataDir_ = true;
    } else {
        dataDir_ = options_.dataDir;
    }
    files_ = std::make_unique<DiskFileSystem>(dataDir_);
    // Runtime is built from these pointers to members, so they are filled in first and must
    // outlive it.
    services_.clock = &clock_;
    services_.random = &random_;
    services_.files = files_.get();
    services_.urls = &urls_;
    services_.ads = &ads_;
    services_.audioDevice = &audio_;
    runtime_ = std::make_unique<Runtime>(services_);
    runtime_->camera().setScreenSize(options_.screenWidth, options_.screenHeight);
}

HeadlessRuntime::~HeadlessRuntime() {
    runtime_.reset();  // components save and let go of the services first
    // Only a directory made here is deleted; one passed in by the caller stays. Failure goes into
    // ec and is ignored rather than thrown out of the destructor.
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void HeadlessRuntime::frame() {
    const double dt = options_.frameSeconds;
    runtime_->step(static_cast<float>(dt));
    clock_.advanceSeconds(dt);
    audio_.advance(static_cast<float>(dt));
}

void HeadlessRuntime::run(double seconds) {
    // Compare against the target time rather than summing, so long runs do not drift.
    const double end = runtime_->time() + seconds;
    // The margin stops rounding from adding a sliver of a frame at the end. With 1/60 s frames,
    // run(0.04) makes two full steps and one of about 0.0067 s.
    while (runtime_->time() < end - 1e-9) {
        const double dt = std::min(options_.frameSeconds, end - runtime_->time());
        runtime_->step(static_cast<float>(dt));
        clock_.advanceSeconds(dt);
        audio_.advance(static_cast<float>(dt));
    }
}

Vec2 HeadlessRuntime::toScreen(Vec2 canvas) const {
    return runtime_->camera().canvasToScreen(canvas);
}

void HeadlessRuntime::press(Vec2 canvas, int pointer) {
    runtime_->input().pointerDown(pointer, toScreen(canvas));
    frame();
}

void HeadlessRuntime::move(Vec2 canvas, int pointer) {
    runtime_->input().pointerMove(pointer, toScreen(canvas));
    frame();
}

void HeadlessRuntime::release(Vec2 canvas, int pointer) {
    runtime_->input().pointerUp(pointer, toScreen(canvas));
    frame();
}

// With points (0, 0) and (60, 0) and 6 steps, the moves land at x = 10, 20 and so on to 60: eight
// frames with the press and release. A single point gives a press and a release with no moves.
void HeadlessRuntime::drag(const std::vector<Vec2>& points, int stepsPerLeg) {
    if (points.empty()) return;
    press(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        for (int s = 1; s <= stepsPerLeg; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(stepsPerLeg);
            move(points[i - 1] + (points[i] - points[i - 1]) * t);
        }
    }
    release(points.back());
}

Vec2 HeadlessRuntime::canvasCenter(const View& view) const {
    const Rect r = view.localRect();
    const Vec3 local{r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f};
    const Vec3 world = Vec3(view.worldMatrix() * glm::vec4(local, 1.0f));
    return worldToCanvas(world);
}

void HeadlessRuntime::tap(const View& view) {
    // Taken once, before the press: that frame may move or destroy the view, and the release must
    // land on the same spot.
    const Vec2 c = canvasCenter(view);
    press(c);
    release(c);
}

nlohmann::json HeadlessRuntime::dump() {
    return dumpTree(*runtime_, runtime_->time());
}

}  // namespace lp
