#pragma once
// Reading the JSON data files (levels, config) with the limits every file from outside gets:
// a bounded nesting depth, bounded strings, no key twice in one object, and messages that
// quote only a short, escaped excerpt of what the file holds.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
