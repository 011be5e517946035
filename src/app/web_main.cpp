// The browser program: the desktop's game on the browser's backend pieces. The page has put
// the assets under /assets before this runs; main reads the levels, and the game starts
// (lp_web_start) once the page has put the stored progress under /data. The module stays
// alive after the frame loop is handed to the browser.

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_setup.h"
#include "app/program_setup.h"
#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/web_assets.h"
#include "platform/sdl/web_loop.h"
#include "platform/sdl/web_storage.h"
#include "platform/tree_dump.h"
#include "platform/ui.h"
#include "scenes/game_content.h"

namespace {

lp::Runtime* gRuntime = nullptr;
lp::Program* gProgram = nullptr;
std::string gDump;

}  // namespace

extern "C" void lp_web_wake();
extern "C" void lp_web_start_failed(const char* why);

// What is on screen, as --dump-tree writes it; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lp_web_dump_tree() {
    if (!gRuntime) return "null";
    gDump = lp::dumpTree(*gRuntime, gRuntime->time()).dump();
    return gDump.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE long lp_web_frame_count() {
    return lp::webFramesDrawn();
}

// The page's first touch, click or key, inside its handler: the one moment a browser lets
// sound start, so the audio device opens here and not on the way to the first frame.
extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_open_audio() {
    if (!gProgram) return;
    if (lp::OpenLateAudio(*gProgram)) lp::webHousekeepingNow();
}

// The browser's back button: as Escape, closes the popup on top or leaves the level list;
// a level goes back to the menu. 0 on the menu itself, where back leaves the page.
extern "C" EMSCRIPTEN_KEEPALIVE int lp_web_back() {
    if (!gRuntime) return 0;
    lp::Keyboard& keys = gRuntime->input().keyboard();
    const lp::KeyScope* scope = keys.topScope();
    if (!scope || !scope->cancel) return 0;
    // The menu's own back is off while the level list is away: back leaves from there.
    // Elsewhere a cancel that is off for a moment (a popup on its way) takes the press.
    if (!scope->cancel->isInteractable()) return scope->view().name() == "Menu" ? 0 : 1;
    if (scope->view().name() == "GamePlayCanvas") {
        // What the level's Escape takes first (a word half spelled, a meaning card) goes
        // before the level does.
        if (scope->onKey && scope->onKey({"Escape"})) {
            gRuntime->requestRedraw();
            lp_web_wake();
            return 1;
        }
        gRuntime->loadScene("Menu");
    } else {
        keys.keyDown({"Escape"});
    }
    gRuntime->requestRedraw();
    lp_web_wake();
    return 1;
}

extern "C" void lp_web_log(const char* text, std::size_t length);

namespace {

// The debug log's lines to the page's console, a whole line per call: stderr reaches it a
// character at a time, and the start's few lines took milliseconds that way.
class PageConsoleSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::size_t size = line.size();
        while (size > 0 && (line[size - 1] == '\n' || line[size - 1] == '\r')) --size;
        lp_web_log(line.data(), size);
    }
    void flush_() override {}
};

// Before anything logs: the game's log (debugLog) is then this one.
void useThePageConsole() {
    auto logger = std::make_shared<spdlog::logger>("lumopath", std::make_shared<PageConsoleSink>());
    spdlog::initialize_logger(logger);
    spdlog::set_default_logger(logger);
}

}  // namespace

// The moments of the start, for the benchmark's breakdown (Module.lp.marks).
extern "C" void lp_web_mark(const char* step);
static void mark(const char* step) {
    lp_web_mark(step);
}

