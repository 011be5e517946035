// The browser program: the desktop's game on the browser's backend pieces. The page has put
// the assets under /assets and the stored progress under /data before this runs, and keeps
// the module alive after main hands the frame loop to it.

#ifdef __EMSCRIPTEN__

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <spdlog/spdlog.h>

#include "app/app_options.h"
#include "app/game_setup.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "platform/local_ads_sdk.h"
#include "platform/runtime.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/openal_device.h"
#include "platform/sdl/web_assets.h"
#include "platform/sdl/web_loop.h"
#include "platform/sdl/web_storage.h"
#include "platform/services.h"
#include "platform/tree_dump.h"
#include "platform/ui.h"
#include "scenes/ads_layer.h"
#include "scenes/game_content.h"

namespace {

lp::Runtime* gRuntime = nullptr;
std::string gDump;

int fail(const std::string& message) {
    std::fprintf(stderr, "lumopath: %s\n", message.c_str());
    return 1;
}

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

    std::string contentError;
    const auto content = LoadGameContent(options.assetsDir, contentError);
    if (!content) return fail(contentError);

    // Keys go to the game while it has the focus (a touch or click gives it); the rest of the
    // page keeps the browser's own keys.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");

    DesktopConfig config;
    config.assetsDir = options.assetsDir;
    config.textIcon = kCoinIcon;
    // No window icon, and no decoding of every image up front: the images come in the same
    // package as the program (a build without one does not get this far), and each is decoded
    // when first drawn, which keeps start-up short.
    auto created = Desktop::create(config);
    if (!created) return fail(created.error());
    // Lives as long as the page: the frame loop never returns.
    static std::unique_ptr<Desktop> desktop = std::move(*created);

    static WebFileSystem files("/data");
    static SystemClock systemClock;
    // A fixed start time stands still, so a run's saves repeat exactly (tests).
    static SettableClock fixedClock(options.startTime.value_or(0));
    static SeededRandom random(options.seed ? *options.seed : std::random_device{}());
    static WebUrlOpener urls;
    static WebFeedback feedback;
    static LocalAdsSdk localAds(LocalAdsOptionsFrom(content->config.ads));
    std::string why;
    static std::unique_ptr<OpenAlDevice> openAl = OpenAlDevice::create(why);
    if (!openAl) debugLog().warn("no audio ({}); the game runs silent", why);

    Services services;
    services.clock = options.startTime ? static_cast<LocalClock*>(&fixedClock) : &systemClock;
    services.random = &random;
    services.files = &files;
    services.urls = &urls;
    services.feedback = &feedback;
    services.ads = &localAds;
    services.audioDevice = openAl.get();
    static WebAssetRequests assets;
    services.assets = &assets;

    static Runtime runtime(services);
    gRuntime = &runtime;
    localAds.attach(runtime);
    desktop->attach(runtime);
    std::string error;
    const std::string first = SetUpGame(runtime, options, content, error);
    if (first.empty()) return fail(error.empty() ? "the game has no first scene" : error);
    runtime.loadScene(first);
    runtime.step(0);
    EM_ASM(Module['lp'].started = true;);
    WebLoopOptions loop;
    if (openAl) loop.housekeeping = [](double now) { return openAl->settle(now); };
    runInBrowser(runtime, *desktop, loop);
}

#endif
