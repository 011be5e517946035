// lumopath-sfx: renders the game's sound effects as WAV files.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "app/cli_conventions.h"
#include "synth.h"

int main(int argc, char** argv) {
    CLI::App app{"Synthesises the game's sound effects (16-bit mono WAV, 44.1 kHz)."};
    lp::UseCliConventions(app, "lumopath-sfx");
    // The shipped sounds live in the source tree, wherever the tool is run from.
    std::string out = LP_SOURCE_DIR "/assets/sounds";
    std::vector<std::string> names;
    app.add_option("--out", out, "Folder for the WAV files")->capture_default_str();
    app.add_option("names", names,
                   "Effects to render, or \"music\" for the music loop (default: all)");
    if (int code = 0; !lp::ParseCli(app, argc, argv, code)) return code;

    if (names.empty()) {
        names = lp::sfx::effectNames();
        names.emplace_back(lp::sfx::kMusicName);
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::cerr << "lumopath-sfx: cannot create " << out << ": " << ec.message() << "\n";
        return 1;
    }
    int failures = 0;
    for (const std::string& name : names) {
        const bool music = name == lp::sfx::kMusicName;
        const int rate = music ? lp::sfx::kMusicRate : lp::sfx::kSampleRate;
        const lp::sfx::Samples s = music ? lp::sfx::synthesiseMusic() : lp::sfx::synthesise(name);
        if (s.empty()) {
            std::cerr << "lumopath-sfx: unknown effect \"" << name << "\"\n";
            ++failures;
            continue;
        }
        const std::string path = (std::filesystem::path(out) / (name + ".wav")).string();
        std::string error;
        if (!lp::sfx::writeWav(path, s, error, rate)) {
            std::cerr << "lumopath-sfx: " << error << "\n";
            ++failures;
            continue;
        }
        std::cout << path << "  " << static_cast<double>(s.size()) / rate << " s\n";
    }
    return failures == 0 ? 0 : 1;
}
