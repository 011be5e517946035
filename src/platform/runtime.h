#pragma once
// The runtime: owns the view tree, the scenes and every engine subsystem, and runs one
// whole frame per step(). Tests drive it with a virtual clock; the desktop backend with
// real time. Frame order: input, ad SDK events, pending starts, updates, tweens and delayed calls,
// deferred destroys, scene switch (rendering is the backend's, after step()).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class TweenManager;
class InputSystem;
class Camera;
class AudioSystem;
struct Services;

// A recipe for a fresh subtree. `build` fills the new root view (already named after the
// template) with children and components. The facts below can be read without cloning.
struct Template {
    std::string name;
    std::function<void(View& root)> build;
    Color color;         // the main image's colour (e.g. a tile's), for code that only reads it
    std::string sprite;  // the main image's sprite name, if any
};

using SceneBuilder = std::function<void(Runtime&)>;

class Runtime {
  public:
    // `services` must outlive the runtime; see services.h for the test and real sets.
    explicit Runtime(Services& services);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // One whole frame of `seconds` of virtual time.
    void step(float seconds);
    double time() const { return time_; }
    std::uint64_t frame() const { return frame_; }

    // Views. A root belongs to the current scene unless marked persistent.
    View& createRoot(std::string name);
    // A root laid out as the reference canvas: 1080 x 1920 units in the plane z = 90,
    // 100 units to a world unit.
    View& createCanvas(std::string name);
    const std::vector<std::unique_ptr<View>>& roots() const { return roots_; }
    std::vector<View*> rootsInDrawOrder() const;
    View* resolve(ViewHandle handle) const;
    // First active view with this name, searching every root in draw order, depth first.
    View* find(std::string_view name) const;

    // Templates: a fresh subtree under `parent` (null: a new root).
    View& instantiate(const Template& tmpl, View* parent);

    // Scenes: loading happens at the end of the current frame.
    void registerScene(std::string name, SceneBuilder builder);
    void loadScene(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }

    // Creation batches: components added inside one are awoken together when the
    // outermost batch closes, after the whole subtree exists.
    void beginBatch() { ++batchDepth_; }
    void endBatch();

    // Subsystems.
    TweenManager& tweens() { return *tweens_; }
    InputSystem& input() { return *input_; }
    const InputSystem& input() const { return *input_; }
    Camera& camera() { return *camera_; }
    const Camera& camera() const { return *camera_; }
    AudioSystem& audio() { return *audio_; }
    Services& services() { return services_; }
    const Services& services() const { return services_; }

    // Frame pacing hints for the backend.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    void requestRedraw() { redraw_ = true; }
    // Whether anything moves or changed this frame (tweens, updates, input, a redraw request).
    bool needsRedraw() const;
    // Whether something moves on its own this frame (a running tween, an updating component):
    // the next frame will show it further on.
    bool moving() const;
    // Seconds until the next frame must run: 0 while anything moves or waits for this frame's
    // work, else the time to the soonest pending tween, delayed call or ad timer; infinity when
    // nothing is pending (only an event can change the screen).
    double secondsToNextDeadline() const;
    void clearRedraw() { redraw_ = false; }

  private:
    friend class View;
    friend class Component;

    ViewHandle allocateHandle(View* view);
    void releaseHandle(ViewHandle handle);
    void queueAwake(Component* component);
    void awakeNow(Component* component);
    void queueStart(Component* component);
    void runStarts();
    void runUpdates(float seconds);
    void queueDestroy(View* view);
    void flushDestroys();
    void destroyTree(View& view);
    void switchScene();
    void forget(Component* component);
    void countUpdater(bool wants);
    static void updateTree(View& view, float seconds, bool& any);
    static void markTree(View& view);

    Services& services_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<Camera> camera_;
    std::unique_ptr<AudioSystem> audio_;

    std::vector<std::unique_ptr<View>> roots_;
    struct Slot {
        View* view = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;

    int batchDepth_ = 0;
    std::vector<Component*> awakeQueue_;
    std::vector<Component*> startQueue_;
    std::vector<View*> destroyQueue_;
    bool anyUpdating_ = false;
    std::size_t updaters_ = 0;  // live components that want an update

    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;

    double time_ = 0;
    std::uint64_t frame_ = 0;
    int targetFrameRate_ = 60;
    bool redraw_ = true;
    bool tearingDown_ = false;
};

}  // namespace lp
