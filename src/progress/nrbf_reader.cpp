// MS-NRBF reader for the player record.
//
// A general (if partial) MS-NRBF parser built for hostile input: it walks the records with an
// explicit stack instead of recursion, allocates only for values the bytes left can hold,
// caps every claimed length, and maps the parsed object graph onto GameData by class and
// member names afterwards, so references may point forwards. Objects whose members are all
// fixed-size primitives (the list elements) keep their values in the input, read through a
// layout resolved once per class record.
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/timestamp.h"
#include "progress/nrbf.h"
#include "progress/nrbf_format.h"

namespace lp {

using namespace nrbf;

namespace {

struct MemberType {
    std::uint8_t binary = kPrimitive;
    std::uint8_t primitive = 0;  // for Primitive and PrimitiveArray
    std::string className;       // for SystemClass and Class
    std::int32_t libraryId = 0;  // for Class
};

struct Member {
    std::string name;
    MemberType type;
};

struct Layout {
    std::string className;
    std::int32_t libraryId = 0;  // 0: a system class
    std::vector<Member> members;
    // Byte widths of the members when every one is a fixed-size primitive (a level, say):
    // such objects are read in one step. Empty otherwise.
    std::vector<std::uint8_t> widths;
    std::vector<std::uint32_t> offsets;  // of each member from the first
    std::size_t bytes = 0;               // their sum
};

// Bytes of a primitive that always takes the same number; 0 for the others.
std::uint8_t fixedWidth(std::uint8_t primitive) {
    switch (primitive) {
        case 1:
        case 2:
        case 10:
            return 1;
        case 7:
        case 14:
            return 2;
        case 8:
        case 11:
        case 15:
            return 4;
        case 6:
        case 9:
        case 12:
        case 13:
        case 16:
            return 8;
        default:
            return 0;
    }
}

std::int32_t load32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}

struct Value {
    // Reference: to an object by id; InPlace: the object written in the value's place, by
    // its index among the objects (no lookup needed).
    enum class Kind : std::uint8_t { Primitive, Reference, InPlace, Null, Other };
    Kind kind = Kind::Other;
    std::uint64_t bits = 0;  // the primitive's bytes (little-endian), the id or the index
};

struct Object {
    enum class Kind : std::uint8_t { Class, Array, String };
    Kind kind = Kind::Class;
    // A class of fixed-size members reads its values straight from the input: `first` is
    // then their byte offset there, and the value pool holds nothing of it.
    bool inInput = false;
    std::int32_t id = 0;
    std::uint32_t layout = 0;  // Class: index into the layouts; Array: into the element types
    std::int32_t length = 0;   // Array: claimed slot count
    std::uint32_t count = 0;   // values read so far (members in layout order, or slots)
    std::uint32_t first = 0;   // where they start in the value pool (or the input)
};

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : in_(bytes) {}

    bool parse();
    bool map(GameData& out, std::string& libraryName);
    const std::string& error() const { return error_; }
    std::vector<std::string>& notes() { return notes_; }

  private:
    // -- bytes --
    [[gnu::cold, gnu::noinline]] bool fail(std::string message) {
        if (error_.empty()) error_ = "at byte " + std::to_string(recordStart_) + ": " + message;
        return false;
    }
    bool need(std::size_t n) {
        if (in_.size() - pos_ < n) return fail("the stream is cut short");
        return true;
    }
    bool u8(std::uint8_t& v) {
        if (!need(1)) return false;
        v = in_[pos_++];
        return true;
    }
    bool raw(std::size_t n, std::uint64_t& v) {
        if (!need(n)) return false;
        v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{in_[pos_ + i]} << (8 * i);
        pos_ += n;
        return true;
    }
    bool i32(std::int32_t& v) {
        std::uint64_t bits = 0;
        if (!raw(4, bits)) return false;
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        return true;
    }
    bool str(std::string& s);
    bool skipStr() {
        std::string ignored;
        return str(ignored);
    }

