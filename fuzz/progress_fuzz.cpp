// Feeds arbitrary bytes to the progress.json reader. Besides not crashing (nor growing past
// the sanitizers' limits on a hostile file), whatever it accepts must write back to bytes
// that read as the same record and write again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "progress/progress_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lp::ProgressReadResult first = lp::DecodeProgressRecord({data, size});
    if (!first.record) {
        if (first.error.empty()) std::abort();  // a refusal must say why
        return 0;
    }
    const auto bytes = lp::EncodeProgressRecord(*first.record);
    const lp::ProgressReadResult second = lp::DecodeProgressRecord(bytes);
    if (!second.record || !second.notes.empty()) std::abort();
    lp::ProgressRecord expected = *first.record;
    expected.version = lp::ProgressRecord::kVersion;  // written as this writer's version
    if (!(*second.record == expected)) std::abort();
    if (lp::EncodeProgressRecord(*second.record) != bytes) std::abort();
    return 0;
}
