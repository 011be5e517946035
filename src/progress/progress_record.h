#pragma once
// The second record, "progress.json", beside settings.dat: everything the game keeps that the
// first record has no member for (the bonus jar, levels in progress, the daily puzzle). JSON
// with a "version", read tolerantly: unknown keys are kept and written back, a missing key
// takes its default and a key of the wrong type is dropped on its own. Only a file that is
// not a JSON object at all (or breaks a limit below) is refused as a whole.
//
// Pure: no files, no runtime. LPGameSettings reads and writes it; the fuzzer drives it alone.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/cell.h"

namespace lp {

// Limits, checked before the work they guard, so a hostile file cannot exhaust memory or
// the stack.
struct ProgressLimits {
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;  // the whole file
    static constexpr int kMaxDepth = 32;                       // nesting of arrays and objects
    static constexpr std::size_t kMaxWordBytes = 64;           // one found or bonus word
    static constexpr std::size_t kMaxListEntries = 512;        // words or cells of one level
    static constexpr std::size_t kMaxLevels = 4096;            // levels in progress
    static constexpr std::int32_t kMaxCellIndex = 1024;        // a cell's column or row
};

// One level's state while it is played. Cells are crossword grid cells (column from the
// left, row from the bottom as drawn). Words are upper case, in the order they were found.
struct LevelInProgress {
    std::vector<std::string> foundWords;
    std::vector<LPCell> hintCells;  // tiles opened by a hint
    std::vector<LPCell> coinCells;  // coin tiles whose coin was collected
    std::vector<std::string> bonusWords;

    bool empty() const {
        return foundWords.empty() && hintCells.empty() && coinCells.empty() && bonusWords.empty();
    }
    bool operator==(const LevelInProgress&) const = default;
};

// {"foundWords": [...], "hintCells": [[c, r], ...], "coinCells": [...], "bonusWords": [...]}.
nlohmann::ordered_json LevelInProgressToJson(const LevelInProgress& level);
// Tolerant: a member of the wrong type, an over-long word or a cell out of range is
// dropped (and said in `notes` when given); lists are cut at kMaxListEntries. Nothing when
// `json` is not an object.
std::optional<LevelInProgress> LevelInProgressFromJson(const nlohmann::json& json,
                                                       std::vector<std::string>* notes = nullptr);

// The slot of the daily puzzle's board in ProgressRecord::levels (key "daily"): one board,
// whichever day it is; the daily section says which day it belongs to.
inline constexpr LPSelectedLevel kDailyPuzzleLevel{-1, -1};

struct ProgressRecord {
    static constexpr int kVersion = 1;

    int version = kVersion;  // as read; the file is always written with kVersion
    int bonusJar = 0;        // bonus words found toward the next reward, 0 or more
    // Keyed by LevelKey(): "chapter-level", both ONE-based, as the --level flag spells it.
    std::map<std::string, LevelInProgress> levels;
    nlohmann::json daily = nlohmann::json::object();        // owned by the daily puzzle
    nlohmann::json unknownKeys = nlohmann::json::object();  // top-level keys of later versions
    // The digest of the last settings.dat this game wrote ("settingsDigest"; empty: none
    // known). Lets the settings service tell a file the game wrote from one changed since.
    std::string settingsDigest;
    static constexpr std::size_t kMaxDigestBytes = 64;

    // "1-1" for LPSelectedLevel{0, 0}; "daily" for kDailyPuzzleLevel.
    static std::string LevelKey(LPSelectedLevel level);
    // The level's state, or null when it has none.
    const LevelInProgress* level(LPSelectedLevel sl) const;
    // Sets the level's state; an empty one removes the entry.
    void setLevel(LPSelectedLevel sl, LevelInProgress state);
    void clearLevel(LPSelectedLevel sl) { levels.erase(LevelKey(sl)); }

    bool operator==(const ProgressRecord&) const = default;
};

// The file's bytes: an object with "version" first, then the known keys, then the unknown
// ones. Stable: equal records give equal bytes.
std::vector<std::uint8_t> EncodeProgressRecord(const ProgressRecord& record);
nlohmann::ordered_json ProgressRecordToJson(const ProgressRecord& record);

struct ProgressReadResult {
    std::optional<ProgressRecord> record;  // nothing: the file as a whole is refused
    std::string error;                     // why it was refused
    std::vector<std::string> notes;        // what was dropped from an accepted file
};

// Refuses a file over kMaxFileBytes, nested deeper than kMaxDepth, not JSON, or not an object.
ProgressReadResult DecodeProgressRecord(std::span<const std::uint8_t> bytes);

}  // namespace lp
