#include "app/app_options.h"

#include <cmath>
#include <cstdio>
#include <regex>

#include <CLI/CLI.hpp>

#include "app/cli_conventions.h"
#include "platform/timestamp.h"

namespace lp {

namespace {

bool parseWindowSize(const std::string& text, int& w, int& h) {
    static const std::regex pattern(R"((\d{2,5})[xX](\d{2,5}))");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) return false;
    w = std::stoi(m[1].str());
    h = std::stoi(m[2].str());
    return w >= 16 && h >= 16 && w <= 16384 && h <= 16384;
}

bool parseLevel(const std::string& text, LPSelectedLevel& out) {
    static const std::regex pattern(R"((\d{1,4})-(\d{1,4}))");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) return false;
    const int chapter = std::stoi(m[1].str()), level = std::stoi(m[2].str());
    if (chapter < 1 || level < 1) return false;
    out = {chapter - 1, level - 1};
    return true;
}

}  // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode) {
    AppOptions o;
    CLI::App app{"Lumo Path: a word puzzle of a hidden crossword and a wheel of letters."};
    UseCliConventions(app, "lumopath");

    std::string window, level;
    app.add_option("--window", window, "Window size in window units, e.g. 540x960")
        ->type_name("WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Fill the screen");
    app.add_option("--screenshot", o.screenshot,
                   "Run headless on the virtual clock and write what the window shows at --at")
        ->type_name("FILE.png");
    app.add_option("--dump-tree", o.dumpTree,
                   "Run headless and write what is on screen at --at, as JSON")
        ->type_name("FILE");
    app.add_option("--at", o.at, "Seconds of virtual time a headless run lasts (default 0)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.0, 86400.0));
    auto* seed = app.add_option("--seed", "Seed of the random generator")->type_name("N");
    app.add_option(
           "--replay", o.replay,
           "Feed pointer input from JSON lines (virtual clock headless, real time in a window)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_flag("--no-ad-fill", o.noAdFill,
                 "Headless: no ad ever loads (as without a network), e.g. no video to offer");
    app.add_option("--record", o.record, "Write this session's pointer input as JSON lines")
        ->type_name("FILE");
    app.add_option("--quit-after", o.quitAfter, "End a window run after this many seconds")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.0, 86400.0));
    app.add_option("--trace", o.trace,
                   "Write start-up and frame timings of a window run as JSON lines")
        ->type_name("FILE");
    app.add_option("--data-dir", o.dataDir,
                   "Where the save file lives (default: ~/.local/share/lumopath/; a headless "
                   "run without it uses a fresh temporary folder, removed at the end)")
        ->type_name("DIR");
    app.add_option("--assets", o.assetsDir,
                   "The assets folder (default: next to the program, then the installed data)")
        ->type_name("DIR");
    app.add_option("--level", level, "Start at this level, chapter-level counted from 1")
        ->type_name("C-L");
    std::string startTime;
    app.add_option("--start-time", startTime,
                   "Local time a headless run starts at, e.g. 2026-06-01T12:00 (default: now)")
        ->type_name("YYYY-MM-DDTHH:MM");

    try {
        app.parse(argc, argv);
        if (!window.empty() && !parseWindowSize(window, o.windowWidth, o.windowHeight))
            throw CLI::ValidationError("--window", "'" + window + "' is not a size like 540x960");
        if (!level.empty()) {
            LPSelectedLevel l;
            if (!parseLevel(level, l))
                throw CLI::ValidationError("--level", "'" + level + "' is not a level like 1-3");
            o.level = l;
        }
        if (*seed) {
            const std::string text = seed->as<std::string>();
            char* end = nullptr;
            const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull)
                throw CLI::ValidationError("--seed",
                                           "'" + text + "' is not a number 0..4294967295");
            o.seed = static_cast<std::uint32_t>(v);
        }
        if (!startTime.empty()) {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0;
            char tail = 0;
            if (std::sscanf(startTime.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi,
                            &tail) != 5 ||
                y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
                h < 0 || mi < 0)
                throw CLI::ValidationError("--start-time", "'" + startTime +
                                                               "' is not a time like "
                                                               "2026-06-01T12:00");
            o.startTime = timestamp::makeLocal(
                timestamp::fromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d),
                                     static_cast<unsigned>(h), static_cast<unsigned>(mi)));
        }
    } catch (const CLI::ParseError& e) {
        exitCode = CliExitCode(app, e);
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

}  // namespace lp
