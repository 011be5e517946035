#pragma once
// The save file's byte stream (MS-NRBF, the .NET binary formatter's format) for GameData.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "progress/game_data.h"

namespace lp {

// The code-library name every file the game writes carries (inside the library record and
// the list's generic class name). The reader accepts any library name.
inline constexpr std::string_view kSaveLibraryName = "LumoPath";
// The list type's base name; the list class is this plus "[[LPSelectedLevel, <library>]]".
inline constexpr std::string_view kSaveListBaseName = "System.Collections.Generic.List`1";

// Limits of the reader: a save file that reaches one of these is refused, not read.
// The whole stream: a save of every level a game can hold (99 chapters of 200) is about
// 1.2 MB, a 1,000-level one about 40 KB. Checked before a byte is decoded, so a file padded
// with gigabytes after its end record is refused too.
inline constexpr std::size_t kNrbfMaxStreamBytes = std::size_t{4} << 20;
inline constexpr std::size_t kNrbfMaxStringBytes = 4096;
// Slots of one list: twice the levels a game can hold, rounded to the list's own growth.
inline constexpr std::int32_t kNrbfMaxArrayLength = 1 << 16;
// Records that bring a class layout of their own (member names and types). The game's file
// has three; a stream that repeats the layout with every element costs far more memory per
// byte than one that reuses it, so only a few are allowed.
inline constexpr std::size_t kNrbfMaxClassLayouts = 64;
// Room for two full-length lists and the few objects around them, so that whatever the
// reader accepts the game can write and read again.
inline constexpr std::size_t kNrbfMaxObjects =
    2 * static_cast<std::size_t>(kNrbfMaxArrayLength) + 64;
inline constexpr std::size_t kNrbfMaxMembers = 256;
inline constexpr std::size_t kNrbfMaxNesting = 64;

std::vector<std::uint8_t> EncodeGameData(const GameData& data);
// The same stream with another code-library name: lets files of other writers be reproduced.
std::vector<std::uint8_t> EncodeGameData(const GameData& data, std::string_view libraryName);

struct DecodeResult {
    std::optional<GameData> data;  // empty when the bytes are not a save file
    std::string error;             // why, for the log
    std::string libraryName;       // the code-library name the file's record carries
    // Values the stream lacks or cannot hold, each taken from the fresh record, and members
    // it has that the game does not know, skipped (for the log). A stream the game wrote has
    // none: any note means the record read is not the one in the file.
    std::vector<std::string> notes;
};

// Reads one stream from the first byte up to its MessageEnd record; later bytes are ignored.
// A member the stream lacks (a file of an older or newer game) keeps its value in `fresh`,
// and so does a date past the last representable day; members the game does not know are
// skipped. Only a damaged structure or a member of the wrong type refuses the stream.
DecodeResult DecodeGameData(std::span<const std::uint8_t> bytes, const GameData& fresh);
// The same with GameData()'s values for what the stream lacks.
DecodeResult DecodeGameData(std::span<const std::uint8_t> bytes);

}  // namespace lp