    // -- records --
    bool header();
    bool library();
    bool memberType(std::uint8_t binary, MemberType& type);
    bool primitiveType(std::uint8_t& type);
    bool primitiveValue(std::uint8_t type, Value& v);
    bool classLayout(bool system, Layout& layout);
    bool knownLibrary(std::int32_t id) {
        if (libraries_.count(id) == 0) return fail("unknown library id " + std::to_string(id));
        return true;
    }
    bool newObject(Object object, std::size_t& index);
    void addValue(std::size_t object, const Value& v) {
        Object& o = objects_[object];
        values_[o.first + o.count++] = v;
        --outstanding_;
    }
    // Gives a new object its run of value slots in the pool.
    bool claimValues(std::size_t object);
    // Reads all values of a class object whose members are fixed-size primitives; false
    // (with no error) for any other object.
    bool fixedValues(std::size_t object);
    static constexpr std::size_t kMaxInputOffset = 0xffff'0000;
    // Member i of a class object, wherever it is kept.
    Value memberValue(const Object& o, std::size_t i) const;
    // Reads the run of element records that follows in an array, as long as they reuse the
    // last class layout and it has fixed-size members: the bulk of a long list, in one
    // tight loop. Anything else is left to the general loop.
    void elementRun(std::size_t array);
    bool objectRecord(std::uint8_t type, std::size_t& index);
    std::size_t expected(const Object& o) const {
        return o.kind == Object::Kind::Class   ? layouts_[o.layout].members.size()
               : o.kind == Object::Kind::Array ? static_cast<std::size_t>(o.length)
                                               : 0;
    }
    const MemberType& nextType(const Object& o) const {
        return o.kind == Object::Kind::Class ? layouts_[o.layout].members[o.count].type
                                             : elementTypes_[o.layout];
    }

    // -- mapping --
    bool mapFail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    const Object* find(std::int32_t id) const {
        if (!dense_.empty() || objects_.empty()) {
            const std::int64_t at = std::int64_t{id} - denseBase_;
            if (at < 0 || at >= static_cast<std::int64_t>(dense_.size())) return nullptr;
            const std::uint32_t index = dense_[static_cast<std::size_t>(at)];
            return index == kNoObject ? nullptr : &objects_[index];
        }
        auto it = std::lower_bound(ids_.begin(), ids_.end(), std::pair{id, std::uint32_t{0}});
        return it == ids_.end() || it->first != id ? nullptr : &objects_[it->second];
    }
    bool indexObjects();
    // The object a value refers to or holds in place; nullptr for other values.
    const Object* target(const Value& v) const {
        if (v.kind == Value::Kind::InPlace) return &objects_[v.bits];
        if (v.kind == Value::Kind::Reference)
            return find(static_cast<std::int32_t>(static_cast<std::uint32_t>(v.bits)));
        return nullptr;
    }
    const Object* classNamed(const Value& v, std::string_view what,
                             bool (*nameOk)(std::string_view));
    // Whether a member the class lacks refuses the stream or keeps its fresh value.
    enum class Need : std::uint8_t { Required, Optional };
    // The member's value and type; nullptr when the class has no member of that name, which
    // refuses the stream when it is required and is noted otherwise.
    std::optional<Value> field(const Object& o, std::string_view name, Need need,
                               const MemberType*& type);
    static int memberIndex(const Layout& layout, std::string_view name);
    bool boolField(const Object& o, std::string_view name, Need need, bool& out);
    bool int32Field(const Object& o, std::string_view name, Need need, std::int32_t& out);
    bool listField(const Object& o, std::string_view name, LPSelectedLevelList& out);
    void note(std::string text) {
        if (std::find(notes_.begin(), notes_.end(), text) == notes_.end())
            notes_.push_back(std::move(text));
    }

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::size_t recordStart_ = 0;
    std::string error_;
    std::vector<std::string> notes_;

    std::int32_t rootId_ = 0;
    std::unordered_map<std::int32_t, std::string> libraries_;
    std::vector<Layout> layouts_;
    std::unordered_map<std::int32_t, std::size_t> layoutOf_;  // object id -> layout index
    std::int32_t lastMetadata_ = 0;  // the id a class record last reused, and its layout
    std::size_t lastLayout_ = 0;
    std::vector<Object> objects_;
    std::vector<MemberType> elementTypes_;  // of the arrays
    // Every object's values, one run per object in creation order, each run claimed whole
    // when its object is made; `outstanding_` counts the slots not read yet.
    std::vector<Value> values_;
    std::size_t outstanding_ = 0;
    // Object lookup by id: a table over the id range when the ids are compact (as every
    // formatter numbers them), else (object id, index) pairs sorted by id.
    static constexpr std::uint32_t kNoObject = ~std::uint32_t{0};
    std::vector<std::uint32_t> dense_;
    std::int64_t denseBase_ = 0;
    std::vector<std::pair<std::int32_t, std::uint32_t>> ids_;
    // The element layout, resolved once per class record: where its chapter and level sit.
    struct LevelShape {
        bool resolved = false;
        bool ok = false;
        std::int32_t chapter = -1;  // member index; -1: the class has none
        std::int32_t level = -1;
        // Their byte offsets, for elements read straight from the input.
        bool inInput = false;
        std::uint32_t chapterOffset = 0;
        std::uint32_t levelOffset = 0;
    };
    std::vector<LevelShape> shapes_;  // per layout
    const LevelShape& levelShape(std::uint32_t layout);
};

