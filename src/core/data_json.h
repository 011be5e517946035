#pragma once
// Reading the JSON data files (levels, config) with the limits every file from outside gets:
// a bounded nesting depth, bounded strings, no key twice in one object, and messages that
// quote only a short, escaped excerpt of what the file holds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lp {

namespace data_limits {
// Objects and lists inside one another; a chapter file needs 7 (chapter, levels, level,
// words, word, cells, cell).
inline constexpr int kMaxJsonDepth = 16;
// Any string value or key, in UTF-8 bytes. The fields have tighter limits of their own.
inline constexpr std::size_t kMaxJsonStringBytes = 1024;
// What a message quotes of a value or of the file, in bytes.
inline constexpr std::size_t kMaxExcerptBytes = 60;
// What a message quotes of the JSON parser's own message.
inline constexpr std::size_t kMaxParserMessageBytes = 200;
}  // namespace data_limits

class DataTree;

// One value of a DataTree, or none (what find() gives for a key that is not there). A small
// handle: pass it by value; valid while its tree holds the same parse.
class DataValue {
  public:
    DataValue() = default;
    explicit operator bool() const { return node_ != nullptr; }

    bool isNull() const;
    bool isBoolean() const;
    bool isString() const;
    bool isNumber() const;
    // Whole numbers as the file wrote them (no fraction or exponent), signed or not.
    bool isInteger() const;
    bool isUnsigned() const;
    bool isArray() const;
    bool isObject() const;

    // Elements of a list or members of an object; 0 otherwise.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Element i of a list, or the value of member i of an object (in file order); i < size().
    DataValue operator[](std::size_t i) const;
    // The key of member i of an object.
    std::string_view keyAt(std::size_t i) const;
    // The member `key` of an object; none when there is no such member or this is no object.
    DataValue find(std::string_view key) const;

    std::string_view text() const;  // of a string
    bool boolean() const;
    std::int64_t integer() const;         // of isInteger() && !isUnsigned()
    std::uint64_t unsignedValue() const;  // of isUnsigned()
    double number() const;                // of any number
    float numberAsFloat() const;          // of any number, cast from what was stored

    struct Node;  // how a tree stores a value; its own business

  private:
    friend class DataTree;
    DataValue(const DataTree* tree, const Node* node) : tree_(tree), node_(node) {}
    const DataTree* tree_ = nullptr;
    const Node* node_ = nullptr;
};

// A parsed data file held compactly: the values in one array, their texts in one buffer, no
// allocation per value. Parsing into the same tree again reuses its memory, so a run of files
// (the chapters) costs little more than reading them.
class DataTree {
  public:
    DataTree();
    ~DataTree();
    DataTree(const DataTree&) = delete;
    DataTree& operator=(const DataTree&) = delete;

    // Parses `text` under the limits above with ParseDataJson's reasons, word for word; the
    // tree's earlier content goes. False, with `why` set, when refused.
    bool parse(std::string_view text, std::string& why);
    // The parsed value; none before a successful parse.
    DataValue root() const;

  private:
    friend class DataValue;
    friend struct DataTreeBuilder;
    std::vector<DataValue::Node> nodes_;
    std::vector<std::uint32_t> children_;  // node indices; each container's are contiguous
    std::string chars_;                    // strings and keys, unescaped
    bool parsed_ = false;
};

// As JsonExcerpt below, for a value of a DataTree: the same text for the same value.
std::string JsonExcerpt(DataValue value, std::size_t maxBytes = data_limits::kMaxExcerptBytes);

// Parses `text` under the limits above. Nothing, with a one-line reason in `why`, for text
// that is not JSON or breaks a limit ("is not well-formed JSON: ...", "is refused: ...", to
// follow the file's name).
std::optional<nlohmann::json> ParseDataJson(std::string_view text, std::string& why);

struct FileRead;

// Why a data file could not be read, said after the file's name ("is not a file", ...).
std::string FileReadProblem(const FileRead& read, std::size_t maxBytes);

// Reads and parses a data file of at most maxBytes (a regular file only).
std::optional<nlohmann::json> ReadDataJson(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string& why);

// At most maxBytes of `text` as valid UTF-8: control characters and bytes that are not
// UTF-8 become \n, \t or \xNN escapes, and "..." marks a cut.
std::string Excerpt(std::string_view text, std::size_t maxBytes = data_limits::kMaxExcerptBytes);

// A JSON value as the file wrote it, cut to an excerpt; never walks more of the value than
// the excerpt shows, whatever its size or depth.
std::string JsonExcerpt(const nlohmann::json& value,
                        std::size_t maxBytes = data_limits::kMaxExcerptBytes);

}  // namespace lp
