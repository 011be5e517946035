/*
 * Turns a progress record into JSON bytes and back. Decoding checks size, then nesting, and only
 * then parses; after that it walks the top-level keys and fills a record field by field. Small
 * readers check each value by itself, so a bad one costs an entry, a field or a level, while its
 * reason goes into a list of notes handed down by the caller. Encoding builds an ordered JSON
 * object and dumps it. The two directions share the level key format and the limits, so a change
 * to one usually needs the other.
 */
#include "progress/progress_record.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace lp {

namespace {

using json = nlohmann::json;
using L = ProgressLimits;

// A null list means the caller wants no notes, so the readers below need not test for it.
void note(std::vector<std::string>* notes, std::string text) {
    if (notes) notes->push_back(std::move(text));
}

// Deepest nesting of arrays and objects, counted without parsing; stops once past `limit`
// (the parser's own stack and every later walk of the value are then never at risk).
int nestingDepth(std::span<const std::uint8_t> bytes, int limit) {
    // A stray closing bracket takes depth below zero. The undercount does no harm, because the
    // parser fails at that same bracket.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const std::uint8_t b : bytes) {
        // Brackets inside a string are text: {"a":"[["} has depth 1, not 3.
        if (inString) {
            // An escape covers just the next byte, so \" stays inside the string while \\" ends
            // it.
            if (escaped) {
                escaped = false;
            } else if (b == '\\') {
                escaped = true;
            } else if (b == '"') {
                inString = false;
            }
            continue;
        }
        if (b == '"') {
            inString = true;
        } else if (b == '[' || b == '{') {
            deepest = std::max(deepest, ++depth);
            // The result is then limit + 1, which is all the caller's comparison needs: with a
            // limit of 32 the scan ends at the 33rd open bracket.
            if (deepest > limit) return deepest;
        } else if (b == ']' || b == '}') {
            --depth;
        }
    }
    return deepest;
}

// Gives nothing for a non-integer (3.0 included) or a value outside lo to hi. Both bounds must fit
// 32 bits and hi must not be negative, or the casts here would change values.
std::optional<std::int32_t> smallInt(const json& j, std::int64_t lo, std::int64_t hi) {
    if (!j.is_number_integer()) return std::nullopt;
    std::int64_t v = 0;
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        // Compared while still unsigned: 18446744073709551615 would become -1 in the cast below.
        if (u > static_cast<std::uint64_t>(hi)) return std::nullopt;
        v = static_cast<std::int64_t>(u);
    } else {
        v = j.get<std::int64_t>();
    }
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::vector<std::string> wordsFrom(const json& j, const char* what,
                                   std::vector<std::string>* notes) {
    std::vector<std::string> out;
    if (!j.is_array()) {
        note(notes, std::string(what) + ": not a list, dropped");
        return out;
    }
    for (const json& w : j) {
        // Tested before the entry is looked at, so a list of exactly 512 good words gives no note.
        // Dropped entries do not count toward the limit.
        if (out.size() == L::kMaxListEntries) {
            note(notes, std::string(what) + ": cut at " + std::to_string(L::kMaxListEntries));
            break;
        }
        // The type test must come first, since get_ref throws on a value that is not a string. The
        // length is in bytes, so a letter outside ASCII counts more than once.
        if (!w.is_string() || w.get_ref<const std::string&>().empty() ||
            w.get_ref<const std::string&>().size() > L::kMaxWordBytes) {
            note(notes, std::string(what) + ": an entry that is not a word, dropped");
            continue;
        }
        out.push_back(w.get<std::string>());
    }
    return out;
}

std::vector<LPCell> cellsFrom(const json& j, const char* what, std::vector<std::string>* notes) {
    std::vector<LPCell> out;
    if (!j.is_array()) {
        note(notes, std::string(what) + ": not a list, dropped");
        return out;
    }
    for (const json& c : j) {
        if (out.size() == L::kMaxListEntries) {
            note(notes, std::string(what) + ": cut at " + std::to_string(L::kMaxListEntries));
            break;
        }
        std::optional<std::int32_t> column, row;
        // Any other shape leaves both optionals empty and falls into the drop below. One bad half
        // drops the whole cell: [3, 1024] is kept, [3, 1025] is not.
        if (c.is_array() && c.size() == 2) {
            column = smallInt(c[0], 0, L::kMaxCellIndex);
            row = smallInt(c[1], 0, L::kMaxCellIndex);
        }
        if (!column || !row) {
            note(notes, std::string(what) + ": an entry that is not a cell, dropped");
            continue;
        }
        out.emplace_back(*column, *row);
    }
    return out;
}

