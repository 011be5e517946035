// lumopath-save: prints a save file as JSON and writes a save file from such JSON.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/cli_conventions.h"
#include "progress/nrbf.h"
#include "save_json.h"

namespace {

int failWith(const std::string& message) {
    std::cerr << "lumopath-save: " << message << "\n";
    return 1;
}

int dump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return failWith("cannot open " + path);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (in.bad()) return failWith("cannot read " + path);
    const lp::DecodeResult r = lp::DecodeGameData(bytes);
    if (!r.data) return failWith(path + " is not a save file: " + r.error);
    std::cout << lp::GameDataToJson(*r.data).dump() << "\n";
    return 0;
}

int write(const std::string& jsonPath, const std::string& outPath, const std::string& library) {
    std::ifstream in(jsonPath);
    if (!in) return failWith("cannot open " + jsonPath);
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return failWith(jsonPath + " is not valid JSON");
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

    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return failWith("cannot write " + outPath);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
