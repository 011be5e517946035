// The built program, run headless from outside the way other tools run it: flags in, exit
// code, PNG and tree dump out.

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/text.h"
#include "progress/nrbf.h"
#include "support/scratch_dir.h"

namespace lp {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(LP_ASSETS_DIR) + "/../lumopath";
const std::string kDemo = std::string(LP_ASSETS_DIR) + "/../lumopath-demo";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int code = -1;
    std::string out, err;
};

class Program : public ::testing::Test {
  protected:
    testing::ScratchDir scratch{"lp_program"};
    fs::path dir = scratch.path();
    void TearDown() override { scratch.keep = HasFailure(); }  // kept to be looked at
    fs::path at(const std::string& name) const { return dir / name; }

    // Runs the program (the game unless named) with these arguments and an optional
    // environment prefix.
    Outcome run(const std::string& args, const std::string& env = "",
                const std::string& program = kProgram) const {
        const fs::path out = at("stdout.txt"), err = at("stderr.txt");
        const std::string command = env + " '" + program + "' " + args + " >'" + out.string() +
                                    "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        Outcome r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }
    void writeReplay(const std::string& lines) const { std::ofstream(at("replay.jsonl")) << lines; }
    std::string headless(const std::string& name, double seconds) const {
        return "--data-dir '" + at("data-" + name).string() + "' --seed 7 --at " +
               std::to_string(seconds) + " --screenshot '" + at(name + ".png").string() +
               "' --dump-tree '" + at(name + ".json").string() + "'";
    }
};

const nlohmann::json* viewAt(const nlohmann::json& dump, const std::string& path) {
    for (const auto& v : dump["views"])
        if (v["path"] == path) return &v;
    return nullptr;
}

TEST_F(Program, HeadlessRunWritesTheScreenAndTheTreeAndReplaysInput) {
    // A press and release on the demo's Play button.
    const std::string replay =
        "{\"t\": 0.5, \"event\": \"press\", \"x\": 540, \"y\": 1300}\n"
        "{\"t\": 0.6, \"event\": \"release\", \"x\": 540, \"y\": 1300}\n";
    writeReplay(replay);
    const Outcome r = run(headless("shot", 1.0) + " --replay '" + at("replay.jsonl").string() +
                              "' --record '" + at("record.jsonl").string() + "'",
                          "", kDemo);
    ASSERT_EQ(r.code, 0) << r.err;

    const auto dump = nlohmann::json::parse(readFile(at("shot.json")));
    EXPECT_DOUBLE_EQ(dump["time"].get<double>(), 1.0);
    const auto* label = viewAt(dump, "Canvas/Label/Text");
    ASSERT_TRUE(label);
    EXPECT_EQ((*label)["text"], "Pressed 1");
    const auto* play = viewAt(dump, "Canvas/Play");
    ASSERT_TRUE(play);
    EXPECT_TRUE((*play)["interactable"].get<bool>());
    // What was fed is what was recorded, in the same format.
    EXPECT_EQ(readFile(at("record.jsonl")),
              "{\"t\": 0.5, \"event\": \"press\", \"x\": 540.0, \"y\": 1300.0}\n"
              "{\"t\": 0.6, \"event\": \"release\", \"x\": 540.0, \"y\": 1300.0}\n");
    // The save file went to the data directory.
    EXPECT_TRUE(fs::exists(at("data-shot") / "settings.dat"));

    // The PNG is the default window's size; the button's face and the background differ.
    SDL_Surface* loaded = IMG_Load(at("shot.png").c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 540);
    EXPECT_EQ(png->h, 960);
    auto pixel = [&](float cx, float cy) {
        const auto* row = static_cast<const Uint8*>(png->pixels) +
                          static_cast<int>(cy / 2) * png->pitch + static_cast<int>(cx / 2) * 4;
        return std::array<int, 3>{row[0], row[1], row[2]};
    };
    const auto button = pixel(380, 1300), background = pixel(40, 40);
    EXPECT_NE(button, background);
    const auto& face = (*play)["color"];
    ASSERT_TRUE(face.is_string());
    unsigned rgb = std::stoul(face.get<std::string>().substr(1, 6), nullptr, 16);
    EXPECT_NEAR(button[0], static_cast<int>(rgb >> 16), 3);
    EXPECT_NEAR(button[1], static_cast<int>((rgb >> 8) & 0xFF), 3);
    EXPECT_NEAR(button[2], static_cast<int>(rgb & 0xFF), 3);
    SDL_FreeSurface(png);
}

TEST_F(Program, AWholeLevelTypedOnTheKeyboardReachesTheLevelCompleteScreen) {
    // The first shipped level's words, typed in lower case after the entrance, each sent
    // with Return; key presses are recorded as they were fed.
    const auto chapter = nlohmann::json::parse(
        readFile(fs::path(LP_SOURCE_DIR) / "assets" / "levels" / "chapter-01.json"));
    std::string replay;
    double t = 1.5;
    for (const auto& word : chapter["levels"][0]["words"]) {
        for (char c : word["word"].get<std::string>()) {
            const std::string letter(1, static_cast<char>(std::tolower(c)));
            replay += "{\"t\": " + std::to_string(t) + ", \"event\": \"key\", \"key\": \"" +
                      letter + "\"}\n";
            t += 0.1;
        }
        replay += "{\"t\": " + std::to_string(t) + ", \"event\": \"key\", \"key\": \"Return\"}\n";
        t += 0.5;
    }
    writeReplay(replay);
    const Outcome r =
        run(headless("typed", t + 6.0) + " --level 1-1 --replay '" + at("replay.jsonl").string() +
            "' --record '" + at("record.jsonl").string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto dump = nlohmann::json::parse(readFile(at("typed.json")));
    const auto* next = viewAt(dump, "GamePlayCanvas/LevelCompleted/Next");
    ASSERT_TRUE(next) << "the level-complete screen is not on screen";
    EXPECT_TRUE((*next)["interactable"].get<bool>());
    const std::string recorded = readFile(at("record.jsonl"));
    EXPECT_NE(recorded.find("\"event\": \"key\", \"key\": \"Return\""), std::string::npos);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'),
              std::count(replay.begin(), replay.end(), '\n'));
}

TEST_F(Program, TheSameFlagsGiveTheSameResult) {
    ASSERT_EQ(run(headless("a", 0.7) + " --window 600x800").code, 0);
    ASSERT_EQ(run(headless("b", 0.7) + " --window 600x800").code, 0);
    EXPECT_EQ(readFile(at("a.png")), readFile(at("b.png")));
    auto a = nlohmann::json::parse(readFile(at("a.json")));
    auto b = nlohmann::json::parse(readFile(at("b.json")));
    EXPECT_EQ(a, b);
    SDL_Surface* png = IMG_Load(at("a.png").c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 600);
    EXPECT_EQ(png->h, 800);
    SDL_FreeSurface(png);
}

TEST_F(Program, BadInputIsOneClearLineAndAnExitCode) {
    writeReplay("{\"t\": 0.5, \"event\": \"press\", \"x\": 540}\n");
    fs::create_directories(at("empty-assets"));
    // Everything but the fonts.
    fs::create_directories(at("no-fonts"));
    for (const char* dir : {"config", "levels", "images", "sounds"}) {
        std::error_code ec;
        fs::create_directory_symlink(fs::path(LP_ASSETS_DIR) / dir, at("no-fonts") / dir, ec);
    }
    // The shipped assets with one file of one folder replaced by `content`, or left out.
    auto assetsWith = [&](const std::string& name, const std::string& folder,
                          const std::string& file, const char* content) {
        const fs::path root = at(name);
        fs::create_directories(root / folder);
        for (const char* sub : {"config", "levels", "images", "sounds", "fonts"}) {
            if (sub != folder)
                fs::create_directory_symlink(fs::path(LP_ASSETS_DIR) / sub, root / sub);
        }
        for (const auto& entry : fs::directory_iterator(fs::path(LP_ASSETS_DIR) / folder)) {
            if (entry.path().filename() != file)
                fs::create_symlink(entry.path(), root / folder / entry.path().filename());
        }
        if (content) std::ofstream(root / folder / file, std::ios::binary) << content;
        return headless(name, 1) + " --assets '" + root.string() + "'";
    };
    // A FIFO in place of a required asset: refused at once (it once held the start for good).
    auto assetsWithFifo = [&](const std::string& name, const std::string& folder,
                              const std::string& file) {
        const std::string args = assetsWith(name, folder, file, nullptr);
        EXPECT_EQ(::mkfifo((at(name) / folder / file).c_str(), 0600), 0);
        return args;
    };
    // Hostile level and config data: nested 45,000 deep (once a crash), a 1 MB chapter name
    // and a 1 MB word (once minutes and gigabytes), raw bytes, a key written twice.
    const std::string deep = std::string(45000, '[') + std::string(45000, ']');
    const std::string deepChapter = "{\"name\": \"X\", \"levels\": [{\"grid\": " + deep + "}]}";
    // Under the 64 KB the index and the config may have, so the depth is what refuses them.
    const std::string shallower = std::string(20000, '[') + std::string(20000, ']');
    const std::string deepIndex = "{\"chapters\": [" + shallower + "]}";
    const std::string deepConfig = "{\"wheel\": {\"radius\": " + shallower + "}}";
    const std::string longName = "{\"name\": \"" + std::string(1 << 20, 'N') + "\"}";
    const std::string longWord = "{\"name\": \"X\", \"levels\": [{\"words\": [{\"word\": \"" +
                                 std::string(1 << 20, 'W') + "\"}]}]}";
    const std::string rawBytes =
        std::string("\xff\xfe\x01\x02\x1b[31m") + std::string(5000, '\x80');
    // Images that would take seconds or gigabytes to draw: a path of 100 KB, a huge page.
    const std::string longPath =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
        "<path d='M0 0" +
        [] {
            std::string p;
            while (p.size() < 100000) p += " L1 1 L2 2";
            return p;
        }() +
        "'/></svg>";
    const std::string hugePage =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'>"
        "<rect width='10' height='10'/></svg>";
    const struct {
        std::string args;
        std::string env;
        int code;
        std::string says;
    } cases[] = {
        {assetsWith("long-svg", "images", "coin.svg", longPath.c_str()), "", 1,
         "more than the 65536 an image may have"},
        {assetsWith("huge-svg", "images", "gift.svg", hugePage.c_str()), "", 1,
         "declares a size over 4096"},
        {assetsWith("deep-chapter", "levels", "chapter-07.json", deepChapter.c_str()), "", 1,
         "nested more than"},
        {assetsWith("deep-index", "levels", "index.json", deepIndex.c_str()), "", 1,
         "nested more than"},
        {assetsWith("deep-config", "config", "game.json", deepConfig.c_str()), "", 1,
         "nested more than"},
        {assetsWith("long-name", "levels", "chapter-07.json", longName.c_str()), "", 1,
         "longer than the 1024 allowed"},
        {assetsWith("long-word", "levels", "chapter-07.json", longWord.c_str()), "", 1,
         "longer than the 1024 allowed"},
        {assetsWith("raw-index", "levels", "index.json", rawBytes.c_str()), "", 1,
         "index.json: is not well-formed JSON"},
        {assetsWith("twice", "config", "game.json", "{\"startCoins\": 5, \"startCoins\": 900}"), "",
         1, "\"startCoins\" appears twice"},
        {"--bogus", "", 2, "--bogus"},
        {"--level 3", "", 2, "--level"},
        {"--window 10", "", 2, "--window"},
        {"--seed -4", "", 2, "--seed"},
        {"--start-time 2026-13-01T10:00", "", 2, "--start-time"},
        {"--start-time yesterday", "", 2, "--start-time"},
        {headless("r", 1) + " --replay '" + at("replay.jsonl").string() + "'", "", 1,
         "replay.jsonl"},
        {headless("m", 1) + " --assets '" + at("empty-assets").string() + "'", "", 1,
         "config/game.json"},
        {headless("f", 1) + " --assets '" + at("no-fonts").string() + "'", "", 1,
         "Quicksand-Bold.ttf"},
        // Every required asset, missing or broken, is the same one line and exit 1.
        {assetsWith("no-coin-svg", "images", "coin.svg", nullptr), "", 1, "coin.svg"},
        {assetsWith("bad-coin-svg", "images", "coin.svg", "garbage"), "", 1, "coin.svg"},
        {assetsWith("cut-gift-svg", "images", "gift.svg",
                    "<svg xmlns='http://www.w3.org/2000/svg'"),
         "", 1, "gift.svg"},
        {assetsWith("no-coin-ogg", "sounds", "coin.ogg", nullptr), "", 1, "coin.ogg"},
        {assetsWith("bad-coin-ogg", "sounds", "coin.ogg", "garbage"), "", 1, "coin.ogg"},
        {assetsWith("cut-music-ogg", "sounds", "music_2.ogg", "OggS"), "", 1, "music_2.ogg"},
        {assetsWith("bad-chapter", "levels", "chapter-07.json", "{\"name\": 1}"), "", 1,
         "chapter-07.json"},
        {assetsWithFifo("fifo-coin-svg", "images", "coin.svg"), "timeout -s KILL 60", 1,
         "coin.svg"},
        {assetsWithFifo("fifo-font", "fonts", "Quicksand-Bold.ttf"), "timeout -s KILL 60", 1,
         "Quicksand-Bold.ttf"},
        {assetsWithFifo("fifo-music", "sounds", "music_1.ogg"), "timeout -s KILL 60", 1,
         "music_1.ogg"},
        {"--data-dir '" + at("data").string() + "'",
         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", 1, "no display"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args, c.env);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        if (c.code == 1) {
            // One line from us (the display server's own complaints aside).
            int ours = 0;
            std::istringstream lines(r.err);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("lumopath:", 0) != 0) continue;
                ++ours;
                // Short, and text a terminal shows as it is: valid UTF-8, no control bytes.
                EXPECT_LT(line.size(), 400u) << c.args;
                EXPECT_TRUE(DecodeUtf8(line)) << c.args;
                EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char ch) {
                    return ch >= 0 && ch < 0x20;
                })) << c.args;
            }
            EXPECT_EQ(ours, 1) << c.args.substr(0, 200) << "\n" << r.err.substr(0, 2000);
        }
    }
}

