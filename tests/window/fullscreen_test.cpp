// Fullscreen in a real window under a real window manager: an X server of its own (Xvfb) with
// a small window manager (openbox), both started here. With --fullscreen, or F11, the game
// lays itself out for the size the window really has once the switch is done, and F11 again
// brings the window back. And a manager that never maps the window does not stop the game.
// Skipped where Xvfb or openbox is not installed.

#include <gtest/gtest.h>

#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/camera.h"
#include "platform/headless.h"
#include "platform/runtime.h"
#include "platform/sdl/desktop.h"

// Last: Xlib's macros (Status, None, Bool) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace lp {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        const std::size_t end = dirs.find(':', at);
        const std::string dir = dirs.substr(at, end == std::string::npos ? end : end - at);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

// An X server and a window manager on it. The server takes a free display number itself,
// or the one LP_TEST_X_DISPLAY names (a machine whose displays are handed out: then run the
// cases one at a time, as they share that display).
class XSession {
  public:
    explicit XSession(bool manager = true) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const char* fixed = std::getenv("LP_TEST_X_DISPLAY");
        xvfb_ = ::fork();
        if (xvfb_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen =
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            if (fixed && *fixed) {
                // Xvfb only tells its number with -displayfd; write the fixed one ourselves.
                const std::string line = std::string(fixed) + "\n";
                if (::write(fds[1], line.data(), line.size()) < 0) ::_exit(127);
                ::close(fds[1]);
                const std::string name = ":" + std::string(fixed);
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                         "tcp", static_cast<char*>(nullptr));
            } else {
                ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                         "-nolisten", "tcp", static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        ::setenv("DISPLAY", display_.c_str(), 1);
        if (!manager) {
            Display* x = nullptr;
            for (int i = 0; i < 100 && !x; ++i) {
                x = XOpenDisplay(display_.c_str());
                if (!x) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (x) XCloseDisplay(x);
            managed_ = x != nullptr;
            return;
        }
        wm_ = ::fork();
        if (wm_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The manager is up once it has claimed the screen.
        Display* x = nullptr;
        for (int i = 0; i < 100 && !x; ++i) {
            x = XOpenDisplay(display_.c_str());
            if (!x) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!x) return;
        const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 100 && !managed_; ++i) {
            Atom type;
            int format;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType,
                                   &type, &format, &items, &left, &data) == Success &&
                items > 0)
                managed_ = true;
            if (data) XFree(data);
            if (!managed_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(x);
    }
    ~XSession() {
        for (pid_t p : {wm_, xvfb_}) {
            if (p <= 0) continue;
            ::kill(p, SIGTERM);
            ::waitpid(p, nullptr, 0);
        }
    }
    bool ready() const { return managed_; }
    const std::string& display() const { return display_; }

  private:
    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    std::string display_;
    bool managed_ = false;
};

// The size the X server gives the game's window, whatever SDL believes.
Vec2 realSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {0, 0};
    XWindowAttributes a;
    XSync(info.info.x11.display, False);
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return {0, 0};
    return {static_cast<float>(a.width), static_cast<float>(a.height)};
}

// With a window manager that carries fullscreen out (openbox), and with none at all, where
// the game must cover the display itself.
class Fullscreen : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("openbox"))
            GTEST_SKIP() << "needs Xvfb and openbox (scripts/packages.txt)";
        session_ = std::make_unique<XSession>(GetParam());
        if (!session_->ready()) GTEST_SKIP() << "the X server or its window manager did not start";
        ::unsetenv("SDL_VIDEODRIVER");
        ::setenv("SDL_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR", "0", 1);
    }
    void TearDown() override {
        desktop_.reset();
        headless_.reset();
        session_.reset();
    }

    Desktop& open(bool fullscreen) {
        headless_ = std::make_unique<HeadlessRuntime>();
        DesktopConfig config;
        config.window.fullscreen = fullscreen;
        config.window.vsync = false;
        config.assetsDir = LP_ASSETS_DIR;
        auto created = Desktop::create(config);
        EXPECT_TRUE(created.ok()) << created.error();
        desktop_ = std::move(*created);
        desktop_->attach(headless_->runtime());
        settle();
        return *desktop_;
    }
    // Lets the window manager act and the loop follow its events.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            LoopOptions loop;
            loop.maxSeconds = 0.3;
            runInteractive(headless_->runtime(), *desktop_, loop);
        }
    }
    // What the game laid itself out for, against what the window is.
    void expectLaidOutFor(Vec2 size) {
        SDL_Window* w = desktop_->window().window();
        const Vec2 real = realSize(w);
        EXPECT_EQ(real, size) << "the window itself";
        EXPECT_EQ(desktop_->painter().letterbox().output, real) << "the drawing";
        const Camera& camera = headless_->runtime().camera();
        EXPECT_EQ(Vec2(camera.screenWidth(), camera.screenHeight()), real) << "the camera";
    }

    std::unique_ptr<XSession> session_;
    std::unique_ptr<HeadlessRuntime> headless_;
    std::unique_ptr<Desktop> desktop_;
};