bool Reader::str(std::string& s) {
    // Length: 7 bits per byte, low bits first, at most five bytes for an int32.
    std::uint32_t length = 0;
    for (int i = 0;; ++i) {
        std::uint8_t b = 0;
        if (!u8(b)) return false;
        if (i == 4 && (b & 0xf8) != 0) return fail("bad string length");
        length |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    if (length > kNrbfMaxStringBytes)
        return fail("string of " + std::to_string(length) + " bytes is longer than allowed");
    if (!need(length)) return false;
    s.assign(reinterpret_cast<const char*>(in_.data() + pos_), length);
    pos_ += length;
    return true;
}

bool Reader::header() {
    std::uint8_t type = 0;
    if (in_.empty()) return fail("the stream is empty");
    if (!u8(type)) return false;
    if (type != kHeader) return fail("not a serialization header");
    std::int32_t headerId = 0, major = 0, minor = 0;
    if (!i32(rootId_) || !i32(headerId) || !i32(major) || !i32(minor)) return false;
    if (major != 1 || minor != 0)
        return fail("unsupported format version " + std::to_string(major) + "." +
                    std::to_string(minor));
    return true;
}

bool Reader::library() {
    std::int32_t id = 0;
    std::string name;
    if (!i32(id) || !str(name)) return false;
    if (!libraries_.emplace(id, std::move(name)).second)
        return fail("duplicate library id " + std::to_string(id));
    return true;
}

bool Reader::primitiveType(std::uint8_t& type) {
    if (!u8(type)) return false;
    // 4 is unused; Null and String never describe a primitive member.
    if (type == 0 || type == 4 || type > 16)
        return fail("bad primitive type " + std::to_string(type));
    return true;
}

bool Reader::memberType(std::uint8_t binary, MemberType& type) {
    type.binary = binary;
    switch (binary) {
        case kPrimitive:
        case kPrimitiveArray:
            return primitiveType(type.primitive);
        case kSystemClass:
            return str(type.className);
        case kClass:
            return str(type.className) && i32(type.libraryId) && knownLibrary(type.libraryId);
        case kString:
        case kObject:
        case kObjectArray:
        case kStringArray:
            return true;
        default:
            return fail("bad member type " + std::to_string(binary));
    }
}

bool Reader::primitiveValue(std::uint8_t type, Value& v) {
    v.kind = Value::Kind::Primitive;
    switch (type) {
        case 1:   // Boolean
        case 2:   // Byte
        case 10:  // SByte
            return raw(1, v.bits);
        case 7:   // Int16
        case 14:  // UInt16
            return raw(2, v.bits);
        case 8:   // Int32
        case 11:  // Single
        case 15:  // UInt32
            return raw(4, v.bits);
        case 6:   // Double
        case 9:   // Int64
        case 12:  // TimeSpan
        case 13:  // DateTime
        case 16:  // UInt64
            return raw(8, v.bits);
        case kChar: {  // one UTF-8 encoded character
            std::uint8_t lead = 0;
            if (!u8(lead)) return false;
            const std::size_t more = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
            std::uint64_t rest = 0;
            if (!raw(more, rest)) return false;
            v.bits = lead | (rest << 8);
            return true;
        }
        case kDecimal:
        case kStringPrimitive:  // both travel as strings
            v.kind = Value::Kind::Other;
            return skipStr();
        default:
            return fail("bad primitive type " + std::to_string(type));
    }
}

bool Reader::classLayout(bool system, Layout& layout) {
    std::int32_t count = 0;
    if (!str(layout.className) || !i32(count)) return false;
    if (count < 0 || static_cast<std::size_t>(count) > kNrbfMaxMembers)
        return fail("bad member count " + std::to_string(count));
    for (std::int32_t i = 0; i < count; ++i) {
        Member m;
        if (!str(m.name)) return false;
        for (const Member& other : layout.members)
            if (other.name == m.name) return fail("duplicate member name \"" + m.name + "\"");
        layout.members.push_back(std::move(m));
    }
    // The binary types come as one block, then their additional information in order.
    std::vector<std::uint8_t> binaries;
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t b = 0;
        if (!u8(b)) return false;
        binaries.push_back(b);
    }
    for (std::int32_t i = 0; i < count; ++i)
        if (!memberType(binaries[i], layout.members[i].type)) return false;
    if (!system) {
        if (!i32(layout.libraryId) || !knownLibrary(layout.libraryId)) return false;
    }
    for (const Member& m : layout.members) {
        const std::uint8_t w = m.type.binary == kPrimitive ? fixedWidth(m.type.primitive) : 0;
        if (w == 0) {
            layout.widths.clear();
            layout.offsets.clear();
            layout.bytes = 0;
            break;
        }
        layout.widths.push_back(w);
        layout.offsets.push_back(static_cast<std::uint32_t>(layout.bytes));
        layout.bytes += w;
    }
    return true;
}

