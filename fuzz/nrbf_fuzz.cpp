// Feeds arbitrary bytes to the save-file reader. Besides not crashing, whatever it accepts
// must survive being saved again by the game (with its own names) and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "progress/nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lp::DecodeResult first = lp::DecodeGameData({data, size});
    if (!first.data) {
        if (first.error.empty()) std::abort();  // a refusal must say why
        return 0;
    }
    const auto bytes = lp::EncodeGameData(*first.data);
    const lp::DecodeResult second = lp::DecodeGameData(bytes);
    if (!second.data || !(*second.data == *first.data)) std::abort();
    return 0;
}
