/*
 * Turns command-line text into AppOptions, in a full version built on CLI11 and a small one for
 * web pages. Both use the same strict helpers for seed, level and start time, so a value means the
 * same in either. The helpers report a bad value by returning false; ParseAppOptions turns that
 * into a CLI11 error with a message and exit code, while ParsePageOptions just returns nothing.
 * Whether a level exists is not checked here, as that needs the game content.
 */
#include "app/app_options.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include <CLI/CLI.hpp>

#include "app/cli_conventions.h"
#include "platform/timestamp.h"

namespace lp {

namespace {

// The pattern allows 2 to 5 digits a side, so stoi cannot overflow; the range check then does the
// rest. "540x960" passes, "10x960" matches the pattern but fails the minimum of 16. On a range
// failure w and h have already been overwritten, so they count only when this returns true.
bool parseWindowSize(const std::string& text, int& w, int& h) {
    static const std::regex pattern(R"((\d{2,5})[xX](\d{2,5}))");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) return false;
    w = std::stoi(m[1].str());
    h = std::stoi(m[2].str());
    return w >= 16 && h >= 16 && w <= 16384 && h <= 16384;
}

// 1 to 4 digits from `at` on: their value, `at` past them; -1 if there are none or more.
int readDigits(const std::string& text, std::size_t& at) {
    int value = 0;
    std::size_t n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // A fifth digit fails the whole number instead of being left for the caller, which also
        // keeps the value at 9999 or less.
        if (++n > 4) return -1;
        value = value * 10 + (text[at++] - '0');
    }
    return n == 0 ? -1 : value;
}

// C-L, counted from 1.
bool parseLevel(const std::string& text, LPSelectedLevel& out) {
    // For "1-3", readDigits gives 1 and stops at the dash, the dash is stepped over, 3 ends the
    // text, and the result is chapter 0, level 2. "1-3x" fails because text is left over, "0-3"
    // because counting starts at 1.
    std::size_t at = 0;
    const int chapter = readDigits(text, at);
    if (chapter < 0 || at >= text.size() || text[at++] != '-') return false;
    const int level = readDigits(text, at);
    if (level < 0 || at != text.size() || chapter < 1 || level < 1) return false;
    out = {chapter - 1, level - 1};
    return true;
}

bool parseSeed(const std::string& text, std::uint32_t& out) {
    char* end = nullptr;
    // strtoull is more lenient than a seed may be. It accepts "-1" by wrapping it, stops quietly
    // at the "x" in "12x", and takes empty text as 0, so each is refused below. A number too big
    // for it comes back as the largest value, which the 32-bit limit rejects.
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool parseStartTime(const std::string& text, std::uint64_t& out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    char tail = 0;
    // Exactly five conversions must succeed. The final %c catches anything after the minutes:
    // "2026-06-01T12:00" gives 5, but "2026-06-01T12:00Z" gives 6 and is refused. The tests below
    // zero are needed because %2d also reads a sign.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5 ||
        y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || h < 0 ||
        mi < 0)
        return false;
    out = timestamp::makeLocal(
        timestamp::fromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d),
                             static_cast<unsigned>(h), static_cast<unsigned>(mi)));
    return true;
}

}  // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, int& exitCode) {
    AppOptions o;
    CLI::App app{"Lumo Path: a word puzzle of a hidden crossword and a wheel of letters."};
    UseCliConventions(app, "lumopath");

    // Held as text and parsed after CLI11 is done, since they need the helpers above. Empty text
    // counts as not given.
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
    // Bound to no variable: the option object itself later tells whether --seed was given, so an
    // empty value is refused and not taken as absent.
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
        // These checks sit in the same try as the parse because ValidationError is a ParseError: a
        // bad value found here gets the same printed message and exit status 2 as one CLI11 finds
        // itself.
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
            std::uint32_t v = 0;
            if (!parseSeed(text, v))
                throw CLI::ValidationError("--seed",
                                           "'" + text + "' is not a number 0..4294967295");
            o.seed = v;
        }
        if (!startTime.empty()) {
            std::uint64_t t = 0;
            if (!parseStartTime(startTime, t))
                throw CLI::ValidationError("--start-time", "'" + startTime +
                                                               "' is not a time like "
                                                               "2026-06-01T12:00");
            o.startTime = t;
        }
    } catch (const CLI::ParseError& e) {
        exitCode = CliExitCode(app, e);
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

std::optional<AppOptions> ParsePageOptions(int argc, char** argv) {
    AppOptions o;
    // Arguments must come in name and value pairs after the program name. An argc of 3 is one
    // pair, 2 leaves a name without its value, and 1 is no options at all, which yields the
    // defaults.
    if (argc < 1 || (argc - 1) % 2 != 0) return std::nullopt;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        // Steps by two so that only earlier names are compared, not their values.
        for (int j = 1; j < i; j += 2)
            if (name == argv[j]) return std::nullopt;  // given twice
        if (name == "--seed") {
            std::uint32_t v = 0;
            if (!parseSeed(value, v)) return std::nullopt;
            o.seed = v;
        } else if (name == "--level") {
            // An empty value fails in parseLevel, while ParseAppOptions would treat it as no level
            // given.
            LPSelectedLevel l;
            if (!parseLevel(value, l)) return std::nullopt;
            o.level = l;
        } else if (name == "--start-time") {
            std::uint64_t t = 0;
            if (!parseStartTime(value, t)) return std::nullopt;
            o.startTime = t;
        } else {
            // One unknown name rejects everything, even options already read, so the caller never
            // gets a partial result.
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace lp