bool Reader::newObject(Object object, std::size_t& index) {
    if (object.id == 0) return fail("object id 0");
    if (objects_.size() >= kNrbfMaxObjects) return fail("too many objects");
    index = objects_.size();
    objects_.push_back(std::move(object));
    return true;
}

// Reads the body of a record that makes an object (not its member values).
bool Reader::objectRecord(std::uint8_t type, std::size_t& index) {
    Object o;
    switch (type) {
        case kClassWithId: {
            std::int32_t metadata = 0;
            if (!i32(o.id) || !i32(metadata)) return false;
            // A list's elements all reuse one layout: look it up once per run.
            if (metadata != lastMetadata_ || metadata == 0) {
                auto it = layoutOf_.find(metadata);
                if (it == layoutOf_.end())
                    return fail("class refers to unknown metadata " + std::to_string(metadata));
                lastMetadata_ = metadata;
                lastLayout_ = it->second;
            }
            o.layout = static_cast<std::uint32_t>(lastLayout_);
            return newObject(std::move(o), index);
        }
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes: {
            if (layouts_.size() >= kNrbfMaxClassLayouts)
                return fail("more than " + std::to_string(kNrbfMaxClassLayouts) +
                            " class records with layouts of their own");
            Layout layout;
            if (!i32(o.id) || !classLayout(type == kSystemClassWithMembersAndTypes, layout))
                return false;
            o.layout = static_cast<std::uint32_t>(layouts_.size());
            const std::int32_t id = o.id;
            layouts_.push_back(std::move(layout));
            if (!newObject(std::move(o), index)) return false;
            layoutOf_[id] = layouts_.size() - 1;
            return true;
        }
        case kBinaryObjectString:
            o.kind = Object::Kind::String;
            return i32(o.id) && skipStr() && newObject(std::move(o), index);
        case kBinaryArray: {
            std::uint8_t shape = 0, binary = 0;
            std::int32_t rank = 0;
            o.kind = Object::Kind::Array;
            if (!i32(o.id) || !u8(shape) || !i32(rank)) return false;
            if (shape != 0 || rank != 1) return fail("only single-dimension arrays are read");
            if (!i32(o.length)) return false;
            if (o.length < 0 || o.length > kNrbfMaxArrayLength)
                return fail("bad array length " + std::to_string(o.length));
            MemberType element;
            if (!u8(binary) || !memberType(binary, element)) return false;
            o.layout = static_cast<std::uint32_t>(elementTypes_.size());
            elementTypes_.push_back(std::move(element));
            return newObject(std::move(o), index);
        }
        default:
            return fail("unsupported record type " + std::to_string(type));
    }
}

