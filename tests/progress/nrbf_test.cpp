/*
 * Checks the encoder and decoder of the save record against stored reference files and against
 * streams put together by hand. Reference files come as a .dat with the exact bytes and a .json
 * with the record they hold, and both directions are compared. The Stream class writes single
 * MS-NRBF records, so tests can reorder objects, drop or add members, or break one rule at a time.
 * Decoding must either give a record, with notes on what was filled in or skipped, or give no data
 * and a non-empty error. The hand-made streams share fixed ids: record 1, library 2, lists 3 and
 * 4, their arrays 5 and 6, and negative ids for the levels.
 */
#include "progress/nrbf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "platform/timestamp.h"

namespace lp {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The library name of the reference files' writer.
constexpr std::string_view kReferenceLibrary = "NrbfRef";

// A name here stands for a .dat and .json pair in the data folder and also becomes part of a test
// name.
const char* const kReferenceFiles[] = {"fresh-100-coins", "completed-4",   "completed-5",
                                       "switches-off",    "completed-100", "odd-values",
                                       "repeated-hour"};

std::string dataPath(const std::string& name) {
    // Built from the source directory given at compile time, so the tests do not depend on the
    // directory they are run from.
    return std::string(LP_SOURCE_DIR) + "/tests/progress/data/nrbf/" + name;
}

Bytes readFile(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends. A missing
    // file is reported and then read as empty, so the caller's own comparison fails too.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LPSelectedLevelList listFromJson(const nlohmann::json& j) {
    LPSelectedLevelList l;
    // Capacity and version are read as well as the items, because the encoder writes them and the
    // byte comparison would fail without them.
    l.capacity = j.at("capacity");
    l.version = j.at("version");
    for (auto& i : j.at("items")) l.items.push_back({i.at(0), i.at(1)});
    return l;
}

GameData recordFromJson(const std::string& path) {
    std::ifstream in(path);
    // The at() calls below throw on a missing key, so an incomplete .json stops the test instead
    // of quietly leaving a default in the expected record.
    const auto j = nlohmann::json::parse(in);
    GameData d;
    d.sound = j.at("sound");
    d.music = j.at("music");
    d.ads = j.at("ads");
    d.playcount = j.at("playcount");
    d.coins = j.at("coins");
    d.completedLevels = listFromJson(j.at("completedLevels"));
    d.unlockedLevels = listFromJson(j.at("unlockedLevels"));
    d.lastPlayedDate = j.at("lastPlayedDate");
    return d;
}

Bytes fileBytes(const std::string& name) {
    return readFile(dataPath(name + ".dat"));
}

// Writes MS-NRBF records by hand, for streams the game's writer never makes.
class Stream {
  public:
    Stream& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Stream& i32(std::int32_t v) {
        // Lowest byte first, whatever the machine's own order: 7 becomes 07 00 00 00 and -7
        // becomes f9 ff ff ff.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Stream& u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Stream& str(std::string_view s) {
        // The format stores lengths seven bits to a byte with the high bit as a continuation mark,
        // so one plain byte is right only up to 127. The longest string used here, kList, has 57
        // characters.
        u8(static_cast<std::uint8_t>(s.size()));  // short strings only
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A member reference: record type 9 and the id of an object that may stand before or after it
    // in the stream.
    Stream& ref(std::int32_t id) { return u8(9).i32(id); }

    // Record type 0, the root object's id, the header id, then major version 1 and minor version
    // 0. With 17 bytes, the root id sits at offset 1 and the major version at offset 9, which the
    // patched streams rely on.
    Stream& header(std::int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // Library id 2 is the one the class records below name, so this has to come before them.
    Stream& library() { return u8(12).i32(2).str("Lib"); }
    // The record with its members in the given order (indices into the declaration order).
    // With `inlineList` the first list is written in place of its reference.
    Stream& record(const std::vector<int>& order, bool inlineList = false) {
        static const char* names[] = {"sound",          "music",         "ads",
                                      "playcount",      "coins",         "completedLevels",
                                      "unlockedLevels", "lastPlayedDate"};
        // Indexed by member number like the names: 0 marks a primitive and 3 a system class, which
        // is what the two generic lists are.
        static const std::uint8_t binary[] = {0, 0, 0, 0, 0, 3, 3, 0};
        // Record type 5 is a class that brings its own layout. The member count follows the given
        // order, so leaving out an index gives a consistent record with fewer members.
        u8(5).i32(1).str("GameData").i32(static_cast<std::int32_t>(order.size()));
        // The format keeps names, kinds and additional type information in three separate blocks,
        // so the order is walked once for each and all walks must agree.
        for (int m : order) str(names[m]);
        for (int m : order) u8(binary[m]);
        // The additional information: 1 for Boolean, 8 for Int32, 13 for DateTime, and a class
        // name for the lists.
        for (int m : order) {
            if (m < 3)
                u8(1);
            else if (m < 5)
                u8(8);
            else if (m < 7)
                str(kList);
            else
                u8(13);
        }
        // The id of the library the class belongs to stands between the type information and the
        // values.
        i32(2);
        // Values follow in the same member order, without names. They must stay equal to those in
        // handRecord().
        for (int m : order) {
            switch (m) {
                case 0:
                    u8(1);
                    break;
                case 1:
                    u8(0);
                    break;
                case 2:
                    u8(1);
                    break;
                case 3:
                    i32(3);
                    break;
                case 4:
                    i32(7);
                    break;
                case 5:
                    // Written in place, list 3 still carries its id and layout, so a later
                    // listReusing() can refer to it and no separate listWithLayout() is needed.
                    inlineList ? listWithLayout(5, 1) : ref(3);
                    break;
                case 6:
                    ref(4);
                    break;
                default:
                    u64(kDate);
                    break;
            }
        }
        return *this;
    }
    // List 3 with its layout, list 4 reusing it.
    Stream& listWithLayout(std::int32_t items, std::int32_t size) {
        // Record type 4 is a system class, which is why no library id follows its type information
        // as it does in record().
        u8(4).i32(3).str(kList).i32(3).str("_items").str("_size").str("_version");
        // The kinds are one class and two primitives. The class entry gives the array type's name
        // and library 2, and the two 8s make _size and _version Int32.
        u8(4).u8(0).u8(0).str("LPSelectedLevel[]").i32(2).u8(8).u8(8);
        // The size is written twice, as _size and as _version, which is why the lists in
        // handRecord() have equal numbers there.
        return ref(items).i32(size).i32(size);
    }
    Stream& listReusing(std::int32_t items, std::int32_t size) {
        // Record type 1 carries only an object id and the id of an object whose layout it borrows,
        // here list 3; that one has to come earlier in the stream.
        return u8(1).i32(4).i32(3).ref(items).i32(size).i32(size);
    }
    Stream& arrayHeader(std::int32_t id, std::int32_t length) {
        // A single-dimensional array of rank 1 whose elements are LPSelectedLevel from library 2.
        // The length starts 10 bytes in (1 + 4 + 1 + 4), the offset badStreams() uses to patch it.
        // The elements must follow directly.
        return u8(7).i32(id).u8(0).i32(1).i32(length).u8(4).str("LPSelectedLevel").i32(2);
    }
    Stream& levelWithLayout(std::int32_t id, std::int32_t chapter, std::int32_t level) {
        // The first level in a stream has to be written this way, since it describes the two Int32
        // members that levelReusing() then leaves out.
        u8(5).i32(id).str("LPSelectedLevel").i32(2).str("chapter").str("level");
        return u8(0).u8(0).u8(8).u8(8).i32(2).i32(chapter).i32(level);
    }
    Stream& levelReusing(std::int32_t id, std::int32_t meta, std::int32_t chapter,
                         std::int32_t level) {
        // The meta argument is the id of an earlier level that brought the layout, not the id of
        // the class.
        return u8(1).i32(id).i32(meta).i32(chapter).i32(level);
    }
    Stream& end() { return u8(11); }

    static constexpr std::string_view kList =
        "System.Collections.Generic.List`1[[LPSelectedLevel, Lib]]";
    // An arbitrary tick count marked as local time, shared by the streams and the expected record.
    static constexpr std::uint64_t kDate = timestamp::makeLocal(123456789);
    Bytes b;
};

const std::vector<int> kDeclared = {0, 1, 2, 3, 4, 5, 6, 7};

// What the hand-made streams below hold when they are sound.
GameData handRecord() {
    GameData d;
    d.sound = true;
    d.music = false;
    d.ads = true;
    d.playcount = 3;
    d.coins = 7;
    // The braces hold the items, then the capacity, then the version.
    d.completedLevels = {{{2, 5}}, 1, 1};
    d.unlockedLevels = {{{0, 0}, {0, 1}}, 2, 2};
    d.lastPlayedDate = Stream::kDate;
    return d;
}

// The objects 5 and 6 of a sound hand-made stream.
Stream& handArrays(Stream& s) {
    // Level -7 brings the layout that both levels of array 6 borrow, so array 5 has to be written
    // first.
    s.arrayHeader(5, 1).levelWithLayout(-7, 2, 5);
    s.arrayHeader(6, 2).levelReusing(-8, -7, 0, 0).levelReusing(-9, -7, 0, 1);
    return s;
}

Bytes handStream() {
    Stream s;
    // The usual order: the record refers ahead to lists 3 and 4, and these refer ahead to arrays 5
    // and 6. A reader can connect them only after it has met the later objects.
    s.header().library().record(kDeclared).listWithLayout(5, 1).listReusing(6, 2);
    return handArrays(s).end().b;
}

// ---------------------------------------------------------------------------------------

class ReferenceFile : public testing::TestWithParam<const char*> {};

TEST_P(ReferenceFile, WriterReproducesTheBytesAndReaderTheRecord) {
    const std::string name = GetParam();
    const GameData record = recordFromJson(dataPath(name + ".json"));
    const Bytes file = fileBytes(name);

    // The library name is part of the bytes, so the reference writer's name is passed in; with the
    // default name the files would differ.
    EXPECT_EQ(EncodeGameData(record, kReferenceLibrary), file);

    const DecodeResult r = DecodeGameData(file);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(*r.data, record);
    EXPECT_EQ(r.libraryName, kReferenceLibrary);
}

TEST_P(ReferenceFile, StaleBytesAfterTheEndAreIgnored) {
    const std::string name = GetParam();
    Bytes file = fileBytes(name);
    // What an in-place overwrite of a longer file leaves: the tail of another stream.
    const Bytes longer = fileBytes("completed-100");
    // Starting 100 bytes in makes the tail begin in the middle of a stream, and the 0xff adds a
    // byte that is no record type. Decoding has to stop at the end record to get past both.
    file.insert(file.end(), longer.begin() + 100, longer.end());
    file.push_back(0xff);
    const DecodeResult r = DecodeGameData(file);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(*r.data, recordFromJson(dataPath(name + ".json")));
}

TEST_P(ReferenceFile, EveryCutShortStreamIsRefused) {
    const Bytes file = fileBytes(GetParam());
    // Runs over every proper prefix, from no bytes at all to the file without its last byte, so a
    // stream that lacks only its end record is refused too.
    for (std::size_t n = 0; n < file.size(); ++n) {
        const DecodeResult r = DecodeGameData(std::span(file.data(), n));
        ASSERT_FALSE(r.data) << "cut at " << n;
        ASSERT_FALSE(r.error.empty()) << "cut at " << n;
    }
}

TEST_P(ReferenceFile, GameNameRoundTrips) {
    const GameData record = recordFromJson(dataPath(std::string(GetParam()) + ".json"));
    const Bytes bytes = EncodeGameData(record);
    const DecodeResult r = DecodeGameData(bytes);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(*r.data, record);
    // Without a library name the encoder uses this default, and the decoder reports the name it
    // found in the stream.
    EXPECT_EQ(r.libraryName, kSaveLibraryName);
    // Same layout as the reference, one byte longer in the library record and in each of
    // the three list names.
    EXPECT_EQ(bytes.size(), fileBytes(GetParam()).size() + 4);
}

INSTANTIATE_TEST_SUITE_P(Nrbf, ReferenceFile, testing::ValuesIn(kReferenceFiles),
                         [](const auto& info) {
                             std::string n = info.param;
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphens of the file names are replaced.
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(Nrbf, FreshRecordIsTheReferenceFreshFile) {
    const auto date = recordFromJson(dataPath("fresh-100-coins.json")).lastPlayedDate;
    const GameData fresh(100, date);
    EXPECT_EQ(EncodeGameData(fresh, kReferenceLibrary), fileBytes("fresh-100-coins"));
}

TEST(Nrbf, ListsGrownByPlayingWriteTheReferenceFiles) {
    // The game's own growth (0, 4, 8, 16, ...) gives the capacities the reference writer had.
    for (const char* name : {"completed-4", "completed-5", "completed-100"}) {
        const GameData want = recordFromJson(dataPath(std::string(name) + ".json"));
        GameData played(want.coins, want.lastPlayedDate);
        played.playcount = want.playcount;
        for (const auto& l : want.completedLevels.items) played.completedLevels.Add(l);
        // Starts at 1 because a new record already has its first level unlocked; adding entry 0
        // again would change the list and its counter.
        for (std::size_t i = 1; i < want.unlockedLevels.items.size(); ++i)
            played.unlockedLevels.Add(want.unlockedLevels.items[i]);
        EXPECT_EQ(EncodeGameData(played, kReferenceLibrary), fileBytes(name)) << name;
    }
}

TEST(Nrbf, LoadedListsKeepTheirCapacityAndCounterWhenSavedAgain) {
    DecodeResult r = DecodeGameData(fileBytes("completed-100"));
    ASSERT_TRUE(r.data) << r.error;
    GameData d = *r.data;
    // The loaded list has room for 128 entries and holds 100, so the 101st leaves the capacity
    // alone and only moves the version from 100 to 101.
    d.completedLevels.Add({9, 9});
    EXPECT_EQ(d.completedLevels.capacity, 128);
    EXPECT_EQ(d.completedLevels.version, 101);

    r = DecodeGameData(EncodeGameData(d));
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(*r.data, d);

    // A loaded full list doubles from its loaded length.
    r = DecodeGameData(fileBytes("completed-4"));
    ASSERT_TRUE(r.data);
    // All four places are taken, so a fifth entry doubles the capacity from 4 to 8.
    r.data->completedLevels.Add({1, 0});
    EXPECT_EQ(r.data->completedLevels.capacity, 8);
    EXPECT_EQ(DecodeGameData(EncodeGameData(*r.data)).data, r.data);
}

TEST(Nrbf, ListClaimingLessCapacityThanEntriesKeepsTheEntries) {
    GameData d(5, timestamp::makeLocal(0));
    // Three entries with a stated capacity of 1. The encoder must not cut the list down to its
    // capacity, and the decoded list reports 3.
    d.completedLevels = {{{1, 1}, {1, 2}, {1, 3}}, 1, 3};
    const DecodeResult r = DecodeGameData(EncodeGameData(d));
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(r.data->completedLevels.items, d.completedLevels.items);
    EXPECT_EQ(r.data->completedLevels.capacity, 3);
}

TEST(Nrbf, ObjectsInAnyOrderAndMembersInAnyOrderReadTheSame) {
    ASSERT_EQ(DecodeGameData(handStream()).data, handRecord())
        << DecodeGameData(handStream()).error;

    // Arrays first, then the lists, the record last: every object precedes its references.
    Stream backwards;
    backwards.header().library();
    // Even backwards, two orders have to hold: the layout of level -7 comes before its borrowers,
    // and list 3 comes before list 4.
    handArrays(backwards).listWithLayout(5, 1).listReusing(6, 2).record({7, 6, 5, 4, 3, 2, 1, 0});
    const DecodeResult r = DecodeGameData(backwards.end().b);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(*r.data, handRecord());

    // A list written in place of the record's member value instead of by reference.
    Stream inlined;
    // List 3 stands inside the record here, so only list 4 follows, borrowing the layout from the
    // inlined one.
    inlined.header().library().record(kDeclared, true).listReusing(6, 2);
    const DecodeResult in = DecodeGameData(handArrays(inlined).end().b);
    ASSERT_TRUE(in.data) << in.error;
    EXPECT_EQ(*in.data, handRecord());
}

TEST(Nrbf, ExtraMembersOfOtherTypesAreSkipped) {
    Stream s;
    s.header().library();
    // The record with one more member of each awkward inline kind after the eight.
    s.u8(5).i32(1).str("GameData").i32(11);
    for (auto n : {"sound", "music", "ads", "playcount", "coins", "completedLevels",
                   "unlockedLevels", "lastPlayedDate", "name", "letter", "extra"})
        s.str(n);
    // The last three kinds are a string, a primitive and an object.
    for (std::uint8_t b : {0, 0, 0, 0, 0, 3, 3, 0, 1, 0, 2}) s.u8(b);
    // Strings and objects have no additional information, so after the DateTime only the character
    // type 3 follows, and then the library id.
    s.u8(1).u8(1).u8(1).u8(8).u8(8).str(Stream::kList).str(Stream::kList).u8(13).u8(3).i32(2);
    // The eight known members come first with handRecord()'s values. The extra ones follow, and a
    // reader that misjudges the length of one of them would misread all that comes after.
    s.u8(1).u8(0).u8(1).i32(3).i32(7).ref(3).ref(4).u64(Stream::kDate);
    s.u8(6).i32(20).str("player");  // a string object in place
    s.u8(0xc3).u8(0xa9);            // a two-byte character
    s.u8(8).u8(16).u64(42);         // a boxed UInt64
    s.listWithLayout(5, 1).listReusing(6, 2);
    const DecodeResult r = DecodeGameData(handArrays(s).end().b);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(*r.data, handRecord());
}

// A record unlike handRecord() in every member: what a member the stream lacks takes.
GameData freshRecord() {
    // 250 coins against 7, 40 plays against 3, the switches reversed, another date and other
    // lists, so a value in the result shows which record it came from.
    GameData d(250, timestamp::makeLocal(987654321));
    d.sound = false;
    d.music = true;
    d.ads = false;
    d.playcount = 40;
    return d;
}

TEST(Nrbf, MissingMembersTakeTheirFreshValues) {
    // The record written without one member at a time, as by an older or newer game.
    for (int missing = 0; missing < 8; ++missing) {
        std::vector<int> order;
        for (int m : kDeclared)
            if (m != missing) order.push_back(m);
        Stream s;
        // List 3 is written even when no member refers to it, because list 4 needs its layout.
        s.header().library().record(order).listWithLayout(5, 1).listReusing(6, 2);
        // The second argument supplies the values for members the stream lacks.
        const DecodeResult r = DecodeGameData(handArrays(s).end().b, freshRecord());
        ASSERT_TRUE(r.data) << "without member " << missing << ": " << r.error;

        // Begins with the full record and replaces just the one member that was left out, so the
        // other seven must still come from the stream.
        GameData want = handRecord();
        const GameData fresh = freshRecord();
        switch (missing) {
            case 0:
                want.sound = fresh.sound;
                break;
            case 1:
                want.music = fresh.music;
                break;
            case 2:
                want.ads = fresh.ads;
                break;
            case 3:
                want.playcount = fresh.playcount;
                break;
            case 4:
                want.coins = fresh.coins;
                break;
            case 5:
                want.completedLevels = fresh.completedLevels;
                break;
            case 6:
                want.unlockedLevels = fresh.unlockedLevels;
                break;
            default:
                want.lastPlayedDate = fresh.lastPlayedDate;
                break;
        }
        EXPECT_EQ(*r.data, want) << "without member " << missing;
        // One note for the missing member; a list that nothing refers to any longer does not add
        // another.
        ASSERT_EQ(r.notes.size(), 1u) << "without member " << missing;
        EXPECT_NE(r.notes[0].find("GameData has no member"), std::string::npos) << r.notes[0];
    }
}

TEST(Nrbf, LevelWithoutAMemberReadsItAsZero) {
    Stream s;
    s.header().library().record(kDeclared).listWithLayout(5, 1).listReusing(6, 2);
    // A level class of another shape: only its chapter, and a member the game does not know.
    s.arrayHeader(5, 1).u8(5).i32(-7).str("LPSelectedLevel").i32(2).str("stars").str("chapter");
    // The values are stars 3 and chapter 2. Members are matched by name, so the level reads as (2,
    // 0) and not (3, 2).
    s.u8(0).u8(0).u8(8).u8(8).i32(2).i32(3).i32(2);
    // Array 6 brings its own complete layout; borrowing from -7 would give its levels the odd
    // shape as well.
    s.arrayHeader(6, 2).levelWithLayout(-8, 0, 0).levelReusing(-9, -8, 0, 1).end();
    const DecodeResult r = DecodeGameData(s.b);
    ASSERT_TRUE(r.data) << r.error;
    GameData want = handRecord();
    want.completedLevels.items = {{2, 0}};
    EXPECT_EQ(*r.data, want);
    // The member it lacks and the one it has beyond ours: once per class record, not per
    // element.
    EXPECT_EQ(r.notes.size(), 2u);
}

TEST(Nrbf, UnknownMemberOfAClassOfItsOwnIsSkipped) {
    Stream s;
    s.header().library();
    s.u8(5).i32(1).str("GameData").i32(9);
    for (auto n : {"sound", "music", "ads", "playcount", "coins", "completedLevels",
                   "unlockedLevels", "lastPlayedDate", "stats"})
        s.str(n);
    // Kind 4, a class from a library, needs a class name and a library id as its additional
    // information, unlike the kinds 1 and 2.
    for (std::uint8_t b : {0, 0, 0, 0, 0, 3, 3, 0, 4}) s.u8(b);
    s.u8(1).u8(1).u8(1).u8(8).u8(8).str(Stream::kList).str(Stream::kList).u8(13);
    // The first 2 is the library of the Stats type and the second that of the record itself.
    s.str("Stats").i32(2).i32(2);
    s.u8(1).u8(0).u8(1).i32(3).i32(7).ref(3).ref(4).u64(Stream::kDate).ref(30);
    // The unknown object, with a list of its own that refers back to the record.
    s.u8(5).i32(30).str("Stats").i32(2).str("best").str("owner");
    // An Int32 of 99 and a reference to the record. Only the first has additional information. The
    // way back to object 1 makes a loop, so skipping must not mean following references.
    s.u8(0).u8(2).u8(8).i32(2).i32(99).ref(1);
    s.listWithLayout(5, 1).listReusing(6, 2);
    const DecodeResult r = DecodeGameData(handArrays(s).end().b);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(*r.data, handRecord());
    // Skipped, and said: the record read is not all the file holds.
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("\"stats\""), std::string::npos) << r.notes[0];
}

TEST(Nrbf, ElementRunsBrokenByOtherRecordsReadTheSame) {
    // Array 6: an element reusing the layout, one of a second layout of the same class
    // (members swapped), a reference to an element of array 5, then the first layout again.
    Stream s;
    // List 4 claims four entries, matching the four slots of array 6 below.
    s.header().library().record(kDeclared).listWithLayout(5, 1).listReusing(6, 4);
    s.arrayHeader(5, 1).levelWithLayout(-7, 2, 5);
    s.arrayHeader(6, 4).levelReusing(-8, -7, 0, 0);
    s.u8(5).i32(-9).str("LPSelectedLevel").i32(2).str("level").str("chapter");
    // With the names swapped, the values 1 and 0 mean level 1 of chapter 0, giving (0, 1). Reusing
    // the previous element's layout here would read (1, 0).
    s.u8(0).u8(0).u8(8).u8(8).i32(2).i32(1).i32(0);
    // The reference gives array 6 the same (2, 5) that array 5 holds, and -10 goes back to the
    // first layout after the interruption.
    s.ref(-7).levelReusing(-10, -7, 3, 4).end();
    const DecodeResult r = DecodeGameData(s.b);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(r.data->unlockedLevels.items,
              (std::vector<LPSelectedLevel>{{0, 0}, {0, 1}, {2, 5}, {3, 4}}));
    EXPECT_EQ(r.data->completedLevels.items, (std::vector<LPSelectedLevel>{{2, 5}}));

    // The same array cut inside its last element is refused, not read short.
    Bytes cut = s.b;
    // The four bytes taken off are the end record and three of the four bytes of the last level
    // number.
    cut.resize(cut.size() - 4);
    EXPECT_FALSE(DecodeGameData(cut).data);
}

TEST(Nrbf, DatePastTheLastDayKeepsTheRecordAndTakesTheFreshDate) {
    Bytes b = fileBytes("completed-5");
    const GameData stored = recordFromJson(dataPath("completed-5.json"));
    // Encodes the stored date the way the file does, so its eight bytes can be found by searching
    // instead of by a fixed offset.
    const Bytes date = Stream().u64(stored.lastPlayedDate).b;
    const auto at = std::search(b.begin(), b.end(), date.begin(), date.end());
    ASSERT_NE(at, b.end());
    const Bytes past = Stream().u64(timestamp::makeLocal(3'155'378'976'000'000'000)).b;
    // Eight bytes replace eight, so nothing else in the stream moves.
    std::copy(past.begin(), past.end(), at);

    const DecodeResult r = DecodeGameData(b, freshRecord());
    ASSERT_TRUE(r.data) << r.error;
    GameData want = stored;
    want.lastPlayedDate = freshRecord().lastPlayedDate;
    EXPECT_EQ(*r.data, want);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("lastPlayedDate"), std::string::npos);
}

// Byte surgery on the fresh reference file: the bytes `skip` past the first match of
// `pattern` are replaced by `with`; `remove` bytes go (by default as many as come in).
Bytes patched(const Bytes& pattern, std::size_t skip, const Bytes& with, int remove = -1) {
    Bytes b = fileBytes("fresh-100-coins");
    // An empty pattern matches at the very start, so patched({}, 9, {2}) addresses byte 9 of the
    // file directly. Otherwise the first match counts, so a pattern must not occur earlier by
    // chance.
    const auto it = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
    EXPECT_NE(it, b.end());
    const auto at = (it - b.begin()) + static_cast<std::ptrdiff_t>(skip);
    // The default overwrites in place. An explicit number lets the stream grow or shrink: 0
    // inserts without removing, and 5 bytes replaced by a single null record shorten it by 4.
    const auto n = remove < 0 ? static_cast<std::ptrdiff_t>(with.size()) : remove;
    b.erase(b.begin() + at, b.begin() + at + n);
    b.insert(b.begin() + at, with.begin(), with.end());
    return b;
}

Bytes le32(std::int32_t v) {
    return Stream().i32(v).b;
}

Bytes nested(int depth) {
    Stream s;
    s.header().library();
    // An array of one Object slot, which the next array fills, so each round goes one level
    // deeper. The ids differ, so that a duplicate id cannot be the reason for refusal, and no end
    // is needed because the depth limit must stop the reader first.
    for (int i = 0; i < depth; ++i) s.u8(7).i32(100 + i).u8(0).i32(1).i32(1).u8(2);
    return s.b;
}

// The description also becomes the test's name, so two entries must still differ once everything
// but letters and digits has turned into underscores.
struct BadStream {
    const char* what;
    Bytes bytes;
    const char* error;  // a part of the expected message
};

// Found by GoogleTest through the argument's namespace; it prints a short summary in place of the
// raw bytes.
void PrintTo(const BadStream& s, std::ostream* out) {
    *out << s.what << " (" << s.bytes.size() << " bytes)";
}

class BadInput : public testing::TestWithParam<BadStream> {};

TEST_P(BadInput, IsRefusedWithAClearMessage) {
    const DecodeResult r = DecodeGameData(GetParam().bytes);
    EXPECT_FALSE(r.data);
    // Looks for a part of the message only, so its wording may grow, but the refusal has to be for
    // the intended reason.
    EXPECT_NE(r.error.find(GetParam().error), std::string::npos) << r.error;
}

std::vector<BadStream> badStreams() {
    // Landmarks of the fresh file.
    const Bytes library = {12, 2, 0, 0, 0};        // the library record
    const Bytes completedRef = {9, 3, 0, 0, 0};    // the record's first list reference
    const Bytes types = {0, 0, 0, 0, 0, 3, 3, 0};  // the record's member types
    const Bytes primitives = {1, 1, 1, 8, 8};      // their additional information
    const Bytes recordLibrary = {13, 2, 0, 0, 0};  // DateTime, then the LibraryId
    // List 4 borrowing from list 3: type, object id, then at offset 5 the id of the layout's
    // owner.
    const Bytes reusedLayout = {1, 4, 0, 0, 0, 3, 0, 0, 0};
    const Bytes array5 = {7, 5, 0, 0, 0};
    const Bytes array6 = {7, 6, 0, 0, 0};
    // The id is -7 written lowest byte first, the first level in the file.
    const Bytes firstElement = {5, 0xf9, 0xff, 0xff, 0xff};
    // The leading 5 is the name's length byte, so the pattern matches the member name with its
    // prefix.
    const Bytes coins = {5, 'c', 'o', 'i', 'n', 's'};
    const Bytes end = {0x0b};

    Stream cycle;
    // List 3 names itself as its array, so a reader that follows the reference without checking
    // the type would go round in a circle.
    cycle.header().library().record(kDeclared).listWithLayout(3, 1).listReusing(6, 2);
    handArrays(cycle).end();
    Stream slotIsRecord;
    slotIsRecord.header().library().record(kDeclared).listWithLayout(5, 1).listReusing(6, 2);
    slotIsRecord.arrayHeader(5, 1).ref(1);
    // Array 5 holds no level in this stream, so array 6 has to bring the layout itself. The same
    // goes for the null slot below.
    slotIsRecord.arrayHeader(6, 2).levelWithLayout(-8, 0, 0).levelReusing(-9, -8, 0, 1).end();
    Stream nullSlot;
    nullSlot.header().library().record(kDeclared).listWithLayout(5, 1).listReusing(6, 2);
    nullSlot.arrayHeader(5, 1).u8(10);
    nullSlot.arrayHeader(6, 2).levelWithLayout(-8, 0, 0).levelReusing(-9, -8, 0, 1).end();
    Stream oversize;
    // The first list claims two entries while handArrays() gives its array only one.
    oversize.header().library().record(kDeclared).listWithLayout(5, 2).listReusing(6, 2);
    handArrays(oversize).end();
    Stream topLevelRef;
    topLevelRef.header().library().ref(1);
    Stream noTypes;
    // Record type 3 is a class record with member names but no types, here with no members at all
    // and library id 2.
    noTypes.header().u8(3).i32(1).str("GameData").i32(0).i32(2);
    Stream bigArray;
    // The length is exactly at the cap and so allowed, but no elements follow. The refusal must
    // come from the bytes running out.
    bigArray.header().library().arrayHeader(5, kNrbfMaxArrayLength);

    // Some lengths decoded: d0 0f is 80 + 15 * 128 = 2000, more than the stream has left; ff ff ff
    // 07 is 16777215, over the cap; ff ff ff ff 1f exceeds what an Int32 can hold. Where a final
    // number is given, it tells how many old bytes go, so a one-byte length can be replaced by a
    // longer one.
    return {
        {"empty", {}, "empty"},
        {"not a header", {5, 1, 0, 0, 0}, "not a serialization header"},
        {"header cut short", {0, 1, 0}, "cut short"},
        {"version 2.0", patched({}, 9, {2}), "unsupported format version 2.0"},
        {"unknown record type", patched(library, 0, {0x63}), "unknown record type 99"},
        {"record type 3", noTypes.b, "without member types"},
        {"string length of six bytes", patched(library, 5, {0xff, 0xff, 0xff, 0xff, 0xff, 1}, 1),
         "bad string length"},
        {"string length past int32", patched(library, 5, {0xff, 0xff, 0xff, 0xff, 0x1f}, 1),
         "bad string length"},
        {"string longer than the cap", patched(library, 5, {0xff, 0xff, 0xff, 0x07}, 1),
         "longer than allowed"},
        {"string longer than the stream", patched(library, 5, {0xd0, 0x0f}, 1), "cut short"},
        {"reference to a missing object", patched(completedRef, 1, {33}), "missing object 33"},
        {"root id of no object", patched({}, 1, {99}), "root object 99 is missing"},
        {"root is a list", patched({}, 1, {3}), "root object is not a GameData"},
        {"root is an array", patched({}, 1, {5}), "root object is not a GameData"},
        {"duplicate object id", patched(array6, 1, {5}), "duplicate object id 5"},
        {"object id 0", patched(array6, 1, {0}), "object id 0"},
        {"list member refers to the record (a cycle)", patched(completedRef, 1, {1}),
         "completedLevels has the wrong type"},
        {"list refers to itself as its array", cycle.b, "completedLevels._items is not an array"},
        {"array slot refers to the record", slotIsRecord.b, "element has the wrong type"},
        {"null array slot", nullSlot.b, "element is null"},
        {"null list", patched(completedRef, 0, {10}, 5), "completedLevels is null"},
        {"_size beyond the array", oversize.b, "does not fit its array"},
        {"list without its size", patched({5, '_', 's', 'i', 'z', 'e'}, 1, {'x'}),
         "has no member \"_size\""},
        {"list without its items", patched({6, '_', 'i', 't', 'e', 'm', 's'}, 1, {'x'}),
         "has no member \"_items\""},
        {"duplicate member name", patched(coins, 1, {'s', 'o', 'u', 'n', 'd'}),
         "duplicate member name"},
        {"Byte for a Boolean", patched(primitives, 0, {2}), "\"sound\" is not a Boolean"},
        {"UInt32 for an Int32", patched(primitives, 3, {15}), "\"playcount\" is not an Int32"},
        {"UInt64 for the date", patched(recordLibrary, 0, {16}), "not a DateTime"},
        {"unknown library", patched(recordLibrary, 1, {9}), "unknown library id 9"},
        {"duplicate library", patched({5, 1, 0, 0, 0, 8}, 0, Stream().u8(12).i32(2).str("X").b, 0),
         "duplicate library id 2"},
        {"unknown metadata", patched(reusedLayout, 5, {7}), "unknown metadata 7"},
        {"bad primitive type", patched(primitives, 0, {4}), "bad primitive type 4"},
        {"bad member type", patched(types, 0, {9}), "bad member type 9"},
        {"a second header", patched(end, 0, {0}), "second serialization header"},
        {"end inside an object", patched(firstElement, 0, end), "ends inside an object"},
        {"reference at the top level", topLevelRef.b, "outside any object"},
        {"negative array length", patched(array6, 10, le32(-1)), "bad array length -1"},
        {"array longer than the cap", patched(array6, 10, le32(kNrbfMaxArrayLength + 1)),
         "bad array length"},
        {"array length past its bytes", bigArray.b, "cut short"},
        {"two-dimensional array", patched(array5, 5, {2}), "single-dimension"},
        {"objects nested too deeply", nested(200), "nested too deeply"},
    };
}

INSTANTIATE_TEST_SUITE_P(Nrbf, BadInput, testing::ValuesIn(badStreams()), [](const auto& info) {
    std::string n = info.param.what;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // have.
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(Nrbf, NoSingleByteChangeCrashes) {
    const Bytes file = fileBytes("completed-5");
    for (std::size_t i = 0; i < file.size(); ++i) {
        // Zero, one and the values around the sign bit, put in place of each byte in turn, disturb
        // record types, lengths, ids and counts.
        for (std::uint8_t v : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
            Bytes b = file;
            b[i] = v;
            const DecodeResult r = DecodeGameData(b);
            // Some changes only alter a stored value and still decode, so either outcome is
            // accepted; what is not allowed is a result with neither a record nor an error.
            ASSERT_TRUE(r.data || !r.error.empty()) << "byte " << i;
        }
    }
}

}  // namespace
}  // namespace lp
