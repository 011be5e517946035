// UTF-8 <-> code points for level text. Level letters may be any Basic Multilingual Plane
// character, so every check works on code points, never on bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lp::levels {

// Decodes strict UTF-8; nothing for malformed input (bad bytes, overlong forms, surrogates).
std::optional<std::u32string> decodeUtf8(std::string_view s);
std::string encodeUtf8(std::u32string_view s);

}  // namespace lp::levels