bool Reader::indexObjects() {
    if (objects_.empty()) return true;
    std::int64_t low = objects_.front().id, high = low;
    for (const Object& o : objects_) {
        low = std::min<std::int64_t>(low, o.id);
        high = std::max<std::int64_t>(high, o.id);
    }
    if (high - low < 4 * static_cast<std::int64_t>(objects_.size()) + 64) {
        denseBase_ = low;
        dense_.assign(static_cast<std::size_t>(high - low + 1), kNoObject);
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            std::uint32_t& slot = dense_[static_cast<std::size_t>(objects_[i].id - low)];
            if (slot != kNoObject)
                return mapFail("duplicate object id " + std::to_string(objects_[i].id));
            slot = static_cast<std::uint32_t>(i);
        }
        return true;
    }
    ids_.reserve(objects_.size());
    for (std::size_t i = 0; i < objects_.size(); ++i)
        ids_.emplace_back(objects_[i].id, static_cast<std::uint32_t>(i));
    std::sort(ids_.begin(), ids_.end());
    const auto twin = std::adjacent_find(ids_.begin(), ids_.end(),
                                         [](auto& a, auto& b) { return a.first == b.first; });
    if (twin != ids_.end()) return mapFail("duplicate object id " + std::to_string(twin->first));
    return true;
}

bool Reader::claimValues(std::size_t object) {
    Object& o = objects_[object];
    const std::size_t n = expected(o);
    // Every value takes at least one byte: a claim the rest of the stream cannot hold is
    // refused before anything is allocated for it.
    if (n > in_.size() - pos_ || outstanding_ > in_.size() - pos_ - n)
        return fail("the stream is cut short");
    o.first = static_cast<std::uint32_t>(values_.size());
    values_.resize(values_.size() + n);
    outstanding_ += n;
    return true;
}

bool Reader::fixedValues(std::size_t object) {
    Object& o = objects_[object];
    if (o.kind != Object::Kind::Class) return false;
    const Layout& layout = layouts_[o.layout];
    if (layout.widths.empty() || pos_ > kMaxInputOffset) return false;
    recordStart_ = pos_;
    if (!need(layout.bytes)) return false;
    o.inInput = true;
    o.first = static_cast<std::uint32_t>(pos_);
    o.count = static_cast<std::uint32_t>(layout.widths.size());
    pos_ += layout.bytes;
    return true;
}

Value Reader::memberValue(const Object& o, std::size_t i) const {
    if (!o.inInput) return values_[o.first + i];
    const Layout& layout = layouts_[o.layout];
    const std::uint8_t* p = in_.data() + o.first + layout.offsets[i];
    std::uint64_t bits = 0;
    for (std::uint8_t b = 0; b < layout.widths[i]; ++b) bits |= std::uint64_t{p[b]} << (8 * b);
    return {Value::Kind::Primitive, bits};
}

void Reader::elementRun(std::size_t array) {
    if (lastMetadata_ == 0) return;
    const Layout& layout = layouts_[lastLayout_];
    if (layout.widths.empty()) return;
    const std::size_t recordBytes = 9 + layout.bytes;
    const auto members = static_cast<std::uint32_t>(layout.widths.size());
    const auto layoutIndex = static_cast<std::uint32_t>(lastLayout_);
    // As many elements as the array and the bytes left can hold, so the array stays put.
    const std::size_t most = std::min<std::size_t>(
        static_cast<std::uint32_t>(objects_[array].length) - objects_[array].count,
        (in_.size() - pos_) / recordBytes);
    if (most == 0 || objects_.size() + most > kNrbfMaxObjects) return;
    objects_.reserve(objects_.size() + most);
    Object& a = objects_[array];
    Value* slot = values_.data() + a.first + a.count;
    for (std::size_t n = 0; n < most; ++n) {
        const std::size_t left = in_.size() - pos_;
        if (outstanding_ > left - recordBytes + 1 || pos_ > kMaxInputOffset) break;
        const std::uint8_t* p = in_.data() + pos_;
        const std::int32_t id = load32(p + 1);
        if (p[0] != kClassWithId || load32(p + 5) != lastMetadata_ || id == 0) break;
        *slot++ = {Value::Kind::InPlace, objects_.size()};
        objects_.push_back({Object::Kind::Class, true, id, layoutIndex, 0, members,
                            static_cast<std::uint32_t>(pos_ + 9)});
        ++a.count;
        --outstanding_;
        pos_ += recordBytes;
    }
}

