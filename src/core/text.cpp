/*
 * Converts text between UTF-8, 16-bit units and code points, and compares it without regard to
 * case. Utf16 and Utf8 first replace what is ill-formed, because the unchecked codec calls after
 * that do not test their input. DecodeUtf8 refuses such text instead, and SameFolded rests on it
 * and on FoldCase.
 */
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
        // A proper pair is copied whole and ++i skips its second half; without that the low half
        // would be met again as a lone surrogate.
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

char32_t FoldCase(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + 32 : c;
    // 0xD7 is the multiplication sign, which sits among the letters and has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Latin Extended-A pairs upper case with the next code point, on an even or odd base.
    if (c >= 0x100 && c <= 0x137) return c | 1;
    // Here the upper case is odd and its partner the next even number: 0x139 becomes 0x13A, and
    // 0x13A stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    // These lie 80 below their lower case, not 32: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// Ill-formed text equals nothing, not even itself. The lengths may be compared first because a
// fold always maps one code point to one.
bool SameFolded(std::string_view a, std::string_view b) {
    const auto x = DecodeUtf8(a), y = DecodeUtf8(b);
    if (!x || !y || x->size() != y->size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
        if (FoldCase((*x)[i]) != FoldCase((*y)[i])) return false;
    }
    return true;
}

}  // namespace lp
