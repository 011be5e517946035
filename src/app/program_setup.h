#pragma once
// The start every program shares, on the desktop and in the browser alike: the window, the
// content, the services and the runtime with its first scene loaded. The hosts differ only in
// the pieces they hand in and in the frame loop they drive afterwards.

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "platform/ads_sdk.h"
#include "platform/asset_requests.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/late_audio.h"
#include "platform/local_ads_sdk.h"
#include "platform/runtime.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/openal_device.h"
#include "platform/sdl/result.h"
#include "platform/services.h"

namespace lp {

struct GameContent;

// Registers a program's scenes and names the first one; empty, with one line in `error`, when
// the program cannot start.
using FirstScene = std::function<std::string(Runtime&, const AppOptions&,
                                             std::shared_ptr<const GameContent>, std::string&)>;

// What a host brings to the start.
struct ProgramHost {
    // The window (or the offscreen surface) and the images the game cannot do without; the
    // assets folder and the text icon are filled in from the options.
    DesktopConfig desktop;
    // Offscreen on virtual time: silent audio, and every ad request answered at once.
    bool headless = false;
    // The clock stands at the start time (or the moment of the start) until the loop moves it.
    bool virtualTime = false;
    // The content and the audio device load on workers while the window opens; where there
    // are no threads (the browser) each loads when it is first needed.
    std::launch workers = std::launch::async;
    // The content, when the host has read it already (the browser: while the stored progress
    // comes in); null: the start reads it.
    std::shared_ptr<const GameContent> content;
    // The audio device opens only when the host calls OpenLateAudio (the browser: at the
    // first touch, the first moment it lets sound start); the game plays silent until then.
    bool lateAudio = false;
    std::unique_ptr<FileSystem> files;
    std::unique_ptr<UrlOpener> urls;
    std::unique_ptr<DeviceFeedback> feedback;  // null: none (the desktop)
    std::unique_ptr<AssetRequests> assets;
    // Told each step of the start as it is done ("desktop", "content", "scene"), for timings.
    std::function<void(const char* step)> reached;
    // The desktop, when the host has opened it already (the browser: a step per task, see
    // DesktopOpening and ProgramDesktopConfig); null: the start opens it.
    std::unique_ptr<Desktop> openedDesktop;
};

// The desktop a program opens for these options: the host's, with the assets folder and the
// text icon filled in.
DesktopConfig ProgramDesktopConfig(const AppOptions& options, const ProgramHost& host);

// Everything a run is made of. The members end in reverse order: the runtime first (its
// components save and let go of the services), the window last.
struct Program {
    std::unique_ptr<Desktop> desktop;
    std::shared_ptr<const GameContent> content;
    ProgramHost host;
    SystemClock systemClock;
    SettableClock virtualClock;  // the clock in use when the host runs on virtual time
    SeededRandom random;
    ScriptedAdsSdk scriptedAds;  // headless
    std::unique_ptr<LocalAdsSdk> localAds;
    RecordingAudioDevice silentAudio;            // headless
    std::unique_ptr<OpenAlDevice> openAl;        // null: headless, or no device to open
    std::unique_ptr<LateAudioDevice> lateAudio;  // the host's lateAudio: stands in until then
    bool lateAudioTried = false;
    Services services;
    std::unique_ptr<Runtime> runtime;
    std::string firstScene;  // what the set-up named
};

// Opens the window, loads the content, makes the services and the runtime, and loads the
// first scene `setUp` names (one frame stepped, so it is on screen). One clear message when
// any of it fails.
Result<std::unique_ptr<Program>> StartProgram(const AppOptions& options, ProgramHost host,
                                              const FirstScene& setUp);

// Opens the audio device of a host with lateAudio and hands it what the game has set up so
// far; the device, or null when there is none (the game stays silent) or it was tried before.
OpenAlDevice* OpenLateAudio(Program& program);

// The same start in two steps, for a host that lets the page breathe in between (the
// browser): the window and the content, then the services, the runtime and the first scene.
Result<std::unique_ptr<Program>> OpenProgram(const AppOptions& options, ProgramHost host);
Status LoadFirstScene(Program& program, const AppOptions& options, const FirstScene& setUp);
// LoadFirstScene in two steps: the services, the runtime and what `setUp` makes (the game: its
// scenes and the managers every scene shares), then the first scene built and stepped once.
Status SetUpFirstScene(Program& program, const AppOptions& options, const FirstScene& setUp);
void ShowFirstScene(Program& program);

// Prints the message as the programs' own ("lumopath: ...") and returns the exit code 1.
int ReportFailure(const std::string& message);

}  // namespace lp
