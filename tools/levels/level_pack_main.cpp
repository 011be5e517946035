// lumopath-level-pack LEVELS_DIR OUT_FILE: the chapters of LEVELS_DIR (index.json and its
// chapter files, with every check of the game's loader) in one level pack, for the browser
// build. Fails on the first problem of the level files, naming it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/level_loader.h"
#include "core/level_pack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumopath-level-pack LEVELS_DIR OUT_FILE\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    if (std::filesystem::exists(dir / lp::kLevelPackFile, ec)) {
        std::fprintf(stderr, "%s: packs the level files, not a directory with a %s\n", argv[1],
                     lp::kLevelPackFile);
        return 1;
    }
    const lp::ChapterLoad load = lp::LoadChapters(dir);
    if (!load) {
        std::fprintf(stderr, "%s\n", load.error->describe().c_str());
        return 1;
    }
    const std::string pack = lp::WriteLevelPack(load.chapters);
    // What the game will read back must be what was packed.
    lp::LevelPackReader reader(pack);
    std::vector<lp::LPChapterData> back(reader.chapterCount());
    for (lp::LPChapterData& chapter : back) {
        if (!reader.readChapter(chapter)) break;
    }
    if (!reader.error().empty() || lp::WriteLevelPack(back) != pack) {
        std::fprintf(stderr, "the pack does not read back as written: %s\n",
                     reader.error().c_str());
        return 1;
    }
    const std::string tmp = std::string(argv[2]) + ".new";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    std::filesystem::rename(tmp, argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    return 0;
}
