// The browser program: the desktop's game on the browser's backend pieces. The page has put
// the assets under /assets and the stored progress under /data before this runs, and keeps
// the module alive after main hands the frame loop to it.

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <future>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "app/game_setup.h"
#include "app/program_setup.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/sdl/web_assets.h"
#include "platform/sdl/web_loop.h"
#include "platform/sdl/web_storage.h"
#include "platform/tree_dump.h"
#include "platform/ui.h"

namespace {

lp::Runtime* gRuntime = nullptr;
std::string gDump;

}  // namespace

extern "C" void lp_web_wake();

// What is on screen, as --dump-tree writes it; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lp_web_dump_tree() {
    if (!gRuntime) return "null";
    gDump = lp::dumpTree(*gRuntime, gRuntime->time()).dump();
    return gDump.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE long lp_web_frame_count() {
    return lp::webFramesDrawn();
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

int main(int argc, char** argv) {
    using namespace lp;
    int exitCode = 0;
    const auto parsed = ParseAppOptions(argc, argv, exitCode);
    if (!parsed) return exitCode;
    AppOptions options = *parsed;
    options.assetsDir = "/assets";

    // No window icon, and no decoding of every image up front: the images come in the same
    // package as the program (a build without one does not get this far), and each is decoded
    // when first drawn, which keeps start-up short.
    ProgramHost host;
    host.workers = std::launch::deferred;  // no threads
    // A fixed start time stands still, so a run's saves repeat exactly (tests).
    host.virtualTime = options.startTime.has_value();
    host.files = std::make_unique<WebFileSystem>("/data");
    host.urls = std::make_unique<WebUrlOpener>();
    host.feedback = std::make_unique<WebFeedback>();
    host.assets = std::make_unique<WebAssetRequests>();
    auto started =
        StartProgram(options, std::move(host), [](auto&&... args) { return SetUpGame(args...); });
    if (!started) return ReportFailure(started.error());
    // Lives as long as the page: the frame loop never returns.
    static std::unique_ptr<Program> program = std::move(*started);
    gRuntime = program->runtime.get();
    EM_ASM(Module['lp'].started = true;);
    WebLoopOptions loop;
    if (OpenAlDevice* openAl = program->openAl.get())
        loop.housekeeping = [openAl](double now) { return openAl->settle(now); };
    runInBrowser(*program->runtime, *program->desktop, loop);
}

#endif