TEST_F(Program, LogLinesGoToStderrAtTheLevelSpdlogLevelSets) {
    // The ad layer logs at info level on every start.
    const Outcome plain = run(headless("plain", 1));
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out, "");
    EXPECT_NE(plain.err.find("[lumopath] [info]"), std::string::npos) << plain.err;
    const Outcome quiet = run(headless("quiet", 1), "SPDLOG_LEVEL=warn");
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err.find("[lumopath] [info]"), std::string::npos) << quiet.err;
}

TEST_F(Program, AHeadlessRunWithoutADataDirLeavesThePlayersSaveAlone) {
    for (const char* d : {"xdg", "home", "tmp"}) fs::create_directories(at(d));
    const std::string env = "XDG_DATA_HOME='" + at("xdg").string() + "' HOME='" +
                            at("home").string() + "' TMPDIR='" + at("tmp").string() + "'";
    const Outcome r = run("--seed 7 --at 0.5 --dump-tree '" + at("t.json").string() + "'", env);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(at("t.json")));
    // Nothing in the player's folders, and the scratch folder went with the run.
    EXPECT_TRUE(fs::is_empty(at("xdg")));
    EXPECT_TRUE(fs::is_empty(at("home")));
    EXPECT_TRUE(fs::is_empty(at("tmp")));
}

