#pragma once
// The save file's byte stream (MS-NRBF, the .NET binary formatter's format) for GameData.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "progress/game_data.h"

namespace lp {

std::vector<std::uint8_t> EncodeGameData(const GameData& data);

struct DecodeResult {
    std::optional<GameData> data;  // empty when the bytes are not a save file
    std::string error;             // why, for the log
};

// Reads one stream from the first byte up to its MessageEnd record; later bytes are ignored.
DecodeResult DecodeGameData(std::span<const std::uint8_t> bytes);

}  // namespace lp