json cellsTo(const std::vector<LPCell>& cells) {
    json out = json::array();
    // The inner braces make a two-element array, [column, row], the shape cellsFrom accepts.
    for (const LPCell& c : cells) out.push_back({c.column, c.row});
    return out;
}

// "C-L" with both parts 1 to 9999 and no leading zeros or signs.
bool isLevelKey(const std::string& key) {
    if (key == "daily") return true;
    const auto dash = key.find('-');
    if (dash == std::string::npos) return false;
    auto part = [](std::string_view s) {
        if (s.empty() || s.size() > 4 || s[0] == '0') return false;
        return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    const std::string_view k(key);
    // The split is at the first dash, so "1-2-3" fails because "2-3" holds a dash. "12-7" passes;
    // "0-1", "01-1" and "1-" do not.
    return part(k.substr(0, dash)) && part(k.substr(dash + 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One level

nlohmann::ordered_json LevelInProgressToJson(const LevelInProgress& level) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["foundWords"] = level.foundWords;
    out["hintCells"] = cellsTo(level.hintCells);
    out["coinCells"] = cellsTo(level.coinCells);
    out["bonusWords"] = level.bonusWords;
    return out;
}

std::optional<LevelInProgress> LevelInProgressFromJson(const json& j,
                                                       std::vector<std::string>* notes) {
    if (!j.is_object()) return std::nullopt;
    LevelInProgress out;
    // A missing key leaves the member empty and adds no note; the same goes for the three below.
    if (auto it = j.find("foundWords"); it != j.end())
        out.foundWords = wordsFrom(*it, "foundWords", notes);
    if (auto it = j.find("hintCells"); it != j.end())
        out.hintCells = cellsFrom(*it, "hintCells", notes);
    if (auto it = j.find("coinCells"); it != j.end())
        out.coinCells = cellsFrom(*it, "coinCells", notes);
    if (auto it = j.find("bonusWords"); it != j.end())
        out.bonusWords = wordsFrom(*it, "bonusWords", notes);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The record

std::string ProgressRecord::LevelKey(LPSelectedLevel level) {
    // Must come before the arithmetic, which would turn {-1, -1} into "0-0", a key the reader
    // drops.
    if (level == kDailyPuzzleLevel) return "daily";
    // Widened before adding 1, so the largest 32-bit index cannot overflow.
    return std::to_string(std::int64_t{level.chapter} + 1) + "-" +
           std::to_string(std::int64_t{level.level} + 1);
}

const LevelInProgress* ProgressRecord::level(LPSelectedLevel sl) const {
    // The pointer returned leads into the map. It survives changes to other levels but not the
    // removal of this one.
    const auto it = levels.find(LevelKey(sl));
    return it == levels.end() ? nullptr : &it->second;
}

void ProgressRecord::setLevel(LPSelectedLevel sl, LevelInProgress state) {
    // Storing no empty levels matches the decoder, which skips them too, so a record still
    // compares equal after a round trip.
    if (state.empty()) {
        levels.erase(LevelKey(sl));
        return;
    }
    levels[LevelKey(sl)] = std::move(state);
}

nlohmann::ordered_json ProgressRecordToJson(const ProgressRecord& record) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // What this writer knows; a newer file read here comes back as this version.
    out["version"] = ProgressRecord::kVersion;
    out["bonusJar"] = record.bonusJar;
    nlohmann::ordered_json levels = nlohmann::ordered_json::object();
    // The map sorts keys as text, so "1-10" comes before "1-2"; this fixed order helps keep the
    // bytes stable.
    for (const auto& [key, level] : record.levels) levels[key] = LevelInProgressToJson(level);
    out["levels"] = std::move(levels);
    out["daily"] = record.daily.is_object() ? record.daily : json::object();
    if (!record.settingsDigest.empty()) out["settingsDigest"] = record.settingsDigest;
    // Added last and only where the key is not yet taken, so a kept key cannot replace a value
    // written above.
    if (record.unknownKeys.is_object())
        for (const auto& [key, value] : record.unknownKeys.items())
            if (!out.contains(key)) out[key] = value;
    return out;
}

std::vector<std::uint8_t> EncodeProgressRecord(const ProgressRecord& record) {
    // Replace, never throw, on a string that is not UTF-8 (none the reader lets in).
    const std::string text =
        ProgressRecordToJson(record).dump(1, ' ', false, json::error_handler_t::replace) + "\n";
    return {text.begin(), text.end()};
}

ProgressReadResult DecodeProgressRecord(std::span<const std::uint8_t> bytes) {
    ProgressReadResult out;
    if (bytes.size() > L::kMaxFileBytes) {
        out.error = "larger than " + std::to_string(L::kMaxFileBytes) + " bytes";
        return out;
    }
    if (nestingDepth(bytes, L::kMaxDepth) > L::kMaxDepth) {
        out.error = "nested deeper than " + std::to_string(L::kMaxDepth) + " levels";
        return out;
    }
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
    const json j = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        out.error = "not JSON";
        return out;
    }
    if (!j.is_object()) {
        out.error = "not a JSON object";
        return out;
    }

    // Filled apart from the result and moved in at the end; every refusal above returns with
    // out.record empty.
    ProgressRecord r;
    std::vector<std::string>& notes = out.notes;
    for (const auto& [key, value] : j.items()) {
        if (key == "version") {
            if (auto v = smallInt(value, 1, std::numeric_limits<std::int32_t>::max()))
                r.version = *v;
            else
                notes.push_back("version: not a positive integer, read as 1");
        } else if (key == "bonusJar") {
            if (auto v = smallInt(value, 0, std::numeric_limits<std::int32_t>::max()))
                r.bonusJar = *v;
            else
                notes.push_back("bonusJar: not a count, read as 0");
        } else if (key == "levels") {
            if (!value.is_object()) {
                notes.push_back("levels: not an object, dropped");
                continue;
            }
            for (const auto& [levelKey, state] : value.items()) {
                // Counts the levels kept so far, so dropped and empty ones use up no room.
                if (r.levels.size() == L::kMaxLevels) {
                    notes.push_back("levels: cut at " + std::to_string(L::kMaxLevels));
                    break;
                }
                if (!isLevelKey(levelKey)) {
                    notes.push_back("levels: a key that names no level, dropped");
                    continue;
                }
                // Collected apart so that each note can get its level in front, as in
                // "levels.1-2.foundWords: not a list, dropped".
                std::vector<std::string> levelNotes;
                auto level = LevelInProgressFromJson(state, &levelNotes);
                for (std::string& n : levelNotes) notes.push_back("levels." + levelKey + "." + n);
                if (!level) {
                    notes.push_back("levels." + levelKey + ": not an object, dropped");
                    continue;
                }
                if (!level->empty()) r.levels.emplace(levelKey, std::move(*level));
            }
        } else if (key == "settingsDigest") {
            if (value.is_string() &&
                value.get_ref<const std::string&>().size() <= ProgressRecord::kMaxDigestBytes)
                r.settingsDigest = value.get<std::string>();
            else
                notes.push_back("settingsDigest: not a digest, dropped");
        } else if (key == "daily") {
            if (value.is_object())
                r.daily = value;
            else
                notes.push_back("daily: not an object, dropped");
        } else {
            // Kept whatever the version says, so an unknown key in a version 1 file survives as
            // well.
            r.unknownKeys[key] = value;
        }
    }
    // Asked after the loop because keys arrive in sorted order, with "version" after most known
    // ones. A file of version 2 keeps r.version at 2 in memory, though the encoder writes 1.
    if (r.version > ProgressRecord::kVersion)
        notes.push_back(
            "version " + std::to_string(r.version) +
            " is newer; its unknown keys are kept, the file is written back as version " +
            std::to_string(ProgressRecord::kVersion));
    out.record = std::move(r);
    return out;
}

}  // namespace lp
