// The programs' common start, from the parsed options to the first scene on screen.

#include "app/program_setup.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include <spdlog/spdlog.h>

#include "scenes/ads_layer.h"
#include "scenes/game_content.h"

namespace lp {

namespace {

void reach(const ProgramHost& host, const char* step) {
    if (host.reached) host.reached(step);
}

void makeServices(Program& p, const AppOptions& options) {
    const bool headless = p.host.headless;
    p.virtualClock.set(options.startTime ? *options.startTime : p.systemClock.now());
    p.random.seed(options.seed ? *options.seed : std::random_device{}());
    // Real runs show our own house ads with their load delays; headless runs answer every
    // request at once, so a screenshot or a replay never waits on an ad.
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo})
        p.scriptedAds.autoAnswer(f, options.noAdFill ? "No fill" : "");
    p.localAds = std::make_unique<LocalAdsSdk>(LocalAdsOptionsFrom(p.content->config.ads));

    Services& s = p.services;
    s.clock = p.host.virtualTime ? static_cast<LocalClock*>(&p.virtualClock) : &p.systemClock;
    s.random = &p.random;
    s.files = p.host.files.get();
    s.urls = p.host.urls.get();
    s.feedback = p.host.feedback.get();
    s.ads = headless ? static_cast<AdsSdk*>(&p.scriptedAds) : p.localAds.get();
    if (headless)
        s.audioDevice = &p.silentAudio;
    else if (p.lateAudio)
        s.audioDevice = p.lateAudio.get();
    else
        s.audioDevice = p.openAl.get();
    s.assets = p.host.assets.get();
}

Status setUpFirstScene(Program& p, const AppOptions& options, const FirstScene& setUp) {
    p.runtime = std::make_unique<Runtime>(p.services);
    Runtime& runtime = *p.runtime;
    if (!p.host.headless) p.localAds->attach(runtime);
    p.desktop->attach(runtime);
    std::string error;
    p.firstScene = setUp(runtime, options, p.content, error);
    if (p.firstScene.empty())
        return Status::failure(error.empty() ? "the game has no first scene" : error);
    return {};
}

}  // namespace

DesktopConfig ProgramDesktopConfig(const AppOptions& options, const ProgramHost& host) {
    DesktopConfig config = host.desktop;
    config.assetsDir = options.assetsDir;
    config.textIcon = kCoinIcon;
    return config;
}

Result<std::unique_ptr<Program>> OpenProgram(const AppOptions& options, ProgramHost host) {
    auto p = std::make_unique<Program>();
    p->host = std::move(host);
    const bool headless = p->host.headless;

    // The level files are read on a worker while the window opens: the two take about as long.
    // The worker touches nothing but the files; a broken one still ends the run with its message.
    std::string contentError;
    std::future<std::shared_ptr<const GameContent>> loading;
    if (!p->host.content) {
        loading = std::async(p->host.workers, [&options, &contentError] {
            return LoadGameContent(options.assetsDir, contentError);
        });
    }
    // The audio device opens on a worker too (its drivers take a while to answer). Its
    // mixer's config is set first, while no other thread reads the environment.
    std::string audioError;
    std::future<std::unique_ptr<OpenAlDevice>> audioOpening;
    if (!headless && p->host.lateAudio) {
        p->lateAudio = std::make_unique<LateAudioDevice>();
    } else if (!headless) {
        OpenAlDevice::useMixerConfig(std::filesystem::path(options.assetsDir) / "sounds" /
                                     "openal.conf");
        audioOpening =
            std::async(p->host.workers, [&audioError] { return OpenAlDevice::create(audioError); });
    }

    auto created = p->host.openedDesktop
                       ? Result<std::unique_ptr<Desktop>>(std::move(p->host.openedDesktop))
                       : Desktop::create(ProgramDesktopConfig(options, p->host));
    if (!created) {
        // Broken content is the more useful message (an empty assets folder has no fonts either).
        if (loading.valid() && !loading.get())
            return Result<std::unique_ptr<Program>>::failure(contentError);
        return Result<std::unique_ptr<Program>>::failure(created.error());
    }
    p->desktop = std::move(*created);
    reach(p->host, "desktop");
    p->content = loading.valid() ? loading.get() : std::move(p->host.content);
    if (!p->content) return Result<std::unique_ptr<Program>>::failure(contentError);
    reach(p->host, "content");

    if (audioOpening.valid()) {
        p->openAl = audioOpening.get();
        if (!p->openAl) debugLog().warn("no audio device ({}); the game runs silent", audioError);
    }
    return p;
}

Status SetUpFirstScene(Program& program, const AppOptions& options, const FirstScene& setUp) {
    makeServices(program, options);
    return setUpFirstScene(program, options, setUp);
}

void ShowFirstScene(Program& program) {
    program.runtime->loadScene(program.firstScene);
    program.runtime->step(0);  // the scene switch happens at the end of a frame
    reach(program.host, "scene");
}

Status LoadFirstScene(Program& program, const AppOptions& options, const FirstScene& setUp) {
    if (Status s = SetUpFirstScene(program, options, setUp); !s) return s;
    ShowFirstScene(program);
    return {};
}

Result<std::unique_ptr<Program>> StartProgram(const AppOptions& options, ProgramHost host,
                                              const FirstScene& setUp) {
    auto p = OpenProgram(options, std::move(host));
    if (!p) return p;
    if (Status s = LoadFirstScene(**p, options, setUp); !s)
        return Result<std::unique_ptr<Program>>::failure(s.error());
    return p;
}

OpenAlDevice* OpenLateAudio(Program& p) {
    if (!p.lateAudio || p.lateAudio->attached() || p.lateAudioTried) return nullptr;
    p.lateAudioTried = true;
    OpenAlDevice::useMixerConfig(std::filesystem::path(p.content->assetsDir) / "sounds" /
                                 "openal.conf");
    std::string error;
    p.openAl = OpenAlDevice::create(error);
    if (!p.openAl) {
        debugLog().warn("no audio device ({}); the game runs silent", error);
        return nullptr;
    }
    p.lateAudio->attach(*p.openAl);
    return p.openAl.get();
}

int ReportFailure(const std::string& message) {
    std::fprintf(stderr, "lumopath: %s\n", message.c_str());
    return 1;
}

}  // namespace lp
