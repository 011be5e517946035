#pragma once
// The program's command line.

#include <cstdint>
#include <optional>
#include <string>

#include "core/cell.h"

namespace lp {

struct AppOptions {
    int windowWidth = 540;  // window units
    int windowHeight = 960;
    bool fullscreen = false;

    // Headless: run on the virtual clock until `at` seconds, then write these and exit.
    std::string screenshot;  // PNG
    std::string dumpTree;    // JSON of what is on screen
    double at = 0;

    std::optional<std::uint32_t> seed;  // none: a fresh seed every run
    // Headless: the local wall-clock time the virtual clock starts at (a save timestamp);
    // none: now. Makes runs that depend on the day (the daily reward) repeatable.
    std::optional<std::uint64_t> startTime;
    std::string replay;  // pointer input to feed (JSON lines)
    // Headless: every ad request fails ("No fill"), as on a phone without a network.
    bool noAdFill = false;
    std::string record;  // where to write the session's pointer input
    // Measuring a real window: end after this many seconds (0: never), and write timings
    // (window shown, first frame, frame counts, CPU, peak memory) as JSON lines.
    double quitAfter = 0;
    std::string trace;

    std::string dataDir;    // empty: the per-user data directory
    std::string assetsDir;  // empty: "assets" next to the program

    // --level C-L, counted from 1 on the command line, stored zero-based.
    std::optional<LPSelectedLevel> level;

    bool headless() const { return !screenshot.empty() || !dumpTree.empty(); }
};

// Parses argv. Returns nothing when the program should exit at once with `exitCode`: 0 after
// --help, 2 after a usage error (the message is printed).
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode);

// The few options a web page passes (--seed N, --level C-L, --start-time T, each with its
// value), read as ParseAppOptions reads them but without building the whole command line,
// which costs the browser's start milliseconds. Nothing for anything else (another option, a
// bad value, "--seed=7"): ParseAppOptions then says what is wrong.
std::optional<AppOptions> ParsePageOptions(int argc, char** argv);

}  // namespace lp