namespace {

lp::AppOptions gOptions;
lp::ProgramHost gHost;
std::unique_ptr<lp::DesktopOpening> gOpening;
std::unique_ptr<lp::Program> gStarting;
int gStep = 0;

// The next step of the start after the page has had its turn (Module.lp.soon): each step is a
// task of its own, so none holds the page long.
void nextStepSoon() {
    EM_ASM(Module['lp'].soon(function() { Module['_lp_web_start_step'](); }););
}

// What one task of making the first frame's images and texts takes at most, in seconds: one
// image or text takes up to 3 ms on a cold start, so a task stays under 10 ms.
constexpr double kFrameSliceSeconds = 0.004;

// A start that cannot go on says why on the loading screen as well as in the console: the
// console alone left the player before "Loading…" for good.
int failStart(const std::string& why) {
    lp_web_start_failed(why.c_str());
    return lp::ReportFailure(why);
}

// The rest of the start, once the stored progress is in /data: the video, the window, its
// renderer and the fonts (a task each), then the first scene, then the first frame and the
// loop.
int startGame() {
    using namespace lp;
    if (!gOpening && !gHost.openedDesktop && gStep == 0)
        gOpening = std::make_unique<DesktopOpening>(ProgramDesktopConfig(gOptions, gHost));
    if (gOpening) {
        if (Status s = gOpening->step(); !s) return failStart(s.error());
        if (gOpening->done()) {
            gHost.openedDesktop = gOpening->take();
            gOpening.reset();
        }
        nextStepSoon();
        return 0;
    }
    switch (gStep++) {
        case 0: {
            auto opened = OpenProgram(gOptions, std::move(gHost));
            if (!opened) return failStart(opened.error());
            gStarting = std::move(*opened);
            nextStepSoon();
            return 0;
        }
        case 1: {
            if (Status s = SetUpFirstScene(*gStarting, gOptions,
                                           [](auto&&... args) { return SetUpGame(args...); });
                !s)
                return failStart(s.error());
            nextStepSoon();
            return 0;
        }
        case 2:
            ShowFirstScene(*gStarting);
            nextStepSoon();
            return 0;
        default:
            // What the first frame draws, made a few milliseconds per task: the frame itself
            // is then short.
            if (!gStarting->desktop->prepareFrame(*gStarting->runtime, kFrameSliceSeconds)) {
                --gStep;
                nextStepSoon();
                return 0;
            }
            break;
    }
    // Lives as long as the page: the frame loop never returns.
    static std::unique_ptr<Program> program = std::move(gStarting);
    gRuntime = program->runtime.get();
    gProgram = program.get();
    EM_ASM(Module['lp'].started = true;);
    WebLoopOptions loop;
    // Nothing to look after until the device opens (lp_web_open_audio).
    loop.housekeeping = [](double now) {
        OpenAlDevice* openAl = gProgram->openAl.get();
        return openAl ? openAl->settle(now) : FrameLoop::kForever;
    };
    mark("loop");
    runInBrowser(*program->runtime, *program->desktop, loop);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_start() {
    startGame();
}

namespace {

// The levels are read a few chapters per browser task, in order: no task of the start holds
// the page for long, and between them the browser goes on with the stored progress.
std::unique_ptr<lp::GameContentLoader> gLoader;
int gArgc = 0;
char** gArgv = nullptr;
bool gParsed = false;
// What one task reads at most, in ms, before it hands back: a chapter takes 0.5-4 ms on a
// cold start, so a task stays under 10 ms.
constexpr double kLevelsSliceMs = 4.0;

void readLevels();

// readLevels again in a task of its own, at once: a task of the first rank where the browser
// has them, else the page's next task (lp.soon), which (unlike a timer) it does not hold back.
void readLevelsLater() {
    EM_ASM({
        const go = function() {
            Module['_lp_web_read_levels']();
        };
        // Ahead of the page's other work where the browser lets a task say so.
        if (self.scheduler && scheduler.postTask) {
            scheduler.postTask(function() { callUserCallback(go); }, {priority : 'user-blocking'});
            return;
        }
        Module['lp'].soon(go);
    });
}

// The services the program gets in the browser.
void setUpHost() {
    using namespace lp;
    // No window icon, and no decoding of every image up front: the images come in the same
    // package as the program (a build without one does not get this far), and each is decoded
    // when first drawn, which keeps start-up short.
    ProgramHost& host = gHost;
    host.workers = std::launch::deferred;  // no threads
    host.lateAudio = true;
    // A fixed start time stands still, so a run's saves repeat exactly (tests).
    host.virtualTime = gOptions.startTime.has_value();
    host.files = std::make_unique<WebFileSystem>("/data");
    host.urls = std::make_unique<WebUrlOpener>();
    host.feedback = std::make_unique<WebFeedback>();
    host.assets = std::make_unique<WebAssetRequests>();
    host.reached = mark;
}

void readLevels() {
    using namespace lp;
    // The options, the services, then the config: a task each, none long on a slow phone.
    if (!gParsed) {
        // The page passes only checked options, read without the full parser; anything else
        // goes to it, which says what is wrong.
        auto parsed = ParsePageOptions(gArgc, gArgv);
        int exitCode = 0;
        if (!parsed) parsed = ParseAppOptions(gArgc, gArgv, exitCode);
        // A bad option (never from the page, which passes only checked ones) ends the start.
        if (!parsed) return;
        gOptions = *parsed;
        gOptions.assetsDir = "/assets";
        gParsed = true;
        return readLevelsLater();
    }
    if (!gHost.files) {
        setUpHost();
        return readLevelsLater();
    }
    if (!gLoader) {
        // The config and the chapters' index: a task of their own.
        gLoader = std::make_unique<GameContentLoader>(gOptions.assetsDir);
        return readLevelsLater();
    }
    const double until = emscripten_get_now() + kLevelsSliceMs;
    while (!gLoader->done() && emscripten_get_now() < until) gLoader->step();
    if (!gLoader->done()) return readLevelsLater();
    std::string error;
    gHost.content = gLoader->finish(error);
    gLoader.reset();
    if (!gHost.content) {
        failStart(error);
        return;
    }
    mark("levels");
    if (EM_ASM_INT(return Module['lp'].storageReady ? 1 : 0)) {
        startGame();
        return;
    }
    EM_ASM(Module['lp'].afterStorage(
        function() { callUserCallback(function() { Module['_lp_web_start'](); }); }););
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_read_levels() {
    readLevels();
}

extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_start_step() {
    startGame();
}

int main(int argc, char** argv) {
    using namespace lp;
    mark("main");
    useThePageConsole();
    // The arguments live on the stack the page made for main: copied, as main returns first.
    static std::vector<std::string> args(argv, argv + argc);
    static std::vector<char*> argvCopy;
    for (std::string& arg : args) argvCopy.push_back(arg.data());
    gArgc = argc;
    gArgv = argvCopy.data();

    // The levels are read while the browser may still be reading the stored progress (the
    // content needs none of it), from the next task on; the rest waits for it.
    readLevelsLater();
    return 0;
}

#endif