bool Reader::parse() {
    // Room for a file of levels (17 bytes each, an object and its array slot); other files
    // grow as they go.
    objects_.reserve(std::min(in_.size() / 16 + 16, kNrbfMaxObjects));
    values_.reserve(in_.size() / 16 + 64);
    recordStart_ = 0;
    if (!header()) return false;
    std::vector<std::size_t> stack;  // objects whose member values are being read
    for (;;) {
        // The next value of the innermost open object, when it is a primitive, is inline.
        while (!stack.empty()) {
            Object& top = objects_[stack.back()];
            if (top.count == expected(top)) {
                stack.pop_back();
                continue;
            }
            const MemberType& type = nextType(top);
            if (type.binary != kPrimitive) {
                if (top.kind == Object::Kind::Array && type.binary == kClass) {
                    const std::size_t array = stack.back();
                    elementRun(array);
                    const Object& a = objects_[array];
                    if (a.count == static_cast<std::uint32_t>(a.length)) continue;
                }
                break;
            }
            recordStart_ = pos_;
            Value v;
            if (!primitiveValue(type.primitive, v)) return false;
            addValue(stack.back(), v);
        }
        recordStart_ = pos_;
        std::uint8_t type = 0;
        if (!u8(type)) return false;
        Value v;
        switch (type) {
            case kMessageEnd:
                if (!stack.empty()) return fail("the stream ends inside an object");
                return indexObjects();
            case kBinaryLibrary:
                if (!library()) return false;
                continue;
            case kHeader:
                return fail("a second serialization header");
            case kMemberReference:
                v.kind = Value::Kind::Reference;
                {
                    std::int32_t id = 0;
                    if (!i32(id)) return false;
                    v.bits = static_cast<std::uint32_t>(id);
                }
                break;
            case kObjectNull:
                v.kind = Value::Kind::Null;
                break;
            case kMemberPrimitiveTyped: {
                std::uint8_t primitive = 0;
                if (!primitiveType(primitive) || !primitiveValue(primitive, v)) return false;
                break;
            }
            case kClassWithId:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
            case kBinaryObjectString:
            case kBinaryArray: {
                std::size_t index = 0;
                if (!objectRecord(type, index)) return false;
                if (!stack.empty()) {
                    // An object written in place of a value: the slot refers to it.
                    v.kind = Value::Kind::InPlace;
                    v.bits = index;
                    addValue(stack.back(), v);
                }
                if (fixedValues(index)) continue;  // complete already
                if (!error_.empty() || !claimValues(index)) return false;
                if (stack.size() >= kNrbfMaxNesting) return fail("objects nested too deeply");
                stack.push_back(index);
                continue;
            }
            case kSystemClassWithMembers:
            case kClassWithMembers:
                return fail("class record without member types (not supported)");
            default:
                return fail("unknown record type " + std::to_string(type));
        }
        if (stack.empty()) return fail("a member value outside any object");
        addValue(stack.back(), v);
    }
}

bool levelName(std::string_view n) {
    return n == kLevelClass;
}
bool listName(std::string_view n) {
    // The generic list of levels, whatever library the element type names.
    const std::string prefix =
        std::string(kSaveListBaseName) + "[[" + std::string(kLevelClass) + ",";
    return n.size() > prefix.size() + 2 && n.substr(0, prefix.size()) == prefix &&
           n.substr(n.size() - 2) == "]]";
}

const Object* Reader::classNamed(const Value& v, std::string_view what,
                                 bool (*nameOk)(std::string_view)) {
    if (v.kind == Value::Kind::Null) return mapFail(std::string(what) + " is null"), nullptr;
    const Object* o = target(v);
    if (!o) return mapFail(std::string(what) + " is not an object"), nullptr;
    if (!o || o->kind != Object::Kind::Class || !nameOk(layouts_[o->layout].className))
        return mapFail(std::string(what) + " has the wrong type"), nullptr;
    return o;
}

int Reader::memberIndex(const Layout& layout, std::string_view name) {
    for (std::size_t i = 0; i < layout.members.size(); ++i)
        if (layout.members[i].name == name) return static_cast<int>(i);
    return -1;
}

std::optional<Value> Reader::field(const Object& o, std::string_view name, Need need,
                                   const MemberType*& type) {
    const Layout& layout = layouts_[o.layout];
    if (const int i = memberIndex(layout, name); i >= 0) {
        type = &layout.members[static_cast<std::size_t>(i)].type;
        return memberValue(o, static_cast<std::size_t>(i));
    }
    const std::string what = layout.className + " has no member \"" + std::string(name) + "\"";
    if (need == Need::Required) return mapFail(what), std::nullopt;
    note(what + "; it takes its fresh value");
    return std::nullopt;
}

