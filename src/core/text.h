#pragma once
// Text conversions. Level letters are strings of 16-bit units (what the wheel and the word
// comparisons work on); labels and files are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace lp {

// UTF-8 to 16-bit units. Ill-formed bytes become U+FFFD; characters outside the Basic
// Multilingual Plane become surrogate pairs.
std::u16string Utf16(std::string_view utf8);
// 16-bit units to UTF-8. A lone surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view utf16);

// Strict decoding: the code points, or nothing when the bytes are not well-formed UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
std::optional<std::u32string> DecodeUtf8(std::string_view utf8);

// Simple case folding (to lower case) of the Latin, Greek and Cyrillic letters; every other
// code point is its own fold.
char32_t FoldCase(char32_t c);
// Whether two UTF-8 strings are the same text once case-folded.
bool SameFolded(std::string_view a, std::string_view b);

}  // namespace lp
