#include "core/text.h"

#include <iterator>

#include <utf8.h>

namespace lp {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}
}  // namespace

std::u16string Utf16(std::string_view utf8) {
    std::string valid;
    valid.reserve(utf8.size());
    utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(valid), kReplacement);
    std::u16string out;
    out.reserve(valid.size());
    utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
    return out;
}

std::string Utf8(std::u16string_view utf16) {
    // The codec refuses lone surrogates; they become U+FFFD first.
    std::u16string paired;
    paired.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (isHighSurrogate(u) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            paired.push_back(u);
            paired.push_back(utf16[++i]);
        } else {
            paired.push_back(isHighSurrogate(u) || isLowSurrogate(u) ? char16_t(kReplacement) : u);
        }
    }
    std::string out;
    out.reserve(paired.size());
    utf8::unchecked::utf16to8(paired.begin(), paired.end(), std::back_inserter(out));
    return out;
}

std::optional<std::u32string> DecodeUtf8(std::string_view utf8) {
    if (!utf8::is_valid(utf8.begin(), utf8.end())) return std::nullopt;
    std::u32string out;
    out.reserve(utf8.size());
    utf8::unchecked::utf8to32(utf8.begin(), utf8.end(), std::back_inserter(out));
    return out;
}

}  // namespace lp
