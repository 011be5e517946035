#pragma once
// The save tool's JSON form of the player record: exactly the keys of GameData, in its field
// order, lists as {"capacity", "version", "items": [[chapter, level], ...]} and the timestamp
// as its raw unsigned 64-bit value.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "progress/game_data.h"

namespace lp {

nlohmann::ordered_json GameDataToJson(const GameData& data);

// Checks every key and type; on failure returns nothing and says why in `error`.
std::optional<GameData> GameDataFromJson(const nlohmann::json& json, std::string& error);

}  // namespace lp
