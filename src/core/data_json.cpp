#include "core/data_json.h"

#include <set>
#include <stdexcept>
#include <vector>

#include "platform/device.h"

namespace lp {

using json = nlohmann::json;
namespace limits = data_limits;

namespace {

// Thrown from the parser's callback to stop at once: the rest of the file is not read.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xc0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) return cont(i + 1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        if (c == 0xe0 && b(i + 1) < 0xa0) return 0;   // overlong
        if (c == 0xed && b(i + 1) >= 0xa0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xf0 && b(i + 1) < 0x90) return 0;
        if (c == 0xf4 && b(i + 1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

void excerptInto(const json& j, std::string& out, std::size_t budget, int depth) {
    if (out.size() > budget) return;
    if (depth > limits::kMaxJsonDepth) {
        out += "...";
        return;
    }
    if (j.is_array() || j.is_object()) {
        const bool object = j.is_object();
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (out.size() > budget) break;
            if (!first) out += ", ";
            first = false;
            if (object)
                out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
            excerptInto(*it, out, budget, depth + 1);
        }
        out += object ? '}' : ']';
        return;
    }
    if (j.is_string()) {
        // Only the part that can show is dumped: a long string costs no more than a short one.
        const std::string& s = j.get_ref<const std::string&>();
        const json shown(s.substr(0, budget + 1));
        out += shown.dump(-1, ' ', false, json::error_handler_t::replace);
        return;
    }
    out += j.dump();
}

}  // namespace

std::string Excerpt(std::string_view text, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string piece;
        std::size_t used = 1;
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        } else if (const std::size_t n = sequenceLength(text, i); n > 0) {
            piece = std::string(text.substr(i, n));
            used = n;
        } else {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
        }
        if (out.size() + piece.size() > maxBytes) {
            out += "...";
            return out;
        }
        out += piece;
        i += used;
    }
    return out;
}

std::string JsonExcerpt(const json& value, std::size_t maxBytes) {
    std::string out;
    excerptInto(value, out, maxBytes, 0);
    return Excerpt(out, maxBytes);
}

std::optional<json> ParseDataJson(std::string_view text, std::string& why) {
    // One set of keys per open object, to refuse a key written twice: the parser itself would
    // keep the last one without a word.
    std::vector<std::set<std::string>> keys;
    const json::parser_callback_t check = [&keys](int depth, json::parse_event_t event,
                                                  json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // Refused while parsing: a value nested thousands deep never gets built, so
                // nothing later (messages, clean-up) walks it.
                if (depth >= limits::kMaxJsonDepth)
                    throw Refusal("values are nested more than " +
                                  std::to_string(limits::kMaxJsonDepth) + " deep");
                if (event == json::parse_event_t::object_start) keys.emplace_back();
                break;
            case json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case json::parse_event_t::key: {
                const std::string& key = parsed.get_ref<const std::string&>();
                if (key.size() > limits::kMaxJsonStringBytes)
                    throw Refusal("a key of " + std::to_string(key.size()) +
                                  " bytes is longer than the " +
                                  std::to_string(limits::kMaxJsonStringBytes) + " allowed");
                if (!keys.empty() && !keys.back().insert(key).second)
                    throw Refusal("the key \"" + Excerpt(key) + "\" appears twice in one object");
                break;
            }
            case json::parse_event_t::value:
                if (parsed.is_string() &&
                    parsed.get_ref<const std::string&>().size() > limits::kMaxJsonStringBytes)
                    throw Refusal("a string of " +
                                  std::to_string(parsed.get_ref<const std::string&>().size()) +
                                  " bytes is longer than the " +
                                  std::to_string(limits::kMaxJsonStringBytes) + " allowed");
                break;
            default:
                break;
        }
        return true;
    };
    try {
        return json::parse(text, check);
    } catch (const Refusal& r) {
        why = std::string("is refused: ") + r.what();
    } catch (const json::exception& e) {
        // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ...",
        // whose "last read" part quotes the file's bytes as they are.
        std::string what = e.what();
        const auto close = what.find("] ");
        if (close != std::string::npos) what = what.substr(close + 2);
        why = "is not well-formed JSON: " + Excerpt(what, limits::kMaxParserMessageBytes);
    }
    return std::nullopt;
}

std::string FileReadProblem(const FileRead& read, std::size_t maxBytes) {
    switch (read.problem) {
        case FileProblem::Missing:
            return "cannot be opened";
        case FileProblem::NotRegular:
            return "is not a file";
        case FileProblem::TooLarge:
            return "is larger than the " + std::to_string(maxBytes) + " bytes allowed";
        default:
            return "cannot be read (" + Excerpt(read.error, limits::kMaxParserMessageBytes) + ")";
    }
}

std::optional<json> ReadDataJson(const std::filesystem::path& path, std::size_t maxBytes,
                                 std::string& why) {
    const FileRead read = ReadRegularFile(path, maxBytes);
    if (!read) {
        why = FileReadProblem(read, maxBytes);
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()),
                                read.bytes.size());
    return ParseDataJson(text, why);
}

}  // namespace lp
