/*
 * Checks how saved progress is turned into JSON and back, and how the settings service keeps that
 * record on disk beside settings.dat. The first group of tests calls the encoder and decoder
 * directly: a round trip, wrong members that are dropped one by one, and input that is refused or
 * cut to a limit. The second group starts a small game on the fixture's files, changes the record
 * through UpdateProgress and starts again on the same directory. Those tests plant and inspect
 * files through files->disk, past the failure switches and counters, so the checks see what is
 * really stored.
 */
#include "progress/progress_record.h"

#include <filesystem>
#include <string>

#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "progress_fixture.h"

namespace lp {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// For text that must decode. A refusal fails the test with the decoder's error, but the default
// record returned lets the remaining checks run.
ProgressRecord decoded(const std::string& text) {
    ProgressReadResult r = DecodeProgressRecord(bytesOf(text));
    EXPECT_TRUE(r.record) << r.error;
    return r.record.value_or(ProgressRecord{});
}

// One level fills all four lists, in the order found words, hint cells, coin cells, bonus words;
// the other fills only the first. The extra key stands for data the decoder does not know and must
// hand back unchanged.
ProgressRecord sampleRecord() {
    ProgressRecord r;
    r.bonusJar = 7;
    r.setLevel({0, 5}, {{"BLOW", "BOW"}, {{2, 1}}, {{0, 0}, {3, 1}}, {"LOW"}});
    r.setLevel({2, 0}, {{"OWL"}, {}, {}, {}});
    r.daily = {{"streak", 3}, {"last", "2024-03-09"}};
    r.unknownKeys = {{"laterFeature", {{"a", json::array({1, 2})}}}};
    return r;
}

TEST(ProgressRecordFile, RoundTripsEveryMemberAndKeysLevelsOneBased) {
    const ProgressRecord r = sampleRecord();
    const std::vector<std::uint8_t> bytes = EncodeProgressRecord(r);
    const json j = json::parse(bytes.begin(), bytes.end());
    const std::string text(bytes.begin(), bytes.end());
    // Only three bytes may come before the version key, so it leads the file. A plain json object
    // would sort bonusJar ahead of it.
    EXPECT_EQ(text.find("\"version\""), 3u) << text;
    EXPECT_EQ(j["version"], 1);
    // Indexes count from 0 in memory and from 1 in the file: {0, 5} is stored as "1-6" and {2, 0}
    // as "3-1".
    EXPECT_EQ(j["levels"]["1-6"]["foundWords"], json::array({"BLOW", "BOW"}));
    EXPECT_EQ(j["levels"]["1-6"]["coinCells"], json::parse("[[0,0],[3,1]]"));
    EXPECT_TRUE(j["levels"].contains("3-1"));
    EXPECT_EQ(j["laterFeature"]["a"], json::array({1, 2}));

    const ProgressReadResult back = DecodeProgressRecord(bytes);
    ASSERT_TRUE(back.record) << back.error;
    EXPECT_EQ(*back.record, r);
    EXPECT_TRUE(back.notes.empty());
    EXPECT_EQ(EncodeProgressRecord(*back.record), bytes);  // stable bytes: no needless writes
    ASSERT_NE(back.record->level({0, 5}), nullptr);
    EXPECT_EQ(back.record->level({0, 5})->hintCells, std::vector<LPCell>{LPCell(2, 1)});
    EXPECT_EQ(back.record->level({0, 4}), nullptr);

    // One level's state inside another record's object (the daily puzzle keeps its board so).
    json daily = json::object();
    daily["board"] = LevelInProgressToJson(*r.level({0, 5}));
    EXPECT_EQ(LevelInProgressFromJson(daily["board"]), *r.level({0, 5}));
    // A value of the wrong JSON type gives an empty result, not a level with empty lists.
    EXPECT_FALSE(LevelInProgressFromJson(json::array()));
}

TEST(ProgressRecordFile, EachWrongMemberIsDroppedAloneAndTheRestKept) {
    struct Case {
        const char* what;
        const char* text;
        std::function<void(const ProgressRecord&)> check;
    };
    const Case cases[] = {
        {"empty object: all defaults", "{}",
         [](const ProgressRecord& r) { EXPECT_EQ(r, ProgressRecord{}); }},
        {"version of the wrong type", R"({"version":"one","bonusJar":4})",
         [](const ProgressRecord& r) {
             // The unusable version falls back to the default 1, and the jar beside it is still
             // read.
             EXPECT_EQ(r.version, 1);
             EXPECT_EQ(r.bonusJar, 4);
         }},
        {"negative jar", R"({"bonusJar":-3,"levels":{"1-1":{"foundWords":["AB"]}}})",
         [](const ProgressRecord& r) {
             // An amount out of range becomes 0 and is not clamped to the nearest limit; the next
             // case expects the same for one above 2147483647.
             EXPECT_EQ(r.bonusJar, 0);
             EXPECT_NE(r.level({0, 0}), nullptr);
         }},
        {"jar past int32", R"({"bonusJar":99999999999})",
         [](const ProgressRecord& r) { EXPECT_EQ(r.bonusJar, 0); }},
        {"levels not an object", R"({"levels":[1,2],"bonusJar":2})",
         [](const ProgressRecord& r) {
             EXPECT_TRUE(r.levels.empty());
             EXPECT_EQ(r.bonusJar, 2);
         }},
        {"keys that name no level", R"({"levels":{"0-1":{"foundWords":["A"]},"x":{},
            "1-01":{"foundWords":["A"]},"2-3":{"foundWords":["OK"]}}})",
         [](const ProgressRecord& r) {
             // Only "2-3" survives, as {1, 2}. "0-1" has no chapter 0 to name, "x" is no pair of
             // numbers, and "1-01" is refused for its leading zero, so that one level cannot have
             // two spellings.
             EXPECT_EQ(r.levels.size(), 1u);
             EXPECT_NE(r.level({1, 2}), nullptr);
         }},
        {"a level that is not an object", R"({"levels":{"1-1":7,"1-2":{"foundWords":["AB"]}}})",
         [](const ProgressRecord& r) {
             EXPECT_EQ(r.level({0, 0}), nullptr);
             EXPECT_NE(r.level({0, 1}), nullptr);
         }},
        {"bad entries inside a level",
         R"({"levels":{"1-1":{"foundWords":["AB",3,"","CD"],"hintCells":[[1,2],[1],[-1,0],
            ["a",1],[1,2000],[0,3]],"coinCells":"none","bonusWords":[null,"EF"]}}})",
         [](const ProgressRecord& r) {
             const LevelInProgress* l = r.level({0, 0});
             // A failed ASSERT returns from this lambda alone, so the later cases of the table
             // still run.
             ASSERT_NE(l, nullptr);
             EXPECT_EQ(l->foundWords, (std::vector<std::string>{"AB", "CD"}));
             // Of six entries only [1,2] and [0,3] stay: [1] is too short, [-1,0] is negative,
             // ["a",1] has the wrong type and the 2000 in [1,2000] is too large. The order of the
             // survivors is kept.
             EXPECT_EQ(l->hintCells, (std::vector<LPCell>{{1, 2}, {0, 3}}));
             EXPECT_TRUE(l->coinCells.empty());
             EXPECT_EQ(l->bonusWords, std::vector<std::string>{"EF"});
         }},
        {"daily not an object", R"({"daily":[1],"bonusJar":1})",
         [](const ProgressRecord& r) {
             EXPECT_EQ(r.daily, json::object());
             EXPECT_EQ(r.bonusJar, 1);
         }},
        {"a newer version with keys of its own", R"({"version":5,"streakV5":{"n":2}})",
         [](const ProgressRecord& r) {
             // The number from the file is kept in memory, but encoding writes version 1 again.
             // The unknown streakV5 key goes through both steps, so an older game does not lose a
             // newer one's data.
             EXPECT_EQ(r.version, 5);
             EXPECT_EQ(r.unknownKeys["streakV5"]["n"], 2);
             const auto bytes = EncodeProgressRecord(r);
             const json j = json::parse(bytes.begin(), bytes.end());
             EXPECT_EQ(j["version"], 1);
             EXPECT_EQ(j["streakV5"]["n"], 2);
         }},
        {"an empty level is not kept", R"({"levels":{"1-1":{"foundWords":[]}}})",
         [](const ProgressRecord& r) { EXPECT_TRUE(r.levels.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(decoded(c.text));
    }
}

// A refusal returns no record and a reason. The 100000 open brackets are never closed, yet the
// expected reason is the depth, so nesting has to be noticed before the missing ends are. The
// oversized text is valid JSON of the limit plus 8 bytes, which leaves size as the only ground to
// refuse it. The accepted string of brackets ends in an escaped quote, which must not be taken for
// the end of the string.
TEST(ProgressRecordFile, HostileFilesAreRefusedOrBounded) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case refused[] = {
        {"empty", "", "not JSON"},
        {"cut short", R"({"bonusJar":3,"levels":{)", "not JSON"},
        {"not an object", "[1,2,3]", "not a JSON object"},
        {"a settings.dat", "\x00\x01\x00\x00\x00", "not JSON"},
        {"nested deeper than the limit", std::string(40, '[') + std::string(40, ']'),
         "nested deeper"},
        {"deep inside an unknown key", "{\"x\":" + std::string(100000, '[') + "}", "nested deeper"},
        {"over the size limit",
         "{\"x\":\"" + std::string(ProgressLimits::kMaxFileBytes, 'a') + "\"}", "larger than"},
        {"not UTF-8", "{\"x\":\"\xff\xfe\"}", "not JSON"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const ProgressReadResult r = DecodeProgressRecord(bytesOf(c.text));
        EXPECT_FALSE(r.record);
        // Matches part of the message, so its wording may change around the expected phrase.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }

    // Brackets inside strings do not count as nesting.
    EXPECT_TRUE(
        DecodeProgressRecord(bytesOf("{\"x\":\"" + std::string(100, '[') + "\\\"\"}")).record);

    // Long words and long lists are bounded per entry, not refused.
    json big = {{"levels", {{"1-1", {{"foundWords", json::array()}}}}}};
    // The list is cut at kMaxListEntries, and the repeated "AB" shows that equal words count
    // separately. A word one byte too long is dropped whole, while the "OK" after it stays.
    for (int i = 0; i < 2000; ++i) big["levels"]["1-1"]["foundWords"].push_back("AB");
    big["levels"]["1-1"]["bonusWords"] = {std::string(ProgressLimits::kMaxWordBytes + 1, 'A'),
                                          "OK"};
    const ProgressRecord r = decoded(big.dump());
    ASSERT_NE(r.level({0, 0}), nullptr);
    EXPECT_EQ(r.level({0, 0})->foundWords.size(), ProgressLimits::kMaxListEntries);
    EXPECT_EQ(r.level({0, 0})->bonusWords, std::vector<std::string>{"OK"});
}

// ---------------------------------------------------------------------------------------------
// Through the settings service

class ProgressRecordService : public testing::ProgressTest {
  protected:
    // Builds a game with levels {0, 0} to {0, 2} and {1, 0} to {1, 1}. Chapters and the default
    // coin amount are filled in before the batch ends. After restart(), use the reference from a
    // new call and not the old one.
    LPGameSettings& start() {
        runtime->beginBatch();
        View& v = runtime->createRoot("Game");
        v.addComponent<LPGameManager>().chapters = testing::chaptersOf({3, 2});
        auto& s = v.addComponent<LPGameSettings>();
        s.defaultCoinsAmount = 100;
        runtime->endBatch();
        return s;
    }
    void restart() {
        // The new runtime is built before the assignment destroys the old one. The static instance
        // is cleared after that, so start() does not meet a pointer from the previous run. The
        // files object stays, and with it the directory and the counters.
        runtime = std::make_unique<Runtime>(services);
        LPGameSettings::instance = nullptr;
    }
    std::vector<std::uint8_t> fileBytes(const char* name) {
        const FileRead r = files->disk.read(name);
        // A missing or unreadable file gives an empty vector, so a comparison with this result
        // cannot tell it from an empty file.
        return r ? r.bytes : std::vector<std::uint8_t>{};
    }
    ProgressRecord progressOnDisk() {
        const auto b = fileBytes(LPGameSettings::kProgressFileName);
        return decoded(std::string(b.begin(), b.end()));
    }
    std::vector<std::string> asideFiles() {
        std::vector<std::string> out;
        // Directory order is unspecified, so compare the whole list only when at most one file is
        // expected.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".unreadable-") != std::string::npos)
                out.push_back(e.path().filename());
        return out;
    }
};

TEST_F(ProgressRecordService, ChangesAreSavedAtOnceAndComeBackOnTheNextStart) {
    LPGameSettings& s = start();
    // Taken after start(), so anything start-up itself writes is already included.
    const auto settingsBefore = fileBytes(LPGameSettings::kFileName);
    EXPECT_FALSE(files->exists(LPGameSettings::kProgressFileName));  // nothing to keep yet
    const int writes = files->writes;

    EXPECT_TRUE(s.UpdateProgress([](ProgressRecord& r) {
        r.bonusJar = 3;
        r.setLevel({1, 1}, {{"AB"}, {{0, 0}}, {}, {}});
    }));
    EXPECT_EQ(files->writes, writes + 1);
    EXPECT_EQ(fileBytes(LPGameSettings::kProgressFileName),
              EncodeProgressRecord(s.progressRecord()));
    // A change that changes nothing writes nothing.
    EXPECT_TRUE(s.UpdateProgress([](ProgressRecord& r) { r.bonusJar = 3; }));
    EXPECT_EQ(files->writes, writes + 1);
    // settings.dat is not the second record's business.
    EXPECT_EQ(fileBytes(LPGameSettings::kFileName), settingsBefore);

    restart();
    LPGameSettings& again = start();
    EXPECT_EQ(again.progressRecord().bonusJar, 3);
    ASSERT_NE(again.progressRecord().level({1, 1}), nullptr);
    EXPECT_EQ(again.progressRecord().level({1, 1})->foundWords, std::vector<std::string>{"AB"});
}

TEST_F(ProgressRecordService, AnUnreadableSecondRecordIsSetAsideAndSettingsStayAsTheyAre) {
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"garbage", "\x01\x02 not json"},
        {"cut short", R"({"version":1,"bonusJar":)"},
        {"too large", std::string(ProgressLimits::kMaxFileBytes + 10, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the previous case's game before its folder is wiped. The files object still points
        // at dir, so the folder has to be created again.
        restart();
        fs::remove_all(dir);
        fs::create_directories(dir);
        // 55 differs from the default of 100 coins, so reading 55 back proves that settings.dat
        // was loaded and not replaced by defaults.
        GameData saved(55, clock.now());
        saved.completedLevels.Add({0, 0});
        ASSERT_TRUE(files->disk.atomicReplace(LPGameSettings::kFileName, EncodeGameData(saved)));
        const auto settingsBytes = fileBytes(LPGameSettings::kFileName);
        ASSERT_TRUE(
            files->disk.atomicReplace(LPGameSettings::kProgressFileName, bytesOf(c.content)));

        LPGameSettings& s = start();
        EXPECT_EQ(s.coins(), 55);
        EXPECT_EQ(s.progressRecord(), ProgressRecord{});
        EXPECT_EQ(fileBytes(LPGameSettings::kFileName), settingsBytes);
        // The suffix is the fixture clock's local time, 2024-03-10 08:00:00, so this name depends
        // on the clock not being moved.
        const std::string aside = "progress.json.unreadable-20240310-080000";
        EXPECT_EQ(asideFiles(), std::vector<std::string>{aside});
        EXPECT_EQ(fileBytes(aside.c_str()), bytesOf(c.content));  // kept for a look later
        // A fresh default record takes the place of the file set aside, whereas a start with no
        // progress file writes none.
        EXPECT_EQ(fileBytes(LPGameSettings::kProgressFileName),
                  EncodeProgressRecord(ProgressRecord{}));
        // The game plays on and saves the next change.
        EXPECT_TRUE(s.UpdateProgress([](ProgressRecord& r) { r.bonusJar = 1; }));
        EXPECT_EQ(progressOnDisk().bonusJar, 1);
    }
}

TEST_F(ProgressRecordService, AnUnreadableSettingsFileLeavesTheSecondRecordAlone) {
    // The sample holds {0, 5} and {2, 0}, which the chapters built by start() do not have. The
    // record must still come back equal, so loading may not drop levels the current chapters lack.
    ProgressRecord kept = sampleRecord();
    ASSERT_TRUE(
        files->disk.atomicReplace(LPGameSettings::kProgressFileName, EncodeProgressRecord(kept)));
    ASSERT_TRUE(files->disk.atomicReplace(LPGameSettings::kFileName, bytesOf("garbage")));
    LPGameSettings& s = start();
    // The default amount shows that the settings fell back; the single file set aside is therefore
    // settings.dat.
    EXPECT_EQ(s.coins(), 100);
    EXPECT_EQ(s.progressRecord(), kept);
    EXPECT_EQ(asideFiles().size(), 1u);
}

TEST_F(ProgressRecordService, AFailedSaveKeepsTheChangeAndTheNextOneWritesBoth) {
    LPGameSettings& s = start();
    // Set only after start(), so start-up runs with working saves.
    files->failWrites = true;
    EXPECT_FALSE(s.UpdateProgress([](ProgressRecord& r) { r.bonusJar = 1; }));
    // The false result means not yet on disk, not undone: the change stays in memory, and the next
    // successful save carries it along with the new level.
    EXPECT_EQ(s.progressRecord().bonusJar, 1);
    files->failWrites = false;
    EXPECT_TRUE(s.UpdateProgress([](ProgressRecord& r) {
        r.setLevel({0, 0}, {{"AB"}, {}, {}, {}});
    }));
    const ProgressRecord onDisk = progressOnDisk();
    EXPECT_EQ(onDisk.bonusJar, 1);
    EXPECT_NE(onDisk.level({0, 0}), nullptr);
    // One warning for the run of failures, one line when saving works again.
    int warned = 0;
    // Each line adds 0 or 1. The count covers the whole log since the fixture was built, so it
    // depends on this phrase staying in the warning and out of other messages.
    for (const std::string& line : logLines())
        warned += line.find("progress.json not saved") != std::string::npos;
    EXPECT_EQ(warned, 1);
}

}  // namespace
}  // namespace lp