bool Reader::boolField(const Object& o, std::string_view name, Need need, bool& out) {
    const MemberType* t = nullptr;
    const std::optional<Value> v = field(o, name, need, t);
    if (!v) return need == Need::Optional;
    if (t->binary != kPrimitive || t->primitive != kBoolean)
        return mapFail("member \"" + std::string(name) + "\" is not a Boolean");
    out = v->bits != 0;
    return true;
}

bool Reader::int32Field(const Object& o, std::string_view name, Need need, std::int32_t& out) {
    const MemberType* t = nullptr;
    const std::optional<Value> v = field(o, name, need, t);
    if (!v) return need == Need::Optional;
    if (t->binary != kPrimitive || t->primitive != kInt32)
        return mapFail("member \"" + std::string(name) + "\" is not an Int32");
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v->bits));
    return true;
}

const Reader::LevelShape& Reader::levelShape(std::uint32_t layout) {
    LevelShape& shape = shapes_[layout];
    const Layout& l = layouts_[layout];
    if (shape.resolved || l.className != kLevelClass) return shape;
    shape.resolved = true;
    // The elements are read by member index from here on: find the members once.
    for (const auto& [name, index] :
         {std::pair{std::string_view("chapter"), &shape.chapter}, {"level", &shape.level}}) {
        *index = memberIndex(l, name);
        if (*index < 0) {
            note(l.className + " has no member \"" + std::string(name) +
                 "\"; it takes its fresh value");
            continue;
        }
        const MemberType& type = l.members[static_cast<std::size_t>(*index)].type;
        if (type.binary != kPrimitive || type.primitive != kInt32) {
            mapFail("member \"" + std::string(name) + "\" is not an Int32");
            return shape;
        }
    }
    for (const Member& m : l.members) {
        if (m.name != "chapter" && m.name != "level")
            note(l.className + " member \"" + m.name +
                 "\" is not one the game knows; it is skipped");
    }
    if (!l.widths.empty()) {
        shape.inInput = true;
        if (shape.chapter >= 0)
            shape.chapterOffset = l.offsets[static_cast<std::size_t>(shape.chapter)];
        if (shape.level >= 0) shape.levelOffset = l.offsets[static_cast<std::size_t>(shape.level)];
    }
    shape.ok = true;
    return shape;
}

bool Reader::listField(const Object& o, std::string_view name, LPSelectedLevelList& out) {
    const MemberType* t = nullptr;
    const std::optional<Value> v = field(o, name, Need::Optional, t);
    if (!v) return true;
    const Object* list = classNamed(*v, name, listName);
    if (!list) return false;
    // The list type's own members are the formatter's, never ours: without one the
    // structure is damaged.
    std::int32_t size = 0, version = 0;
    if (!int32Field(*list, "_size", Need::Required, size) ||
        !int32Field(*list, "_version", Need::Required, version))
        return false;
    const MemberType* itemsType = nullptr;
    const std::optional<Value> itemsValue = field(*list, "_items", Need::Required, itemsType);
    if (!itemsValue) return false;
    const std::string what = std::string(name) + "._items";
    const Object* array = target(*itemsValue);
    if (!array) return mapFail(what + " is not an array");
    if (array->kind != Object::Kind::Array || elementTypes_[array->layout].binary != kClass ||
        elementTypes_[array->layout].className != kLevelClass)
        return mapFail(what + " is not an array of " + std::string(kLevelClass));
    if (size < 0 || size > array->length)
        return mapFail(std::string(name) + "._size " + std::to_string(size) +
                       " does not fit its array of " + std::to_string(array->length));
    LPSelectedLevelList read;
    read.version = version;
    read.capacity = array->length;
    read.items.reserve(static_cast<std::size_t>(size));
    // Every slot must hold a level, also the unused ones past _size.
    const std::string elementWhat = what + " element";
    const LevelShape* shape = nullptr;  // of the last element's layout
    std::uint32_t shapeLayout = ~std::uint32_t{0};
    for (std::int32_t i = 0; i < array->length; ++i) {
        const Value& slot = values_[array->first + static_cast<std::uint32_t>(i)];
        const Object* element = target(slot);
        if (!element || element->kind != Object::Kind::Class) {
            classNamed(slot, elementWhat, levelName);  // says what is wrong with it
            return mapFail(elementWhat + " has the wrong type");
        }
        if (element->layout != shapeLayout) {
            shape = &levelShape(element->layout);
            shapeLayout = element->layout;
        }
        if (!shape->resolved) return mapFail(elementWhat + " has the wrong type");
        if (!shape->ok) return false;
        if (i >= size) continue;  // checked, not kept
        LPSelectedLevel level;
        if (element->inInput && shape->inInput) {
            const std::uint8_t* p = in_.data() + element->first;
            if (shape->chapter >= 0) level.chapter = load32(p + shape->chapterOffset);
            if (shape->level >= 0) level.level = load32(p + shape->levelOffset);
        } else {
            if (shape->chapter >= 0)
                level.chapter = static_cast<std::int32_t>(static_cast<std::uint32_t>(
                    memberValue(*element, static_cast<std::size_t>(shape->chapter)).bits));
            if (shape->level >= 0)
                level.level = static_cast<std::int32_t>(static_cast<std::uint32_t>(
                    memberValue(*element, static_cast<std::size_t>(shape->level)).bits));
        }
        read.items.push_back(level);
    }
    out = std::move(read);
    return true;
}

