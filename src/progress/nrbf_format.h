#pragma once
// What the save file's writer and reader share: the MS-NRBF record and type codes and the
// names and ids the game's stream uses.

#include <cstdint>
#include <string>
#include <string_view>

namespace lp::nrbf {

// Record types of MS-NRBF (RecordTypeEnumeration).
enum Record : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
};

// BinaryTypeEnumeration.
enum Binary : std::uint8_t {
    kPrimitive = 0,
    kString = 1,
    kObject = 2,
    kSystemClass = 3,
    kClass = 4,
    kObjectArray = 5,
    kStringArray = 6,
    kPrimitiveArray = 7,
};

// PrimitiveTypeEnumeration (the ones this file uses by name).
enum Primitive : std::uint8_t {
    kBoolean = 1,
    kChar = 3,
    kDecimal = 5,
    kInt32 = 8,
    kDateTime = 13,
    kNullPrimitive = 17,
    kStringPrimitive = 18,
};

constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kRootId = 1;
constexpr std::string_view kRecordClass = "GameData";
constexpr std::string_view kLevelClass = "LPSelectedLevel";
constexpr std::string_view kLevelArrayClass = "LPSelectedLevel[]";
constexpr std::string_view kRecordMembers[] = {"sound",          "music",         "ads",
                                               "playcount",      "coins",         "completedLevels",
                                               "unlockedLevels", "lastPlayedDate"};
// The largest tick count a .NET DateTime holds (9999-12-31 23:59:59.9999999).
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

inline std::string libraryText(std::string_view library) {
    std::string s(library);
    s += ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    return s;
}

}  // namespace lp::nrbf
