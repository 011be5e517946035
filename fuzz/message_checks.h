#pragma once
// What every refusal of data from outside promises: a reason, short, and valid UTF-8 without
// control bytes, whatever the input held.
#include <cstdlib>
#include <string>

#include "core/text.h"

namespace lp::fuzz {

inline constexpr std::size_t kMaxMessageBytes = 600;

inline void requireReadableMessage(const std::string& message) {
    if (message.empty() || message.size() > kMaxMessageBytes || !DecodeUtf8(message)) std::abort();
    for (const char c : message)
        if (c >= 0 && c < 0x20) std::abort();
}

}  // namespace lp::fuzz
