// A desktop program's run: flags, services, the runtime, its scenes, then a frame loop (a window
// in real time, or headless on the virtual clock for screenshots and replays).

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <future>
#include <memory>
#include <random>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/program.h"
#include "platform/ads_sdk.h"
#include "platform/asset_requests.h"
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

// Timings of a window run for the measuring scripts, as JSON lines. The times are the
// system's monotonic clock, so a launcher can subtract the moment it started the program.
class Trace {
  public:
    bool open(const std::string& path) {
        if (!path.empty()) out_.open(path, std::ios::binary | std::ios::trunc);
        return !path.empty() && out_.good();
    }
    void mark(const char* event) {
        if (!out_.is_open()) return;
        out_ << nlohmann::json{{"event", event}, {"t", now()}}.dump() << "\n" << std::flush;
    }
    // One line per frame shown, with the process's CPU time so far.
    void frame() {
        if (!out_.is_open()) return;
        out_ << nlohmann::json{{"event", "frame"}, {"t", now()}, {"cpu", cpu()}}.dump() << "\n";
    }
    void stats(const lp::LoopStats& loop) {
        if (!out_.is_open()) return;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        out_ << nlohmann::json{{"event", "end"},      {"draws", loop.draws},
                               {"steps", loop.steps}, {"sleeps", loop.sleeps},
                               {"cpu", cpu()},        {"maxrss_kib", usage.ru_maxrss}}
                    .dump()
             << "\n"
             << std::flush;
    }

  private:
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    static double cpu() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    std::ofstream out_;
};

// Removed with everything in it when the run ends.
struct ScratchDir {
    std::filesystem::path path;
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

namespace lp {

int RunProgram(int argc, char** argv, const FirstScene& setUp) {
    // First of all: a SIGTERM during start-up must still end the program the clean way.
    installQuitSignals();
    int exitCode = 0;
    const auto parsed = ParseAppOptions(argc, argv, exitCode);
    if (!parsed) return exitCode;
    AppOptions options = *parsed;
    if (options.assetsDir.empty()) options.assetsDir = defaultAssetsDir().string();
    const bool headless = options.headless();

    Trace trace;
    if (!options.trace.empty() && !trace.open(options.trace))
        return fail("cannot write the trace '" + options.trace + "'");
    trace.mark("exec");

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

    // The level files are read on a worker while the window opens: the two take about as long.
    // The worker touches nothing but the files; a broken one still ends the run with its message.
    std::string contentError;
    auto loading = std::async(std::launch::async, [&options, &contentError] {
        return LoadGameContent(options.assetsDir, contentError);
    });

    // The audio device opens on a worker too (its drivers take a while to answer).
    std::string audioError;
    std::future<std::unique_ptr<OpenAlDevice>> audioOpening;
    if (!headless) {
        audioOpening = std::async(std::launch::async,
                                  [&audioError] { return OpenAlDevice::create(audioError); });
    }

    DesktopConfig config;
    config.assetsDir = options.assetsDir;
    config.textIcon = kCoinIcon;
    for (const std::string& name : ImageNames())
        config.requiredImages.push_back(std::filesystem::path(options.assetsDir) / "images" /
                                        (name + ".svg"));
    config.window = WindowConfig::forAssets(options.assetsDir);
    config.window.width = options.windowWidth;
    config.window.height = options.windowHeight;
    config.window.fullscreen = options.fullscreen && !headless;
    config.window.offscreen = headless;
    config.window.shown = [&trace] { trace.mark("window"); };
    auto created = Desktop::create(config);
    if (!created) {
        // Broken content is the more useful message (an empty assets folder has no fonts either).
        if (!loading.get()) return fail(contentError);
        return fail(created.error());
    }
    Desktop& desktop = **created;
    trace.mark("desktop");
    const auto content = loading.get();
    if (!content) return fail(contentError);
    trace.mark("content");

    // Services.
    // A headless run without --data-dir plays on a scratch save, never on the player's own.
    std::filesystem::path dataDir = options.dataDir;
    ScratchDir scratch;
    if (dataDir.empty() && headless) {
        scratch.path = makeScratchDataDir();
        if (scratch.path.empty()) return fail("cannot make a temporary data directory");
        dataDir = scratch.path;
    }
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
        scriptedAds.autoAnswer(f, options.noAdFill ? "No fill" : "");
    LocalAdsSdk localAds(LocalAdsOptionsFrom(content->config.ads));
    RecordingAudioDevice silentAudio;
    std::unique_ptr<OpenAlDevice> openAl;
    if (!headless) {
        openAl = audioOpening.get();
        if (!openAl) debugLog().warn("no audio device ({}); the game runs silent", audioError);
    }

    Services services;
    services.clock = headless ? static_cast<LocalClock*>(&virtualClock) : &systemClock;
    services.random = &random;
    services.files = &files;
    services.urls = headless ? static_cast<UrlOpener*>(&loggedUrls) : &sdlUrls;
    services.ads = headless ? static_cast<AdsSdk*>(&scriptedAds) : &localAds;
    services.audioDevice = headless ? static_cast<AudioDevice*>(&silentAudio) : openAl.get();
    FolderAssetRequests assets(options.assetsDir);
    services.assets = &assets;

    int result = 0;
    {
        Runtime runtime(services);
        if (!headless) localAds.attach(runtime);
        desktop.attach(runtime);
        std::string error;
        const std::string first = setUp(runtime, options, content, error);
        if (first.empty()) return fail(error.empty() ? "the game has no first scene" : error);
        runtime.loadScene(first);
        runtime.step(0);  // the scene switch happens at the end of a frame
        trace.mark("scene");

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
            loop.replay = std::move(replay);
            loop.maxSeconds = options.quitAfter;
            bool first = true;
            loop.afterPresent = [&] {
                if (first) trace.mark("first-frame");
                first = false;
                trace.frame();
            };
            if (openAl) loop.housekeeping = [&openAl](double now) { return openAl->settle(now); };
            trace.stats(runInteractive(runtime, desktop, loop));
        }
    }  // the runtime goes first: components save and let go of the services
    return result;
}

}  // namespace lp
