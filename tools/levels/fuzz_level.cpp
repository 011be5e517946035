// libFuzzer target: any bytes as one level object must give problems, never a crash.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "validate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    lp::levels::Level level;
    lp::levels::Report report;
    if (lp::levels::parseLevel(j, level, report)) lp::levels::checkLevel(level, report);
    return 0;
}
