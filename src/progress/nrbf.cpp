// Stand-in codec until the MS-NRBF writer and reader land: keeps the API working.
#include "progress/nrbf.h"

#include <nlohmann/json.hpp>

namespace lp {

namespace {
// Each level becomes a two-element array, chapter first: chapter 2, level 5 is written as [2,5].
// listFrom reads the pair by position, so both must keep this order.
nlohmann::json listJson(const LPSelectedLevelList& l) {
    // Starting from an explicit array makes an empty list come out as [] instead of null.
    nlohmann::json items = nlohmann::json::array();
    for (auto& i : l.items) items.push_back({i.chapter, i.level});
    return {{"capacity", l.capacity}, {"version", l.version}, {"items", items}};
}
LPSelectedLevelList listFrom(const nlohmann::json& j) {
    LPSelectedLevelList l;
    // Capacity is restored as stored, not worked out from the number of items. A missing key
    // throws, and DecodeGameData catches it.
    l.capacity = j.at("capacity");
    l.version = j.at("version");
    for (auto& i : j.at("items")) l.items.push_back({i.at(0), i.at(1)});
    return l;
}
}  // namespace

// The keys must match those DecodeGameData looks up by name; their order does not matter.
std::vector<std::uint8_t> EncodeGameData(const GameData& d) {
    nlohmann::json j = {{"sound", d.sound},
                        {"music", d.music},
                        {"ads", d.ads},
                        {"playcount", d.playcount},
                        {"coins", d.coins},
                        {"completedLevels", listJson(d.completedLevels)},
                        {"unlockedLevels", listJson(d.unlockedLevels)},
                        {"lastPlayedDate", d.lastPlayedDate}};
    const std::string s = j.dump();
    return {s.begin(), s.end()};
}

DecodeResult DecodeGameData(std::span<const std::uint8_t> bytes) {
    try {
        auto j = nlohmann::json::parse(bytes.begin(), bytes.end());
        // Filled locally, so a failure halfway returns no record instead of a partial one.
        GameData d;
        d.sound = j.at("sound");
        d.music = j.at("music");
        d.ads = j.at("ads");
        d.playcount = j.at("playcount");
        d.coins = j.at("coins");
        d.completedLevels = listFrom(j.at("completedLevels"));
        d.unlockedLevels = listFrom(j.at("unlockedLevels"));
        d.lastPlayedDate = j.at("lastPlayedDate");
        // Only the record is set: libraryName and notes stay empty, even when the input has extra
        // keys.
        return {d, {}};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    }
}

}  // namespace lp
