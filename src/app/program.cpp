// A desktop program's run: the flags and input files, the common start on the desktop's pieces,
// then a frame loop (a window in real time, or headless on the virtual clock for screenshots
// and replays).

#include <sys/resource.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include <SDL.h>
#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "app/program.h"
#include "platform/sdl/sdl_services.h"
#include "platform/tree_dump.h"
#include "scenes/game_content.h"

namespace {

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

namespace {

// What the command line asks of a run, with its input files opened.
struct RunRequest {
    AppOptions options;
    std::vector<PointerRecord> replay;
    PointerLogWriter record;
};

// The flags, the trace and the input files: a bad replay is reported before any window
// opens. Empty with `exitCode` set when the run ends here (--help, or an error).
std::unique_ptr<RunRequest> parseRun(int argc, char** argv, Trace& trace, int& exitCode) {
    const auto parsed = ParseAppOptions(argc, argv, exitCode);
    if (!parsed) return nullptr;
    auto run = std::make_unique<RunRequest>();
    run->options = *parsed;
    AppOptions& options = run->options;
    if (options.assetsDir.empty()) options.assetsDir = defaultAssetsDir().string();
    if (!options.trace.empty() && !trace.open(options.trace)) {
        exitCode = ReportFailure("cannot write the trace '" + options.trace + "'");
        return nullptr;
    }
    trace.mark("exec");
    std::string error;
    if (!options.replay.empty()) {
        auto loaded = loadPointerLog(options.replay, error);
        if (!loaded) {
            exitCode = ReportFailure(error);
            return nullptr;
        }
        run->replay = std::move(*loaded);
    }
    if (!options.record.empty() && !run->record.open(options.record, error)) {
        exitCode = ReportFailure(error);
        return nullptr;
    }
    return run;
}

// The save's folder: the player's own, the one --data-dir names, or a scratch one for a
// headless run without --data-dir (never the player's own). Empty, with `error`, when none.
std::filesystem::path chooseDataDir(const AppOptions& options, ScratchDir& scratch,
                                    std::string& error) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (options.headless()) {
        scratch.path = makeScratchDataDir();
        if (scratch.path.empty()) error = "cannot make a temporary data directory";
        return scratch.path;
    }
    const std::filesystem::path dir = defaultDataDir();
    if (dir.empty()) error = "no per-user data directory; pass --data-dir DIR";
    return dir;
}

// The desktop's pieces: the window or the offscreen surface, the files on disk, and URLs
// opened by the desktop (or only logged, headless).
ProgramHost desktopHost(const AppOptions& options, const std::filesystem::path& dataDir,
                        Trace& trace) {
    const bool headless = options.headless();
    ProgramHost host;
    for (const std::string& name : ImageNames())
        host.desktop.requiredImages.push_back(std::filesystem::path(options.assetsDir) / "images" /
                                              (name + ".svg"));
    WindowConfig& window = host.desktop.window;
    window = WindowConfig::forAssets(options.assetsDir);
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.fullscreen = options.fullscreen && !headless;
    window.offscreen = headless;
    window.shown = [&trace] { trace.mark("window"); };
    host.headless = headless;
    host.virtualTime = headless;
    auto files = std::make_unique<DiskFileSystem>(dataDir);
    // One writer per data folder. A second copy plays without saving and says so (the
    // settings service shows why); a folder that cannot be locked at all is still played on.
    if (const FileStatus locked = files->lockDirectory();
        !locked && files->readOnlyReason().empty())
        debugLog().warn("{}; a second copy of the game would not be noticed", locked.error);
    host.files = std::move(files);
    if (headless) {
        host.urls = std::make_unique<LoggingUrlOpener>();
    } else {
        host.urls = std::make_unique<SdlUrlOpener>();
    }
    host.assets = std::make_unique<FolderAssetRequests>(options.assetsDir);
    host.reached = [&trace](const char* step) { trace.mark(step); };
    return host;
}

// Fixed steps of virtual time, then the screenshot and the tree dump asked for.
int runHeadless(Program& program, RunRequest& request) {
    const AppOptions& options = request.options;
    Runtime& runtime = *program.runtime;
    VirtualRun run;
    run.seconds = options.at;
    run.replay = std::move(request.replay);
    run.record = request.record.isOpen() ? &request.record : nullptr;
    run.afterStep = [&program](double dt) {
        program.virtualClock.advanceSeconds(dt);
        program.silentAudio.advance(static_cast<float>(dt));
    };
    runVirtual(runtime, *program.desktop, run);
    if (!options.screenshot.empty()) {
        if (Status s = program.desktop->window().saveScreenshot(options.screenshot); !s)
            return ReportFailure(s.error());
    }
    if (!options.dumpTree.empty()) {
        std::ofstream out(options.dumpTree, std::ios::binary);
        out << dumpTree(runtime, runtime.time()).dump(2) << "\n";
        if (!out) return ReportFailure("cannot write the tree dump '" + options.dumpTree + "'");
    }
    return 0;
}

// Real time in the window until it closes, a quit signal arrives or --quit-after passes.
void runWindow(Program& program, RunRequest& request, Trace& trace) {
    LoopOptions loop;
    loop.record = request.record.isOpen() ? &request.record : nullptr;
    loop.replay = std::move(request.replay);
    loop.maxSeconds = request.options.quitAfter;
    bool first = true;
    loop.afterPresent = [&] {
        if (first) trace.mark("first-frame");
        first = false;
        trace.frame();
    };
    SDL_Window* window = program.desktop->window().window();
    if (OpenAlDevice* openAl = program.openAl.get()) {
        // A minimised or hidden window plays nothing: the mixer sleeps until it shows.
        loop.housekeeping = [openAl, window](double now) {
            const Uint32 flags = window ? SDL_GetWindowFlags(window) : 0;
            return openAl->settle(now, (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0);
        };
    }
    trace.stats(runInteractive(*program.runtime, *program.desktop, loop));
}

}  // namespace

int RunProgram(int argc, char** argv, const FirstScene& setUp) {
    // First of all: a SIGTERM during start-up must still end the program the clean way.
    installQuitSignals();
    Trace trace;
    int exitCode = 0;
    const auto request = parseRun(argc, argv, trace, exitCode);
    if (!request) return exitCode;
    const AppOptions& options = request->options;

    ScratchDir scratch;  // outlives the program, whose files live in it
    std::string error;
    const std::filesystem::path dataDir = chooseDataDir(options, scratch, error);
    if (dataDir.empty()) return ReportFailure(error);
    auto started = StartProgram(options, desktopHost(options, dataDir, trace), setUp);
    if (!started) return ReportFailure(started.error());
    std::unique_ptr<Program> program = std::move(*started);

    if (options.headless()) {
        exitCode = runHeadless(*program, *request);
    } else {
        runWindow(*program, *request, trace);
    }
    program.reset();  // the runtime saves before the scratch folder goes
    return exitCode;
}

}  // namespace lp