bool Reader::map(GameData& out, std::string& libraryName) {
    shapes_.assign(layouts_.size(), LevelShape{});
    // Every reference must name an object of the stream, wherever that object sits.
    for (const Value& v : values_)
        if (v.kind == Value::Kind::Reference &&
            !find(static_cast<std::int32_t>(static_cast<std::uint32_t>(v.bits))))
            return mapFail("reference to missing object " +
                           std::to_string(static_cast<std::int32_t>(v.bits)));

    const Object* root = find(rootId_);
    if (!root) return mapFail("the root object " + std::to_string(rootId_) + " is missing");
    if (root->kind != Object::Kind::Class || layouts_[root->layout].className != kRecordClass)
        return mapFail("the root object is not a " + std::string(kRecordClass));
    const Layout& layout = layouts_[root->layout];
    if (layout.libraryId != 0) {
        // The code-library name is the full name's first part.
        const std::string& full = libraries_[layout.libraryId];
        libraryName = full.substr(0, full.find(','));
    }

    if (!boolField(*root, kRecordMembers[0], Need::Optional, out.sound) ||
        !boolField(*root, kRecordMembers[1], Need::Optional, out.music) ||
        !boolField(*root, kRecordMembers[2], Need::Optional, out.ads) ||
        !int32Field(*root, kRecordMembers[3], Need::Optional, out.playcount) ||
        !int32Field(*root, kRecordMembers[4], Need::Optional, out.coins) ||
        !listField(*root, kRecordMembers[5], out.completedLevels) ||
        !listField(*root, kRecordMembers[6], out.unlockedLevels))
        return false;
    // Members the game does not know are skipped; say so, as for the ones it lacks.
    for (const Member& m : layout.members) {
        if (std::find(std::begin(kRecordMembers), std::end(kRecordMembers), m.name) ==
            std::end(kRecordMembers))
            note(layout.className + " member \"" + m.name +
                 "\" is not one the game knows; it is skipped");
    }
    const MemberType* dateType = nullptr;
    if (const std::optional<Value> date =
            field(*root, kRecordMembers[7], Need::Optional, dateType)) {
        if (dateType->binary != kPrimitive || dateType->primitive != kDateTime)
            return mapFail("member \"lastPlayedDate\" is not a DateTime");
        if (timestamp::ticks(date->bits) > kMaxTicks)
            note("lastPlayedDate is past the last representable date; it takes its fresh value");
        else
            out.lastPlayedDate = date->bits;
    }
    return true;
}

}  // namespace

DecodeResult DecodeGameData(std::span<const std::uint8_t> bytes) {
    return DecodeGameData(bytes, GameData());
}

DecodeResult DecodeGameData(std::span<const std::uint8_t> bytes, const GameData& fresh) {
    DecodeResult result;
    if (bytes.size() > kNrbfMaxStreamBytes) {
        result.error = "the file is " + std::to_string(bytes.size()) + " bytes, more than the " +
                       std::to_string(kNrbfMaxStreamBytes) + " a save may have";
        return result;
    }
    Reader reader(bytes);
    GameData data = fresh;
    if (reader.parse() && reader.map(data, result.libraryName)) {
        result.data = std::move(data);
        result.notes = std::move(reader.notes());
    } else {
        result.error = reader.error();
    }
    return result;
}

}  // namespace lp
