/*
 * Runs the game's runtime on real files in a temporary directory while the test controls time,
 * randomness and disk failures. The fixture puts its clock, random source and TestFiles into one
 * Services value and builds the Runtime from it, so file calls made through Services reach
 * TestFiles, which refuses them or hands them to DiskFileSystem. Tests set the switches and read
 * the counters on that same object. The services must outlive the runtime, so set-up creates them
 * first and teardown drops the runtime first.
 */
#pragma once
// Shared set-up of the progress tests: a temporary data directory behind a file system that
// counts writes and can be told to fail, a settable clock, and a runtime.

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "core/level_data.h"
#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/timestamp.h"
#include "support/scratch_dir.h"

namespace lp::testing {

class TestFiles final : public FileSystem {
  public:
    explicit TestFiles(std::filesystem::path dir) : disk(std::move(dir)) {}
    DiskFileSystem disk;
    int writes = 0;          // successful atomic replaces of settings.dat
    int progressWrites = 0;  // and of progress.json
    // Makes atomicReplace and preserve fail before they touch the disk, so the old file stays as
    // it was; remove and rename still work.
    bool failWrites = false;
    bool failRenames = false;
    // Reads of the save file (or of failReadsOf) fail for this reason of the device
    // (permission, I/O).
    FileProblem failSaveReads = FileProblem::None;
    // Compared with the path as the caller passes it, so give the same relative name and not a
    // full path. exists() ignores it, which gives the case of a file that is there but cannot be
    // read.
    std::string failReadsOf = "settings.dat";

    std::filesystem::path dataDirectory() const override { return disk.dataDirectory(); }
    bool exists(const std::filesystem::path& p) override { return disk.exists(p); }
    FileRead read(const std::filesystem::path& p) override {
        if (FileRead refused; refusesRead(p, refused)) return refused;
        return disk.read(p);
    }
    FileRead readAtMost(const std::filesystem::path& p, std::size_t maxBytes) override {
        if (FileRead refused; refusesRead(p, refused)) return refused;
        return disk.readAtMost(p, maxBytes);
    }
    FileStatus preserve(const std::filesystem::path& a, const std::filesystem::path& b) override {
        if (failWrites) return FileStatus::failure("disk full");
        return disk.preserve(a, b);
    }
    std::string readOnlyReason() const override { return disk.readOnlyReason(); }
    FileStatus remove(const std::filesystem::path& p) override { return disk.remove(p); }
    FileStatus rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
        if (failRenames) return FileStatus::failure("rename refused");
        return disk.rename(a, b);
    }
    FileStatus atomicReplace(const std::filesystem::path& p,
                             std::span<const std::uint8_t> bytes) override {
        if (failWrites) return FileStatus::failure("disk full");
        // The counters move only after the disk reports success, so a refused or failed save
        // leaves them alone.
        FileStatus s = disk.atomicReplace(p, bytes);
        if (s && p == "settings.dat") ++writes;
        if (s && p == "progress.json") ++progressWrites;
        return s;
    }
    int removeStaleTemporaries(const std::filesystem::path& p) override {
        return disk.removeStaleTemporaries(p);
    }

  private:
    // Fills out and returns true only for the chosen path; a reason other than Denied is worded as
    // an input/output error.
    bool refusesRead(const std::filesystem::path& p, FileRead& out) const {
        if (failSaveReads == FileProblem::None || p != failReadsOf) return false;
        out.problem = failSaveReads;
        out.error = "cannot open " + failReadsOf + ": " +
                    std::string(failSaveReads == FileProblem::Denied ? "Permission denied"
                                                                     : "Input/output error");
        return true;
    }
};

// Chapters with the given level counts; each level a small valid one.
inline std::vector<LPChapterData> chaptersOf(std::initializer_list<int> levelCounts) {
    std::vector<LPChapterData> out;
    int n = 0;
    for (int count : levelCounts) {
        LPChapterData c;
        // {3, 2} gives "Chapter 1" with three levels and colour 0x10203001, then "Chapter 2" with
        // two levels and 0x10203002.
        c.chapterName = "Chapter " + std::to_string(++n);
        c.chapterTheme.backgroundColor = Color::hex(0x10203000u + static_cast<unsigned>(n));
        for (int i = 0; i < count; ++i) {
            LPLevelData level;
            level.gridSize = {2, 1};
            level.words = {{u"AB", {{0, 0}, {1, 0}}}};
            // The levels are otherwise identical; an x spacing of 0, 1, 2 tells those of one
            // chapter apart.
            level.spacing = {static_cast<float>(i), 0, 0};
            c.levels.push_back(level);
        }
        out.push_back(std::move(c));
    }
    return out;
}

class ProgressTest : public ::testing::Test {
  protected:
    ProgressTest() {
        files = std::make_unique<TestFiles>(dir);
        services.clock = &clock;
        services.files = files.get();
        services.random = &random;
        runtime = std::make_unique<Runtime>(services);
        logSink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
        logSink->set_pattern("%v");
        debugLog().sinks().push_back(logSink);
    }
    ~ProgressTest() override {
        // The runtime goes first, while the services and the sink still exist. The sink must then
        // leave the shared logger, because it writes to log, which dies with this fixture.
        runtime.reset();
        auto& sinks = debugLog().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), logSink), sinks.end());
    }
    // Starts over on an empty data folder, as a table's next case does.
    void emptyDataFolder() {
        // The runtime goes before the files object it was given. A new TestFiles means zeroed
        // counters and cleared failure switches, but the clock, the random source and the
        // collected log carry on.
        runtime.reset();
        std::filesystem::remove_all(dir);
        files = std::make_unique<TestFiles>(dir);
        services.files = files.get();
        runtime = std::make_unique<Runtime>(services);
    }
    // Lines logged so far.
    std::vector<std::string> logLines() {
        std::vector<std::string> out;
        std::istringstream in(log.str());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    ScratchDir scratch{"lp-progress", false};
    // Initialised from scratch, so it must stay declared after it.
    std::filesystem::path dir = scratch.path();
    SettableClock clock{timestamp::makeLocal(timestamp::fromCivil(2024, 3, 10, 8, 0))};
    SeededRandom random{1};
    std::unique_ptr<TestFiles> files;
    Services services;
    std::unique_ptr<Runtime> runtime;
    std::ostringstream log;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> logSink;
};

}  // namespace lp::testing
