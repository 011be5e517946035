// Where the desktop keeps the save file, and how a save from the older folder moves in.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/sdl/sdl_services.h"
#include "support/scratch_dir.h"

namespace lp {
namespace {

namespace fs = std::filesystem;

class DataDir : public ::testing::Test {
  protected:
    testing::ScratchDir scratch{"lp_data_dir"};
    // Initialised from scratch, so it must stay declared after it.
    fs::path root = scratch.path();
    static void put(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the code under test looks at it.
        std::ofstream(p, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, which is what the "neither" case expects.
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(DataDir, AnOldSaveMovesInOnlyWhenThereIsNoNewOne) {
    const struct {
        const char* name;
        bool oldSave, newSave, oldExtra;
        const char* want;  // settings.dat in the new folder afterwards ("" none)
        bool oldLeft;      // the old folder is still there
    } cases[] = {
        {"old only", true, false, false, "old", false},
        {"old with a set-aside copy", true, false, true, "old", false},
        {"both: the new one stays, the old is kept", true, true, false, "new", true},
        {"new only", false, true, false, "new", false},
        {"neither", false, false, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a folder of its own, with the old folder nested inside the new one as a
        // subfolder.
        const fs::path dir = root / c.name, legacy = dir / kLegacyDataFolder;
        fs::create_directories(dir);
        if (c.oldSave) put(legacy / "settings.dat", "old");
        if (c.oldExtra) put(legacy / "settings.dat.unreadable", "aside");
        if (c.newSave) put(dir / "settings.dat", "new");
        const std::string note = MoveLegacySave(legacy, dir);
        EXPECT_EQ(get(dir / "settings.dat"), c.want);
        EXPECT_EQ(fs::exists(legacy), c.oldLeft);
        // A note is returned only if something moved, and it names the folder the save came from.
        // With both saves present it stays empty and the old file keeps its content.
        if (c.oldSave && !c.newSave) {
            EXPECT_NE(note.find(legacy.string()), std::string::npos) << note;
        } else {
            EXPECT_EQ(note, "");
            if (c.oldSave) {
                EXPECT_EQ(get(legacy / "settings.dat"), "old");
            }
        }
        if (c.oldExtra) {
            EXPECT_EQ(get(dir / "settings.dat.unreadable"), "aside");
        }
    }
}

TEST_F(DataDir, ThePerUserFolderIsNamedAfterTheGameAloneAndTakesTheOldSave) {
    const char* before = std::getenv("XDG_DATA_HOME");
    // Copied right away, since changing the environment can invalidate the pointer getenv
    // returned.
    const std::string saved = before ? before : "";
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    put(root / "lumopath" / "lumopath" / "settings.dat", "progress");
    const fs::path dir = defaultDataDir();
    // Put back before the checks, so a failing one cannot leave later tests with the scratch
    // folder.
    if (before)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    // Compared in canonical form, so symlinks on the way to the scratch folder make no difference.
    EXPECT_EQ(fs::weakly_canonical(dir), fs::weakly_canonical(root / "lumopath"));
    EXPECT_EQ(get(root / "lumopath" / "settings.dat"), "progress");
    EXPECT_FALSE(fs::exists(root / "lumopath" / "lumopath"));
}

}  // namespace
}  // namespace lp
