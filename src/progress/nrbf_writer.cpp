// MS-NRBF writer for the player record.
//
// Lays the stream out exactly as the .NET binary formatter does for GameData, so files are
// byte-identical to that formatter's.
#include <algorithm>

#include "progress/nrbf.h"
#include "progress/nrbf_format.h"

namespace lp {

using namespace nrbf;

namespace {

// Shifting the unsigned copy gives little-endian bytes whatever the host order, and negative ids
// come out as two's complement: -7 becomes F9 FF FF FF. The caller must provide four writable
// bytes at p.
void putI32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Append-only view over a vector owned by the caller, which must outlive it. Nothing is patched
// afterwards, so each count or length has to be known before the data it describes.
class Writer {
  public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t v) { out_.push_back(v); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // The length prefix counts bytes, not characters, and holds seven bits per byte, low group
    // first, with the high bit set while more follow. A length of 200 is written as C8 01; an
    // empty string is a single 0.
    void str(std::string_view s) {
        std::size_t n = s.size();
        while (n >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>((n & 0x7f) | 0x80));
            n >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(n));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void bytes(std::initializer_list<std::uint8_t> b) { out_.insert(out_.end(), b); }
    void append(const std::uint8_t* p, std::size_t n) { out_.insert(out_.end(), p, p + n); }
    void reference(std::int32_t id) {
        u8(kMemberReference);
        i32(id);
    }

  private:
    std::vector<std::uint8_t>& out_;
};

// Slots written for a list: its capacity, never fewer than its entries (a record built by
// hand may claim less; the entries must not be lost).
std::int32_t slotCount(const LPSelectedLevelList& list) {
    // Widened to 64 bits so both arguments of max have one type. Capacity 4 with 6 entries gives
    // 6, and a negative capacity falls back to the entry count.
    const auto size = static_cast<std::int64_t>(list.items.size());
    return static_cast<std::int32_t>(std::max<std::int64_t>(list.capacity, size));
}

// Writes the element records of one array; `firstElement` is the id of the record that
// carries the element layout (0 until one has been written).
void writeElements(Writer& w, const LPSelectedLevelList& list, std::int32_t& nextId,
                   std::int32_t& firstElement) {
    const std::int32_t slots = slotCount(list);
    for (std::int32_t i = 0; i < slots; ++i) {
        // Slots past the last entry are filled with a default-constructed level, so capacity 4
        // with 3 entries still yields four records.
        const LPSelectedLevel level =
            static_cast<std::size_t>(i) < list.items.size() ? list.items[i] : LPSelectedLevel{};
        // Element ids count downwards, and the counter belongs to the caller so that numbering
        // continues into the next array.
        const std::int32_t id = nextId--;
        if (firstElement == 0) {
            w.u8(kClassWithMembersAndTypes);
            w.i32(id);
            w.str(kLevelClass);
            w.i32(2);
            w.str("chapter");
            w.str("level");
            // Both member kinds come first, then the primitive type of each.
            w.bytes({kPrimitive, kPrimitive, kInt32, kInt32});
            w.i32(kLibraryId);
            firstElement = id;
            w.i32(level.chapter);
            w.i32(level.level);
        } else {
            // The bulk of a long file: one append per element.
            std::uint8_t r[17];
            // One kind byte plus four 32-bit fields fills the 17 bytes exactly; a change to the
            // fields must also resize r.
            r[0] = kClassWithId;
            putI32(r + 1, id);
            putI32(r + 5, firstElement);
            putI32(r + 9, level.chapter);
            putI32(r + 13, level.level);
            w.append(r, sizeof r);
        }
    }
}

// Writes only the header. Exactly `length` element records must follow, so pass the same slotCount
// that writeElements uses.
void writeArrayHeader(Writer& w, std::int32_t id, std::int32_t length) {
    w.u8(kBinaryArray);
    w.i32(id);
    w.u8(0);   // Single
    w.i32(1);  // rank
    w.i32(length);
    w.u8(kClass);
    w.str(kLevelClass);
    w.i32(kLibraryId);
}

}  // namespace

std::vector<std::uint8_t> EncodeGameData(const GameData& data) {
    return EncodeGameData(data, kSaveLibraryName);
}

std::vector<std::uint8_t> EncodeGameData(const GameData& d, std::string_view libraryName) {
    const std::string lib = libraryText(libraryName);
    const std::string list =
        std::string(kSaveListBaseName) + "[[" + std::string(kLevelClass) + ", " + lib + "]]";

    std::vector<std::uint8_t> out;
    const std::size_t slots = static_cast<std::size_t>(slotCount(d.completedLevels)) +
                              static_cast<std::size_t>(slotCount(d.unlockedLevels));
    // Only an estimate that limits reallocation: the list name is written three times and a
    // repeated element takes 17 bytes. A low guess costs time, not correctness.
    out.reserve(700 + 3 * list.size() + 17 * slots);
    Writer w(out);

    w.u8(kHeader);
    w.i32(kRootId);
    w.i32(-1);
    w.i32(1);
    w.i32(0);

    w.u8(kBinaryLibrary);
    w.i32(kLibraryId);
    w.str(lib);

    // The record (object 1).
    w.u8(kClassWithMembersAndTypes);
    w.i32(kRootId);
    w.str(kRecordClass);
    w.i32(8);
    // The names, the kinds, the extra type details and the values below all follow one member
    // order, so a change to one must be made in all of them.
    for (std::string_view name : kRecordMembers) w.str(name);
    w.bytes({kPrimitive, kPrimitive, kPrimitive, kPrimitive, kPrimitive, kSystemClass, kSystemClass,
             kPrimitive});
    w.bytes({kBoolean, kBoolean, kBoolean, kInt32, kInt32});
    w.str(list);
    w.str(list);
    w.u8(kDateTime);
    w.i32(kLibraryId);
    w.u8(d.sound ? 1 : 0);
    w.u8(d.music ? 1 : 0);
    w.u8(d.ads ? 1 : 0);
    w.i32(d.playcount);
    w.i32(d.coins);
    // Forward references: the two lists are written after this record, under ids 3 and 4.
    w.reference(3);
    w.reference(4);
    w.u64(d.lastPlayedDate);

    // completedLevels (object 3) carries the list layout; unlockedLevels (4) reuses it.
    w.u8(kSystemClassWithMembersAndTypes);
    w.i32(3);
    w.str(list);
    w.i32(3);
    w.str("_items");
    w.str("_size");
    w.str("_version");
    w.bytes({kClass, kPrimitive, kPrimitive});
    w.str(kLevelArrayClass);
    w.i32(kLibraryId);
    w.bytes({kInt32, kInt32});
    w.reference(5);
    // This is the number of real entries, while the array header for object 5 carries the slot
    // count, which may be larger.
    w.i32(static_cast<std::int32_t>(d.completedLevels.items.size()));
    w.i32(d.completedLevels.version);

    w.u8(kClassWithId);
    w.i32(4);
    // Points back to object 3 for the layout, so only the values follow and object 3 must already
    // be written.
    w.i32(3);
    w.reference(6);
    w.i32(static_cast<std::int32_t>(d.unlockedLevels.items.size()));
    w.i32(d.unlockedLevels.version);

    // Both variables are shared by the two writeElements calls. With four completed slots using -7
    // to -10, the unlocked ones start at -11 and reuse the layout from -7; if the first array has
    // no slots, the second writes the layout itself.
    std::int32_t nextId = -7;
    std::int32_t firstElement = 0;
    writeArrayHeader(w, 5, slotCount(d.completedLevels));
    writeElements(w, d.completedLevels, nextId, firstElement);
    writeArrayHeader(w, 6, slotCount(d.unlockedLevels));
    writeElements(w, d.unlockedLevels, nextId, firstElement);

    w.u8(kMessageEnd);
    return out;
}

}  // namespace lp
