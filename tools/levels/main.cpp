// lumopath-levels: generates the game's chapters from the common-English word lists, and
// validates level folders.
#include <CLI/CLI.hpp>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/cli_conventions.h"
#include "bonus.h"
#include "dictionary.h"
#include "generate.h"
#include "pool_commands.h"
#include "validate.h"

namespace {

// Redraws one line of stderr in place: the carriage return goes back to its start, and the
// precision cuts the 40 hash marks to the filled part. With done 5 of total 20, filled is 5 * 40 /
// 20 = 10, so 10 marks and 30 spaces appear. A total of zero draws a full bar instead of dividing
// by zero.
void progressBar(int done, int total) {
    const int width = 40;
    const int filled = total ? done * width / total : width;
    std::fprintf(stderr, "\r[%.*s%*s] %d/%d", filled, "########################################",
                 width - filled, "", done, total);
    // The line is ended only at the last step, so that what is printed to stderr afterwards starts
    // on a line of its own.
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Nothing means the file could not be opened; an empty file gives an empty string, so callers must
// test the optional and not the text.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces a file through a temporary beside it, so a failed write leaves the old one.
bool replaceFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
    // The temporary has to be in the same folder as the target: a rename works only within one
    // file system.
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename below, so the file is complete under
        // its temporary name first.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing here brings a full disk to light while the old file is still in place; the
        // stream's destructor would drop that error silently.
        if (!out.flush()) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    // The overload with an error code reports a failure through `ec` rather than throwing, so it
    // reaches the caller as `error` and a false return.
    std::filesystem::rename(temp, path, ec);
    if (ec) error = "cannot replace " + path.string() + ": " + ec.message();
    return !ec;
}

// The chapter files index.json lists, in order.
std::vector<std::string> indexedChapters(const std::filesystem::path& dir, std::string& error) {
    const auto text = readFile(dir / "index.json");
    // Parsing with exceptions off gives a discarded value for broken JSON, and an unreadable file
    // gives null. Neither is an object, so the one test below covers both as well as a missing or
    // mistyped list.
    const auto index = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!index.is_object() || !index.contains("chapters") || !index["chapters"].is_array()) {
        error = (dir / "index.json").string() + ": no \"chapters\" list to read";
        return {};
    }
    std::vector<std::string> files;
    for (const auto& name : index["chapters"]) {
        // Entries that are not strings are passed over. The names are joined to the folder here,
        // so the caller can open the results as they are.
        if (name.is_string()) files.push_back((dir / name.get<std::string>()).string());
    }
    return files;
}

// Sets the bonus lines of chapter files; with `check`, only says which would change.
int runBonus(std::vector<std::string> files, const std::string& dir,
             const std::vector<std::string>& lists, const std::string& blocklist, bool check) {
    std::string error;
    if (files.empty()) files = indexedChapters(dir, error);
    // A failure to read the index skips the word lists and falls through to the same report. The
    // length bounds, 3 and kMaxWordLetters, are also those of the bonus dictionaries behind
    // `generate` and `daily`; keep them equal, or the commands will disagree on which words are a
    // bonus.
    const auto dict = error.empty()
                          ? lp::levels::loadDictionary(lists, blocklist, 3,
                                                       lp::level_limits::kMaxWordLetters, error)
                          : lp::levels::Dictionary{};
    if (!error.empty()) {
        std::cerr << "lumopath-levels: " << error << "\n";
        return 1;
    }
    std::vector<lp::LPChapterData> chapters;
    int changed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        const auto text = readFile(path);
        if (!text) {
            std::cerr << "lumopath-levels: cannot read " << path << "\n";
            return 1;
        }
        lp::LPChapterData chapter;
        const std::string name = std::filesystem::path(path).filename().string();
        // The number passed is the file's place in the list counted from 1, so the first file gets
        // 1 and the order of the list matters.
        const std::string out = lp::levels::updateChapterBonus(*text, name, static_cast<int>(i + 1),
                                                               dict, chapter, error);
        if (!error.empty()) {
            std::cerr << "lumopath-levels: " << error << "\n";
            return 1;
        }
        // Kept for unchanged files too, since the closing figures cover all the files and not just
        // the rewritten ones.
        chapters.push_back(std::move(chapter));
        // The comparison is byte for byte, so a file that is already right is not written and
        // keeps its modification time.
        if (out == *text) continue;
        ++changed;
        // Checking goes on to the end and names each differing file. When writing, a failure stops
        // the run, and the files replaced before it stay replaced.
        if (check) {
            std::cout << path << ": bonus lines differ from the word lists\n";
        } else if (!replaceFile(path, out, error)) {
            std::cerr << "lumopath-levels: " << error << "\n";
            return 1;
        }
    }
    const auto n = lp::levels::countBonus(chapters);
    std::printf(
        "%zu words in the pool; bonus words per level over %d levels: min %d, median %d, "
        "max %d, %d in all, %d levels without any\n",
        dict.words.size(), n.levels, n.min, n.median, n.max, n.total, n.empty);
    std::printf("%d of %zu files %s\n", changed, files.size(), check ? "would change" : "changed");
    // Differences are a failure only under `check`: 3 differing files then give exit status 1,
    // while 3 rewritten files give 0.
    return check && changed ? 1 : 0;
}

}  // namespace

