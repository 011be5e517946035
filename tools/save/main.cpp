// lumopath-save: prints a save file as JSON and writes a save file from such JSON.
#include <CLI/CLI.hpp>

#include <cstdio>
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
#include "progress/nrbf.h"
#include "save_json.h"

namespace {

int failWith(const std::string& message) {
    std::cerr << "lumopath-save: " << message << "\n";
    return 1;
}

// What the tool reads: regular files only (a FIFO or /dev/zero is refused, not waited on
// or read forever), and no larger than the game would read.
constexpr std::size_t kMaxJsonBytes = std::size_t{16} << 20;

int dump(const std::string& path) {
    const lp::FileRead read = lp::ReadRegularFile(path, lp::kNrbfMaxStreamBytes);
    if (!read) return failWith(lp::Excerpt(read.error, 300));
    const std::vector<std::uint8_t>& bytes = read.bytes;
    const lp::DecodeResult r = lp::DecodeGameData(bytes);
    if (!r.data) return failWith(path + " is not a save file: " + r.error);
    std::cout << lp::GameDataToJson(*r.data).dump() << "\n";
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
    CLI::App app{"Reads and writes the Lumo Path save file (settings.dat)."};
    lp::UseCliConventions(app, "lumopath-save");
    app.require_subcommand(1);

    std::string file;
    auto* dumpCmd = app.add_subcommand("dump", "Print a save file as JSON");
    dumpCmd->add_option("FILE", file, "The save file")->required();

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
