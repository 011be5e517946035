// Feeds arbitrary chapters to the reader of the browser's level pack: the input's first byte
// says how many chapters, the rest is the body under a header made to fit it (the right size
// and checksum), so what is tried is the reader's own checks, not the checksum's. Whatever it
// accepts stays inside its boards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/level_pack.h"

namespace {

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The pack's header as the writer makes it: "LPLEVELS", version 1, chapters, size, FNV-1a.
std::string packed(unsigned chapters, const std::string& body) {
    std::uint32_t h = 2166136261u;
    for (const char c : body) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    std::string out = "LPLEVELS";
    put32(out, 1);
    put32(out, chapters);
    put32(out, static_cast<std::uint32_t>(body.size()));
    put32(out, h);
    return out + body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    lp::LevelPackReader reader(packed(data[0] % 8u + 1u, body));
    if (!reader.error().empty()) std::abort();  // a header made to fit always opens
    lp::LPChapterData chapter;
    while (reader.readChapter(chapter)) {
        for (const lp::LPLevelData& level : chapter.levels) {
            if (level.words.empty()) std::abort();
            for (const lp::LPWordData& word : level.words) {
                if (word.coordinates.size() != word.word.size()) std::abort();
                for (const lp::LPCell c : word.coordinates) {
                    if (!level.InBound(c) || !level.board.board(c.column, c.row)) std::abort();
                }
            }
        }
    }
    if (reader.error().empty() && reader.chapterCount() != 0) std::abort();
    return 0;
}
