// The desktop program: flags, services, the runtime, the game's scenes, then a frame loop
// (a window in real time, or headless on the virtual clock for screenshots and replays).

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>

#include <spdlog/spdlog.h>

#include "app/app_options.h"
#include "app/game_setup.h"
#include "platform/ads_sdk.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/local_ads_sdk.h"
#include "platform/runtime.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/openal_device.h"
#include "platform/sdl/sdl_services.h"
#include "platform/services.h"
#include "platform/tree_dump.h"
#include "scenes/ads_layer.h"
#include "scenes/game_content.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "lumopath: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lp;
    int exitCode = 0;
    const auto parsed = ParseAppOptions(argc, argv, exitCode);
    if (!parsed) return exitCode;
    AppOptions options = *parsed;
    if (options.assetsDir.empty()) options.assetsDir = defaultAssetsDir().string();
    const bool headless = options.headless();

    // Input files first: a bad replay is reported before any window opens.
    std::vector<PointerRecord> replay;
    if (!options.replay.empty()) {
        std::string error;
        auto loaded = loadPointerLog(options.replay, error);
        if (!loaded) return fail(error);
        replay = std::move(*loaded);
    }
    PointerLogWriter record;
    if (!options.record.empty()) {
        std::string error;
        if (!record.open(options.record, error)) return fail(error);
    }

    // The content too: a broken level file is reported before any window opens.
    std::string contentError;
    const auto content = LoadGameContent(options.assetsDir, contentError);
    if (!content) return fail(contentError);

    DesktopConfig config;
    config.assetsDir = options.assetsDir;
    for (const std::string& name : ImageNames())
        config.requiredImages.push_back(std::filesystem::path(options.assetsDir) / "images" /
                                        (name + ".svg"));
    config.window = WindowConfig::forAssets(options.assetsDir);
    config.window.width = options.windowWidth;
    config.window.height = options.windowHeight;
    config.window.fullscreen = options.fullscreen && !headless;
    config.window.offscreen = headless;
    auto created = Desktop::create(config);
    if (!created) return fail(created.error());
    Desktop& desktop = **created;
    installQuitSignals();

    // Services.
    std::filesystem::path dataDir = options.dataDir;
    if (dataDir.empty()) dataDir = defaultDataDir();
    if (dataDir.empty()) return fail("no per-user data directory; pass --data-dir DIR");
    DiskFileSystem files(dataDir);
    SystemClock systemClock;
    SettableClock virtualClock(options.startTime ? *options.startTime : systemClock.now());
    SeededRandom random(options.seed ? *options.seed : std::random_device{}());
    SdlUrlOpener sdlUrls;
    LoggingUrlOpener loggedUrls;
    // Real runs show our own house ads with their load delays; headless runs answer every
    // request at once, so a screenshot or a replay never waits on an ad.
    ScriptedAdsSdk scriptedAds;
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo})
        scriptedAds.autoAnswer(f);
    LocalAdsSdk localAds(LocalAdsOptionsFrom(content->config.ads));
    RecordingAudioDevice silentAudio;
    std::unique_ptr<OpenAlDevice> openAl;
    if (!headless) {
        std::string why;
        openAl = OpenAlDevice::create(why);
        if (!openAl) debugLog().warn("no audio device ({}); the game runs silent", why);
    }

    Services services;
    services.clock = headless ? static_cast<LocalClock*>(&virtualClock) : &systemClock;
    services.random = &random;
    services.files = &files;
    services.urls = headless ? static_cast<UrlOpener*>(&loggedUrls) : &sdlUrls;
    services.ads = headless ? static_cast<AdsSdk*>(&scriptedAds) : &localAds;
    services.audioDevice = headless ? static_cast<AudioDevice*>(&silentAudio) : openAl.get();

    int result = 0;
    {
        Runtime runtime(services);
        if (!headless) localAds.attach(runtime);
        desktop.attach(runtime);
        std::string error;
        const std::string first = SetUpGame(runtime, options, content, error);
        if (first.empty()) return fail(error.empty() ? "the game has no first scene" : error);
        runtime.loadScene(first);
        runtime.step(0);  // the scene switch happens at the end of a frame

        if (headless) {
            VirtualRun run;
            run.seconds = options.at;
            run.replay = std::move(replay);
            run.record = record.isOpen() ? &record : nullptr;
            run.afterStep = [&](double dt) {
                virtualClock.advanceSeconds(dt);
                silentAudio.advance(static_cast<float>(dt));
            };
            runVirtual(runtime, desktop, run);
            if (!options.screenshot.empty()) {
                if (Status s = desktop.window().saveScreenshot(options.screenshot); !s)
                    result = fail(s.error());
            }
            if (!options.dumpTree.empty() && result == 0) {
                std::ofstream out(options.dumpTree, std::ios::binary);
                out << dumpTree(runtime, runtime.time()).dump(2) << "\n";
                if (!out) result = fail("cannot write the tree dump '" + options.dumpTree + "'");
            }
        } else {
            LoopOptions loop;
            loop.record = record.isOpen() ? &record : nullptr;
            runInteractive(runtime, desktop, loop);
        }
    }  // the runtime goes first: components save and let go of the services
    return result;
}