// A SIGTERM (or the SIGHUP of a closed terminal) while the program is still reading its input
// files ends it the clean way. The replay is a pipe, so the signal comes exactly while the
// program waits on it.
TEST_F(Program, ASigtermOrSighupEarlyInStartUpStillEndsItCleanly) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        const std::string tag = std::to_string(signal);
        const fs::path fifo = at("replay-" + tag + ".fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string data = at("data-" + tag).string(), dump = at("t.json").string();
        const std::string out = at("stdout.txt").string(), err = at("stderr.txt").string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execl(kProgram.c_str(), kProgram.c_str(), "--seed", "7", "--at", "3", "--data-dir",
                    data.c_str(), "--dump-tree", dump.c_str(), "--replay", fifo.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // A program that died leaves the pipe without a reader: writing then must not kill us.
        ::signal(SIGPIPE, SIG_IGN);
        // Opening the writing end waits until the program opened the reading end.
        const int w = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(w, 0);
        ASSERT_EQ(::kill(child, signal), 0);
        ::usleep(20000);
        const std::string line = "{\"t\": 0.5, \"event\": \"press\", \"x\": 540, \"y\": 1300}\n";
        EXPECT_EQ(::write(w, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(w);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(err);
        // Whether a save was written by then depends on how far the start got; one that was is
        // whole.
        const fs::path save = fs::path(data) / "settings.dat";
        if (fs::exists(save)) {
            const std::string bytes = readFile(save);
            EXPECT_TRUE(
                DecodeGameData(
                    std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
                    .data);
        }
    }
}

TEST_F(Program, ASecondCopyOnOneDataFolderPlaysWithoutSavingAndSaysSo) {
    // The first copy's lock, held by this test.
    fs::create_directories(at("data-second"));
    const int lock = ::open((at("data-second") / ".lumopath.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const Outcome r = run(headless("second", 1));
    ::close(lock);
    EXPECT_EQ(r.code, 0) << r.err;
    int says = 0;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        says += line.find("another copy of the game is using") != std::string::npos;
    EXPECT_EQ(says, 1) << r.err;
    EXPECT_FALSE(fs::exists(at("data-second") / "settings.dat"));
    // And on the screen, over whatever it shows.
    const auto dump = nlohmann::json::parse(readFile(at("second.json")));
    const auto* notice = viewAt(dump, "Save Notice/Band/Text");
    ASSERT_TRUE(notice);
    EXPECT_NE((*notice)["text"].get<std::string>().find("not being saved"), std::string::npos);

    // Once the first copy is gone the folder is the next one's.
    const Outcome again = run(headless("second", 1));
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(fs::exists(at("data-second") / "settings.dat"));
}

TEST_F(Program, AFifoInPlaceOfTheSaveNeitherHangsNorStopsTheGame) {
    fs::create_directories(at("data-fifo"));
    ASSERT_EQ(::mkfifo((at("data-fifo") / "settings.dat").c_str(), 0600), 0);
    const Outcome r = run(headless("fifo", 1), "timeout 60");
    EXPECT_EQ(r.code, 0) << r.err;
    bool setAside = false;
    for (const auto& e : fs::directory_iterator(at("data-fifo")))
        setAside |= e.path().filename().string().rfind("settings.dat.unreadable-", 0) == 0 &&
                    fs::is_fifo(e.path());
    EXPECT_TRUE(setAside);
    EXPECT_TRUE(fs::is_regular_file(at("data-fifo") / "settings.dat"));
}

TEST_F(Program, HelpListsTheFlags) {
    const Outcome r = run("--help");
    EXPECT_EQ(r.code, 0);
    const std::string& help = r.out;
    for (const char* flag :
         {"--screenshot", "--at", "--dump-tree", "--replay", "--record", "--seed", "--data-dir",
          "--assets", "--window", "--fullscreen", "--level"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    // Where a save goes when no folder is given.
    EXPECT_NE(help.find("~/.local/share/lumopath/"), std::string::npos) << help;
    EXPECT_NE(help.find("temporary folder"), std::string::npos) << help;
}

}  // namespace
}  // namespace lp
