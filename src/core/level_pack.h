#pragma once
// The chapters in one compact binary file (levels/levels.pack), made at build time from the
// level files once they passed every check of the loader: the browser reads it at start
// instead of parsing and checking some 40 JSON files, which was the longest step before its
// first frame. The reader takes only what the writer made: it checks every size and place
// (nothing read can reach outside a board) and a checksum of the whole, and reports any
// mismatch as a problem of the file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/level_data.h"

namespace lp {

inline constexpr const char* kLevelPackFile = "levels.pack";

// The file's bytes for these chapters (their templates are not kept).
std::string WriteLevelPack(const std::vector<LPChapterData>& chapters);

// Reads a pack a chapter at a time.
class LevelPackReader {
  public:
    // Checks the header and the checksum of `bytes`; a problem leaves error() set and no
    // chapters to read.
    explicit LevelPackReader(std::string bytes);

    const std::string& error() const { return error_; }
    std::size_t chapterCount() const { return chapters_; }
    // Reads the next chapter into `out`; false (error() says why) when the file does not hold
    // one as the writer makes it.
    bool readChapter(LPChapterData& out);

  private:
    std::string bytes_;
    std::size_t at_ = 0;
    std::size_t chapters_ = 0;  // left to read
    std::size_t read_ = 0;
    std::string error_;
};

}  // namespace lp
