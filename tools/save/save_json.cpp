/*
 * Turns a player record into JSON and back, with the checking done on the way in. Writing fills an
 * ordered object, so the key order follows the order of the assignments. Reading passes one
 * Checker along a chain of && tests: each test copies a good value out and returns true, or
 * records an error and returns false, which stops the chain at the first bad value. Key checks
 * must come before lookups by name, because indexing a const json object with an absent key is
 * undefined behaviour.
 */
#include "save_json.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "progress/nrbf.h"

namespace lp {

namespace {

// Starting from an explicit array makes an empty list print as [] and not null. A braced pair of
// two integers becomes a nested array, so chapter 0, level 3 is stored as [0,3].
nlohmann::ordered_json listToJson(const LPSelectedLevelList& list) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const LPSelectedLevel& l : list.items) items.push_back({l.chapter, l.level});
    nlohmann::ordered_json j;
    j["capacity"] = list.capacity;
    j["version"] = list.version;
    j["items"] = std::move(items);
    return j;
}

// Collects the first error with the path of the offending value.
class Checker {
  public:
    // Returns false in every case so that a check can report and leave in one statement. An empty
    // path stands for the top-level object.
    bool fail(const std::string& path, const std::string& message) {
        if (error.empty())
            error = (path.empty() ? std::string("the record") : path) + ": " + message;
        return false;
    }

    // Accepts exactly the wanted keys. Missing keys are looked for first, so an object with a
    // misspelt key is reported as missing the right one, not as having an unknown one.
    bool keys(const nlohmann::json& j, const std::string& path,
              std::initializer_list<std::string_view> wanted) {
        if (!j.is_object()) return fail(path, "expected an object");
        for (std::string_view key : wanted)
            if (!j.contains(std::string(key)))
                return fail(path, "missing key \"" + std::string(key) + "\"");
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (std::string_view w : wanted) known = known || key == w;
            if (!known) return fail(path, "unknown key \"" + key + "\"");
        }
        return true;
    }

    bool boolean(const nlohmann::json& j, const std::string& path, bool& out) {
        if (!j.is_boolean()) return fail(path, "expected true or false");
        out = j.get<bool>();
        return true;
    }

    bool int32(const nlohmann::json& j, const std::string& path, std::int32_t& out) {
        constexpr auto lo = std::numeric_limits<std::int32_t>::min();
        constexpr auto hi = std::numeric_limits<std::int32_t>::max();
        // The parser stores non-negative integers as unsigned, so they are compared as 64-bit
        // unsigned before narrowing. Read as signed, 18446744073709551615 would turn into -1 and
        // pass the range test below.
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(hi)) return fail(path, "out of the int32 range");
            out = static_cast<std::int32_t>(v);
            return true;
        }
        if (!j.is_number_integer()) return fail(path, "expected an integer");
        const auto v = j.get<std::int64_t>();
        if (v < lo || v > hi) return fail(path, "out of the int32 range");
        out = static_cast<std::int32_t>(v);
        return true;
    }

    // Takes only numbers held as unsigned, which is how the parser stores non-negative integers. A
    // negative number is held as signed and gets its own message.
    bool uint64(const nlohmann::json& j, const std::string& path, std::uint64_t& out) {
        if (j.is_number_unsigned()) {
            out = j.get<std::uint64_t>();
            return true;
        }
        if (j.is_number_integer()) return fail(path, "expected an unsigned integer");
        return fail(path, "expected an unsigned 64-bit integer");
    }

    // Levels are appended to out.items, so out should come in with an empty list.
    bool list(const nlohmann::json& j, const std::string& path, LPSelectedLevelList& out) {
        if (!keys(j, path, {"capacity", "version", "items"})) return false;
        if (!int32(j["capacity"], path + ".capacity", out.capacity) ||
            !int32(j["version"], path + ".version", out.version))
            return false;
        const auto& items = j["items"];
        if (!items.is_array()) return fail(path + ".items", "expected an array");
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string at = path + ".items[" + std::to_string(i) + "]";
            const auto& pair = items[i];
            if (!pair.is_array() || pair.size() != 2) return fail(at, "expected [chapter, level]");
            LPSelectedLevel level;
            if (!int32(pair[0], at + "[0]", level.chapter) ||
                !int32(pair[1], at + "[1]", level.level))
                return false;
            out.items.push_back(level);
        }
        // The sign is tested before the cast, since -4 as std::size_t would be huge and pass as
        // large enough. Together with the next check this also keeps the item count within
        // kNrbfMaxArrayLength.
        if (out.capacity < 0 || static_cast<std::size_t>(out.capacity) < out.items.size())
            return fail(path + ".capacity",
                        "smaller than the " + std::to_string(out.items.size()) + " items");
        if (out.capacity > kNrbfMaxArrayLength)
            return fail(path + ".capacity", "larger than a save file may hold");
        return true;
    }

    // Empty until a check fails; fail() never overwrites a message already there.
    std::string error;
};

}  // namespace

nlohmann::ordered_json GameDataToJson(const GameData& d) {
    nlohmann::ordered_json j;
    j["sound"] = d.sound;
    j["music"] = d.music;
    j["ads"] = d.ads;
    j["playcount"] = d.playcount;
    j["coins"] = d.coins;
    j["completedLevels"] = listToJson(d.completedLevels);
    j["unlockedLevels"] = listToJson(d.unlockedLevels);
    j["lastPlayedDate"] = d.lastPlayedDate;
    return j;
}

// The record is filled field by field and dropped if a later check fails, so a caller never sees a
// partial one. On success `error` is left untouched.
std::optional<GameData> GameDataFromJson(const nlohmann::json& j, std::string& error) {
    Checker c;
    GameData d;
    const bool ok = c.keys(j, "",
                           {"sound", "music", "ads", "playcount", "coins", "completedLevels",
                            "unlockedLevels", "lastPlayedDate"}) &&
                    c.boolean(j["sound"], "sound", d.sound) &&
                    c.boolean(j["music"], "music", d.music) && c.boolean(j["ads"], "ads", d.ads) &&
                    c.int32(j["playcount"], "playcount", d.playcount) &&
                    c.int32(j["coins"], "coins", d.coins) &&
                    c.list(j["completedLevels"], "completedLevels", d.completedLevels) &&
                    c.list(j["unlockedLevels"], "unlockedLevels", d.unlockedLevels) &&
                    c.uint64(j["lastPlayedDate"], "lastPlayedDate", d.lastPlayedDate);
    if (!ok) {
        error = c.error;
        return std::nullopt;
    }
    return d;
}

}  // namespace lp