TEST_P(Fullscreen, StartingFullscreenLaysOutForTheWholeScreen) {
    Desktop& d = open(true);
    EXPECT_TRUE(d.fullscreen());
    expectLaidOutFor({kScreenWidth, kScreenHeight});
    d.toggleFullscreen();
    settle();
    EXPECT_FALSE(d.fullscreen());
    expectLaidOutFor({540, 960});
}

TEST_P(Fullscreen, F11SwitchesToTheWholeScreenAndBackAgainAndAgain) {
    Desktop& d = open(false);
    expectLaidOutFor({540, 960});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        d.toggleFullscreen();
        settle();
        EXPECT_TRUE(d.fullscreen());
        expectLaidOutFor({kScreenWidth, kScreenHeight});
        d.toggleFullscreen();
        settle();
        EXPECT_FALSE(d.fullscreen());
        expectLaidOutFor({540, 960});
    }
}

// Whether an OpenGL driver is loaded into this process.
bool openGlLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libGLX") != std::string::npos || line.find("_dri.so") != std::string::npos)
            return true;
    return false;
}

// The software renderer asked for by name draws without loading any OpenGL driver: SDL's
// own check of the driver's vendor loaded the whole of it (some 90 MiB) for nothing.
TEST(SoftwareRenderer, AskedForByNameLoadsNoOpenGlDriver) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "needs Xvfb (scripts/packages.txt)";
    if (openGlLoaded()) GTEST_SKIP() << "an earlier case in this process loaded OpenGL";
    XSession session(false);
    if (!session.ready()) GTEST_SKIP() << "the X server did not start";
    ::unsetenv("SDL_VIDEODRIVER");
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    HeadlessRuntime headless;
    DesktopConfig config;
    config.window.vsync = false;
    config.assetsDir = LP_ASSETS_DIR;
    auto created = Desktop::create(config);
    ::unsetenv("SDL_RENDER_DRIVER");
    ASSERT_TRUE(created.ok()) << created.error();
    std::unique_ptr<Desktop> desktop = std::move(*created);
    desktop->attach(headless.runtime());
    desktop->draw();
    desktop->present();
    EXPECT_FALSE(openGlLoaded());
}

// A window manager that takes the window's map request and never carries it out: the game
// waits its time, says so and goes on with its loop; the window shows once someone maps it.
TEST(WindowManager, ThatNeverMapsTheWindowDoesNotStopTheGame) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "needs Xvfb (scripts/packages.txt)";
    XSession session(false);
    if (!session.ready()) GTEST_SKIP() << "the X server did not start";
    ::unsetenv("SDL_VIDEODRIVER");
    // The server resets as its last client leaves (the session's own check): it may take a
    // moment to take connections again.
    Display* manager = nullptr;
    for (int i = 0; i < 100 && !manager; ++i) {
        manager = XOpenDisplay(session.display().c_str());
        if (!manager) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(manager, nullptr);
    XSelectInput(manager, DefaultRootWindow(manager), SubstructureRedirectMask);
    XSync(manager, False);

    HeadlessRuntime headless;
    DesktopConfig config;
    config.window.vsync = false;
    config.window.mapTimeoutMs = 200;
    config.assetsDir = LP_ASSETS_DIR;
    auto created = Desktop::create(config);
    ASSERT_TRUE(created.ok()) << created.error();
    std::unique_ptr<Desktop> desktop = std::move(*created);
    desktop->attach(headless.runtime());
    SDL_Window* w = desktop->window().window();
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN) << "nobody has shown it yet";
    LoopOptions loop;
    loop.maxSeconds = 0.2;
    runInteractive(headless.runtime(), *desktop, loop);

    // The manager gets to it late: SDL's loop learns the window is shown. (Requests for
    // windows gone since are the server's errors, not the test's.)
    const auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int asked = 0;
    while (XPending(manager)) {
        XEvent request;
        XNextEvent(manager, &request);
        if (request.type != MapRequest) continue;
        ++asked;
        XMapWindow(manager, request.xmaprequest.window);
    }
    XSync(manager, False);
    XSetErrorHandler(quiet);
    ASSERT_GT(asked, 0) << "the map request reached the manager";
    runInteractive(headless.runtime(), *desktop, loop);
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
    desktop.reset();
    XCloseDisplay(manager);
}

INSTANTIATE_TEST_SUITE_P(Managers, Fullscreen, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "Openbox" : "NoWindowManager");
                         });

}  // namespace
}  // namespace lp
