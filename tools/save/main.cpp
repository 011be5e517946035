// lumopath-save: prints a save file as JSON and writes a save file from such JSON.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli_conventions.h"
#include "core/data_json.h"
#include "platform/device.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "progress/progress_record.h"
#include "save_json.h"

namespace {

int failWith(const std::string& message) {
    std::cerr << "lumopath-save: " << message << "\n";
    return 1;
}

// What the tool reads: regular files only (a FIFO or /dev/zero is refused, not waited on
// or read forever), and no larger than the game would read.
constexpr std::size_t kMaxJsonBytes = std::size_t{16} << 20;

std::optional<std::vector<std::uint8_t>> readAll(const std::string& path, std::size_t maxBytes,
                                                 std::string& error) {
    lp::FileRead read = lp::ReadRegularFile(path, maxBytes);
    if (!read) {
        error = lp::Excerpt(read.error, 300);
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// settings.dat as JSON, or nothing with the reason in `error`.
std::optional<nlohmann::ordered_json> settingsJson(const std::string& path, std::string& error) {
    const auto bytes = readAll(path, lp::kNrbfMaxStreamBytes, error);
    if (!bytes) return std::nullopt;
    const lp::DecodeResult r = lp::DecodeGameData(*bytes);
    if (!r.data) {
        error = path + " is not a save file: " + r.error;
        return std::nullopt;
    }
    return lp::GameDataToJson(*r.data);
}

// progress.json as the game reads it (what it drops is said on standard error).
std::optional<nlohmann::ordered_json> progressJson(const std::string& path, std::string& error) {
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(path, ec);
        !ec && size > lp::ProgressLimits::kMaxFileBytes) {
        error = path + " is not a progress file: larger than " +
                std::to_string(lp::ProgressLimits::kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    const auto bytes = readAll(path, lp::ProgressLimits::kMaxFileBytes, error);
    if (!bytes) return std::nullopt;
    const lp::ProgressReadResult r = lp::DecodeProgressRecord(*bytes);
    if (!r.record) {
        error = path + " is not a progress file: " + r.error;
        return std::nullopt;
    }
    for (const std::string& n : r.notes)
        std::cerr << "lumopath-save: " << path << ": " << n << "\n";
    return lp::ProgressRecordToJson(*r.record);
}

bool isProgressFile(const std::filesystem::path& path) {
    return path.filename().string().rfind(lp::LPGameSettings::kProgressFileName, 0) == 0;
}

// A file: settings.dat's record (any name but progress.json...), or the second record.
// A data directory: both, as {"settings.dat": ..., "progress.json": ...}, null when absent.
int dump(const std::string& path) {
    std::string error;
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        const auto j = isProgressFile(path) ? progressJson(path, error) : settingsJson(path, error);
        if (!j) return failWith(error);
        std::cout << j->dump() << "\n";
        return 0;
    }
    nlohmann::ordered_json both = nlohmann::ordered_json::object();
    const std::filesystem::path dir(path);
    for (const char* name :
         {lp::LPGameSettings::kFileName, lp::LPGameSettings::kProgressFileName}) {
        const std::string file = (dir / name).string();
        if (!std::filesystem::exists(file, ec)) {
            both[name] = nullptr;
            continue;
        }
        const auto j = isProgressFile(file) ? progressJson(file, error) : settingsJson(file, error);
        if (!j) return failWith(error);
        both[name] = *j;
    }
    std::cout << both.dump() << "\n";
    return 0;
}

int write(const std::string& jsonPath, const std::string& outPath, const std::string& library) {
    const lp::FileRead read = lp::ReadRegularFile(jsonPath, kMaxJsonBytes);
    if (!read) return failWith(lp::Excerpt(read.error, 300));
    std::string why;
    const std::optional<nlohmann::json> parsed = lp::ParseDataJson(
        std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()), why);
    if (!parsed) return failWith(jsonPath + " is not valid JSON (" + why + ")");
    const nlohmann::json& j = *parsed;
    std::string error;
    const auto record = lp::GameDataFromJson(j, error);
    if (!record) return failWith(jsonPath + ": " + error);

    const std::vector<std::uint8_t> bytes = lp::EncodeGameData(*record, library);
    // Refuse to write what the game could not read back (a date past the last day, say).
    const lp::DecodeResult check = lp::DecodeGameData(bytes);
    if (!check.data) return failWith(jsonPath + ": the record would not read back: " + check.error);
    if (!check.notes.empty())
        return failWith(jsonPath +
                        ": the record would not read back as written: " + check.notes.front());

    // As the game writes it: whole or not at all, through a link to its target, never into
    // a FIFO or a directory.
    if (const lp::FileStatus s = lp::ReplaceFileAtomically(outPath, bytes, 1); !s)
        return failWith(lp::Excerpt(s.error, 300));
    return 0;
}

}  // namespace

static int run(int argc, char** argv) {
    CLI::App app{"Reads and writes the Lumo Path save files (settings.dat, progress.json)."};
    lp::UseCliConventions(app, "lumopath-save");
    app.require_subcommand(1);

    std::string file;
    auto* dumpCmd = app.add_subcommand(
        "dump", "Print a save file as JSON; a data directory: both of its files");
    dumpCmd->add_option("FILE", file, "settings.dat, progress.json or their directory")->required();

    std::string json, out;
    std::string library(lp::kSaveLibraryName);
    auto* writeCmd = app.add_subcommand("write", "Write a save file from its JSON form");
    writeCmd->add_option("JSON", json, "The record as JSON")->required();
    writeCmd->add_option("OUT", out, "The save file to write (replaced)")->required();
    writeCmd
        ->add_option("--library", library,
                     "Code-library name recorded in the file (to reproduce other writers)")
        ->capture_default_str();

    if (int code = 0; !lp::ParseCli(app, argc, argv, code)) return code;
    if (*dumpCmd) return dump(file);
    return write(json, out, library);
}

int main(int argc, char** argv) {
    // Every bad path ends with one line and status 1, whatever the library underneath throws.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        return failWith(lp::Excerpt(e.what(), 300));
    } catch (...) {
        return failWith("unexpected error");
    }
}
