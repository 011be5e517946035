// lumopath-levels: generates the game's chapters from the common-English word lists, and
// validates level folders.
#include <CLI/CLI.hpp>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/cli_conventions.h"
#include "dictionary.h"
#include "generate.h"
#include "validate.h"

namespace {

void progressBar(int done, int total) {
    const int width = 40;
    const int filled = total ? done * width / total : width;
    std::fprintf(stderr, "\r[%.*s%*s] %d/%d", filled, "########################################",
                 width - filled, "", done, total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generates and validates Lumo Path's level files."};
    lp::UseCliConventions(app, "lumopath-levels");
    app.require_subcommand(1);

    lp::levels::GenerateOptions options;
    // The shipped files live in the source tree, wherever the tool is run from.
    std::string out = LP_SOURCE_DIR "/assets/levels";
    std::string blocklist = LP_SOURCE_DIR "/tools/levels/blocklist.txt";
    std::vector<std::string> lists = lp::levels::defaultWordLists();
    auto* gen = app.add_subcommand("generate", "Build the chapters from the word lists");
    gen->add_option("--seed", options.seed, "Random seed")->capture_default_str();
    gen->add_option("--chapters", options.chapters, "Number of chapters")
        ->capture_default_str()
        ->check(CLI::Range(1, 99));
    gen->add_option("--levels-per-chapter", options.levelsPerChapter, "Levels in each chapter")
        ->capture_default_str()
        ->check(CLI::Range(1, 200));
    gen->add_option("--out", out, "Output folder")->capture_default_str();
    gen->add_option("--blocklist", blocklist, "Words never used, one per line")
        ->capture_default_str();
    gen->add_option("--words", lists, "Word lists, most common first")->capture_default_str();

    std::string themeDir = out;
    auto* thm = app.add_subcommand(
        "themes", "Give every chapter file its generated theme, changing nothing else");
    thm->add_option("dir", themeDir, "Folder with index.json")->capture_default_str();

    std::string dir;
    auto* val = app.add_subcommand("validate", "Check every file of a level folder");
    val->add_option("dir", dir, "Folder with index.json")->required();

    if (int code = 0; !lp::ParseCli(app, argc, argv, code)) return code;

    if (*gen) {
        std::string error;
        const auto dict = lp::levels::loadDictionary(lists, blocklist, 3, 7, error);
        if (!error.empty()) {
            std::cerr << "lumopath-levels: " << error << "\n";
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool tty = isatty(STDERR_FILENO);
        auto result = lp::levels::generate(
            options, dict,
            tty ? std::function<void(int, int)>(progressBar) : std::function<void(int, int)>());
        if (!result.error.empty()) {
            std::cerr << "lumopath-levels: " << result.error << "\n";
            return 1;
        }
        if (!lp::levels::writeLevelFiles(result.chapters, out, error)) {
            std::cerr << "lumopath-levels: " << error << "\n";
            return 1;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<std::string> names;
        for (const auto& c : result.chapters) names.push_back(c.chapterName);
        std::cout << lp::levels::formatSummary(names, result.stats);
        for (const auto& w : result.warnings) std::cout << "note: " << w << "\n";
        std::printf("%zu words in the pool; %d levels in %zu chapters written to %s in %.1f s\n",
                    dict.words.size(), options.chapters * options.levelsPerChapter,
                    result.chapters.size(), out.c_str(), seconds);
        return 0;
    }

    if (*thm) {
        std::string error;
        int changed = 0;
        if (!lp::levels::rewriteThemes(themeDir, changed, error)) {
            std::cerr << "lumopath-levels: " << error << "\n";
            return 1;
        }
        std::cout << changed << " chapter files given their theme in " << themeDir << "\n";
        return 0;
    }

    const auto result = lp::levels::validateFolder(dir);
    for (const auto& p : result.problems) std::cout << p.describe() << "\n";
    const std::size_t total = result.problems.size();
    if (total != 0) {
        std::cout << total << (total == 1 ? " problem" : " problems") << " in " << dir << "\n";
        return 1;
    }
    std::cout << lp::levels::formatSummary(result.chapterNames, result.stats);
    std::cout << dir << ": " << result.chapterNames.size() << " chapters, " << result.levels
              << " levels, no problems\n";
    return 0;
}