// Declares the subcommands, parses the arguments, then runs the one chosen. The parser holds
// references to the locals below and fills them during ParseCli, so they have to live until then.
// Each default must be set before its option is added, because capture_default_str takes the value
// for the help text at that moment.
int main(int argc, char** argv) {
    CLI::App app{"Generates and validates Lumo Path's level files."};
    lp::UseCliConventions(app, "lumopath-levels");
    // Exactly one subcommand must be given, so the code after the dispatch tests needs no branch
    // for a bare call.
    app.require_subcommand(1);

    lp::levels::GenerateOptions options;
    // The shipped files live in the source tree, wherever the tool is run from.
    std::string out = LP_SOURCE_DIR "/assets/levels";
    std::string blocklist = LP_SOURCE_DIR "/tools/levels/blocklist.txt";
    std::vector<std::string> lists = lp::levels::defaultWordLists();
    auto* gen = app.add_subcommand("generate", "Build the chapters from the word lists");
    gen->add_option("--seed", options.seed, "Random seed")->capture_default_str();
    // The range is tested while parsing, so 0 or 100 chapters end the run before any word list is
    // read.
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

    // The blocklist and lists are copied here, still holding their defaults. The options of
    // `generate` write to the originals and so have no effect on the pool.
    lp::levels::PoolCommand pool{.options = {},
                                 .count = lp::levels::kDefaultPoolSize,
                                 .levelsDir = LP_SOURCE_DIR "/assets/levels",
                                 .out = LP_SOURCE_DIR "/assets/levels/daily.json",
                                 .blocklist = blocklist,
                                 .lists = lists};
    auto* daily = app.add_subcommand("daily", "Build the daily pool, clear of the chapters' words");
    daily->add_option("--seed", pool.options.seed, "Random seed")->capture_default_str();
    daily->add_option("--count", pool.count, "Levels in the pool")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000));
    daily->add_option("--levels", pool.levelsDir, "Folder of the chapters")->capture_default_str();
    daily->add_option("--out", pool.out, "Pool file")->capture_default_str();
    daily->add_option("--blocklist", pool.blocklist, "Words never used")->capture_default_str();
    daily->add_option("--words", pool.lists, "Word lists, most common first")
        ->capture_default_str();

    lp::levels::MeaningsCommand meanings{.levelsDir = LP_SOURCE_DIR "/assets/levels",
                                         .wordnetDir = lp::levels::kDefaultWordNetDir,
                                         .out = LP_SOURCE_DIR "/assets/meanings/meanings.tsv"};
    auto* mean = app.add_subcommand("meanings", "Write the meanings of the levels' words");
    mean->add_option("--levels", meanings.levelsDir, "Folder of the chapters and the daily pool")
        ->capture_default_str();
    mean->add_option("--wordnet", meanings.wordnetDir, "WordNet database folder")
        ->capture_default_str();
    mean->add_option("--out", meanings.out, "Meanings file")->capture_default_str();

    std::vector<std::string> bonusFiles;
    // A copy of the default folder, so `--out` of `generate` and `--dir` of this subcommand stay
    // independent.
    std::string bonusDir = out;
    std::vector<std::string> bonusLists = lp::levels::bonusWordLists();
    bool check = false;
    auto* bonus = app.add_subcommand(
        "bonus", "Set each level's bonus words in the chapter files, changing nothing else");
    bonus->add_option("files", bonusFiles, "Chapter files (default: the chapters of --dir)");
    bonus->add_option("--dir", bonusDir, "Folder with index.json")->capture_default_str();
    // Writes the same variable as the option of `generate`; since just one subcommand can run, the
    // two cannot overwrite each other.
    bonus->add_option("--blocklist", blocklist, "Words never used, one per line")
        ->capture_default_str();
    bonus->add_option("--words", bonusLists, "Word lists")->capture_default_str();
    bonus->add_flag("--check", check,
                    "Write nothing; exit 1 when a file's bonus lines are not what the lists make");

    std::string themeDir = out;
    auto* thm = app.add_subcommand(
        "themes", "Give every chapter file its generated theme, changing nothing else");
    thm->add_option("dir", themeDir, "Folder with index.json")->capture_default_str();

    std::string dir;
    std::string meaningsFile;
    auto* val = app.add_subcommand("validate", "Check every file of a level folder");
    val->add_option("dir", dir, "Folder with index.json")->required();
    val->add_option("--meanings", meaningsFile,
                    "Meanings file to measure (default: ../meanings/meanings.tsv beside DIR)");

    // A false return means the run ends here, with `code` as the exit status.
    if (int code = 0; !lp::ParseCli(app, argc, argv, code)) return code;

    // A subcommand converts to true when it was named on the command line.
    if (*bonus) return runBonus(bonusFiles, bonusDir, bonusLists, blocklist, check);

    if (*gen) {
        std::string error;
        // Two separate dictionaries: the levels are built from the chosen lists with the bounds 3
        // and 7, while the bonus words come from their own lists and may go up to kMaxWordLetters.
        // `--words` changes only the first.
        const auto dict = lp::levels::loadDictionary(lists, blocklist, 3, 7, error);
        const auto bonusDict = lp::levels::loadDictionary(
            lp::levels::bonusWordLists(), blocklist, 3, lp::level_limits::kMaxWordLetters, error);
        if (!error.empty()) {
            std::cerr << "lumopath-levels: " << error << "\n";
            return 1;
        }
        // Started after the word lists are loaded, so the time reported covers generating, adding
        // the bonus words and writing the files.
        const auto start = std::chrono::steady_clock::now();
        // The bar depends on the carriage return, which would only clutter a log. When stderr is
        // not a terminal an empty function is passed instead.
        const bool tty = isatty(STDERR_FILENO);
        auto result = lp::levels::generate(
            options, dict,
            tty ? std::function<void(int, int)>(progressBar) : std::function<void(int, int)>());
        if (!result.error.empty()) {
            std::cerr << "lumopath-levels: " << result.error << "\n";
            return 1;
        }
        // Has to come between generating and writing: it works on the finished levels, and the
        // files are written from these same chapters.
        lp::levels::addBonusWords(result.chapters, bonusDict);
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

    if (*daily) return lp::levels::runPool(pool);
    if (*mean) return lp::levels::runMeanings(meanings);

    auto result = lp::levels::validateFolder(dir);
    // For a folder `assets/levels` this gives `assets/levels/../meanings/meanings.tsv`, the place
    // where the `meanings` subcommand writes by default.
    if (meaningsFile.empty()) meaningsFile = dir + "/../meanings/meanings.tsv";
    std::vector<std::string> notes;
    // Adds to the problems already found, so it must run before they are printed and counted
    // below. Notes are only printed and do not affect the exit status.
    lp::levels::validateExtras(dir, meaningsFile, result.problems, notes);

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

    for (const auto& p : result.problems) std::cout << p.describe() << "\n";
    for (const auto& n : notes) std::cout << n << "\n";
    const std::size_t total = result.problems.size();
    // Any problem gives exit status 1 and leaves out the summary, so a script can rely on the
    // status alone.
    if (total != 0) {
        std::cout << total << (total == 1 ? " problem" : " problems") << " in " << dir << "\n";
        return 1;
    }
    std::cout << lp::levels::formatSummary(result.chapterNames, result.stats);
    std::cout << dir << ": " << result.chapterNames.size() << " chapters, " << result.levels
              << " levels, no problems\n";
    return 0;
}
