// lumopath-sfx: renders the game's sound effects and music loops as Ogg Vorbis files.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/cli_conventions.h"
#include "synth.h"

// Renders the sounds one at a time and carries on after a failure, so one bad name doesn't stop
// the rest. The exit status still tells whether anything failed.
int main(int argc, char** argv) {
    CLI::App app{
        "Synthesises the game's sound effects (mono Ogg Vorbis, 44.1 kHz) and music "
        "loops (22.05 kHz)."};
    lp::UseCliConventions(app, "lumopath-sfx");
    // The shipped sounds live in the source tree, wherever the tool is run from.
    std::string out = LP_SOURCE_DIR "/assets/sounds";
    std::vector<std::string> names;
    bool wav = false;
    app.add_option("--out", out, "Folder for the sound files")->capture_default_str();
    app.add_flag("--wav", wav, "Write 16-bit WAV instead, to listen to or inspect");
    app.add_option("names", names, "Effects or music loops to render (default: all)");
    if (int code = 0; !lp::ParseCli(app, argc, argv, code)) return code;

    const std::vector<std::string>& loops = lp::sfx::musicNames();
    if (names.empty()) {
        names = lp::sfx::effectNames();
        names.insert(names.end(), loops.begin(), loops.end());
    }
    // A folder that already exists is not an error here; with the error_code overload a failure is
    // reported below instead of thrown.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::cerr << "lumopath-sfx: cannot create " << out << ": " << ec.message() << "\n";
        return 1;
    }
    int failures = 0;
    for (const std::string& name : names) {
        // Names not in the loop list go to synthesise(), which returns no samples for a name it
        // doesn't know. The choice made here also sets the rate and the Vorbis quality, which must
        // match the samples.
        const bool music = std::find(loops.begin(), loops.end(), name) != loops.end();
        const int rate = music ? lp::sfx::kMusicRate : lp::sfx::kSampleRate;
        const lp::sfx::Samples s =
            music ? lp::sfx::synthesiseMusic(name) : lp::sfx::synthesise(name);
        if (s.empty()) {
            std::cerr << "lumopath-sfx: unknown sound \"" << name << "\"\n";
            ++failures;
            continue;
        }
        const std::string path =
            (std::filesystem::path(out) / (name + (wav ? ".wav" : ".ogg"))).string();
        const std::vector<std::uint8_t> bytes =
            wav ? lp::sfx::encodeWav(s, rate)
                : lp::sfx::encodeOgg(s, rate,
                                     music ? lp::sfx::kMusicQuality : lp::sfx::kEffectQuality);
        // An empty encoding sets the message first, so the || below skips writeFile and no empty
        // file is written.
        std::string error;
        if (bytes.empty()) error = "the Vorbis encoder refused " + name;
        if (!error.empty() || !lp::sfx::writeFile(path, bytes, error)) {
            std::cerr << "lumopath-sfx: " << error << "\n";
            ++failures;
            continue;
        }
        // The cast avoids integer division: 11025 samples at 22050 Hz print as 0.5 s, not 0.
        std::cout << path << "  " << static_cast<double>(s.size()) / rate << " s, " << bytes.size()
                  << " bytes\n";
    }
    return failures == 0 ? 0 : 1;
}
