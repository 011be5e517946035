#pragma once
// The desktop host: the window (or an offscreen target), the drawing stack on it, and the two
// frame loops that drive a Runtime: real time with a window, and a virtual clock for
// screenshots, tree dumps and replays.

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/sdl/image.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/pointer_log.h"
#include "platform/sdl/result.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/text.h"
#include "platform/sdl/tree_renderer.h"

namespace lp {

class Runtime;

struct DesktopConfig {
    WindowConfig window;
    std::filesystem::path assetsDir;  // fonts/, images/
    // The image under images/ (no extension) that "<sprite=0>" draws inside text; empty: a
    // plain drawn disc.
    std::string textIcon;
    // Images the game cannot do without (paths); each must decode, or create fails naming it.
    std::vector<std::filesystem::path> requiredImages;
};

class Desktop;

// Desktop::create in steps, for a host that hands control back between them (the browser,
// where each is a task of its own): the video, the window, its renderer, then the fonts and
// the drawing stack. The same desktop, the same errors.
class DesktopOpening {
  public:
    explicit DesktopOpening(DesktopConfig config);
    ~DesktopOpening();
    DesktopOpening(const DesktopOpening&) = delete;
    DesktopOpening& operator=(const DesktopOpening&) = delete;
    // Every step done (or one failed).
    bool done() const;
    // The next step; a failure ends the opening with its message.
    Status step();
    // The desktop, once done without a failure; null otherwise.
    std::unique_ptr<Desktop> take();

  private:
    DesktopConfig config_;
    std::string icon_;
    std::vector<std::filesystem::path> required_;
    std::future<std::string> checked_;  // the required images' check
    std::unique_ptr<Desktop> desktop_;
    int next_ = 0;
    bool failed_ = false;
};

class Desktop {
  public:
    // Opens the window (or the offscreen target) and loads the fonts; a missing display or a
    // missing font is one clear message.
    static Result<std::unique_ptr<Desktop>> create(const DesktopConfig& config);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    SdlWindow& window() { return *window_; }
    ImageLibrary& images() { return *images_; }
    TextRenderer& text() { return *text_; }
    TreeRenderer& tree() { return *tree_; }
    Painter& painter() { return *painter_; }

    // Sizes the runtime's camera to the output, gives the runtime's services the real-font text
    // measurer, and routes SDL pointer input to the runtime. Call once, before the first scene
    // loads; the desktop outlives the runtime.
    void attach(Runtime& runtime);
    SdlInput* input() { return input_.get(); }

    // Between a window and the whole screen (F11); nothing offscreen. Where no window manager
    // carries the switch out (SDL would then lay out for the display while the window keeps
    // its size), a borderless window the size of the display stands in, and F11 again puts
    // the window back as it was.
    void toggleFullscreen();
    bool fullscreen() const;
    // Follows a change of the window's size (camera, letterbox, input mapping).
    void syncSize();
    // Clears to the camera's colour and draws the runtime's tree (no present).
    void draw();
    // Makes what the next frame draws (its images at their sizes, its texts) a piece at a
    // time, drawing nothing on screen: false while some is left after `seconds`. For a host
    // that cannot hold its page for the whole first frame at once (the browser), called
    // until true while the tree stays as it is, then the frame is drawn.
    bool prepareFrame(const Runtime& runtime, double seconds);
    void present() { window_->present(); }
    // Makes the renderer and every texture (text, images, shapes) again, after the graphics
    // context was lost and given back (a browser does that to a background tab); the fonts
    // and the runtime's tree stay.
    Status rebuildGraphics();

  private:
    friend class DesktopOpening;
    Desktop() = default;
    void makeDrawing();

    std::filesystem::path imagesDir_;
    std::string iconPath_;
    void coverDisplayIfTheSwitchFailed();
    void restoreIfTheSwitchFailed();
    void leaveCoveredDisplay();
    void placeRestored();

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<ImageLibrary> images_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<TreeRenderer> tree_;
    std::unique_ptr<FontTextMeasurer> measurer_;
    std::unique_ptr<SdlInput> input_;
    Runtime* runtime_ = nullptr;
    // prepareFrame's list, how far it has got and the tiny target it draws into meanwhile.
    struct Preparing {
        DrawEmitter emitter;
        DrawList list;
        std::size_t next = 0;
        SDL_Texture* target = nullptr;
        SDL_Texture* before = nullptr;   // the target to go back to
        std::size_t programsLinked = 0;  // of the renderer's GL programs
    };
    std::unique_ptr<Preparing> preparing_;
    void stopPreparing();
    // The stand-in for fullscreen is on, and where the window was before it.
    bool covering_ = false;
    int restoreX_ = 0, restoreY_ = 0, restoreW_ = 0, restoreH_ = 0;
    bool restoreCentred_ = false;  // started fullscreen: no place of its own to go back to
};

// A headless run: fixed steps of virtual time from 0 to `seconds`, pointer records fed at
// their times, then one frame drawn.
struct VirtualRun {
    double seconds = 0;
    double frameSeconds = 1.0 / 60.0;
    std::vector<PointerRecord> replay;
    PointerLogWriter* record = nullptr;
    // After each step, with its length (moves the injected clock and the silent audio).
    std::function<void(double)> afterStep;
};
void runVirtual(Runtime& runtime, Desktop& desktop, const VirtualRun& run);

struct LoopOptions {
    double maxSeconds = 0;  // real seconds before the loop ends by itself; 0: never
    // A gap longer than a planned sleep by more than this (a dragged window, a sleeping
    // machine) is clamped, so animations carry on instead of jumping to their ends.
    double longestFrame = 0.1;
    PointerLogWriter* record = nullptr;
    // Pointer input fed at its times, in seconds from the loop's start (a scripted session).
    std::vector<PointerRecord> replay;
    std::function<double(double now)> housekeeping;  // see FrameLoopOptions
    std::function<void()> afterPresent;              // after every frame shown
    std::function<void(double)> afterStep;
};
// The real-time loop (runFrameLoop on SDL): until the window closes, SIGINT/SIGTERM arrives or
// maxSeconds pass. Draws only when something changed; otherwise sleeps on the event queue
// until the runtime's next deadline.
LoopStats runInteractive(Runtime& runtime, Desktop& desktop, const LoopOptions& options);

// SIGINT and SIGTERM end the loops at the next frame, so everything is torn down normally.
void installQuitSignals();
bool quitRequested();
void requestQuit();

}  // namespace lp
