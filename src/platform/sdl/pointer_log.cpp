/*
 * Turns lines of JSON into pointer and key records and turns records back into such lines. Loading
 * reads the whole file into memory and hands it to the parser, which checks line by line, gives up
 * at the first bad one and returns the records in time order. Writing goes the other way: the
 * writer formats one record at a time and needs a successful open() before anything reaches the
 * disk. The event names and field names are spelled out separately on the parsing and formatting
 * sides, so a change to one must be made to the other.
 */
#include "platform/sdl/pointer_log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace lp {

const char* pointerKindName(PointerKind kind) {
    switch (kind) {
        case PointerKind::Press:
            return "press";
        case PointerKind::Move:
            return "move";
        case PointerKind::Release:
            return "release";
        case PointerKind::Key:
            return "key";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new kind is left out.
    return "press";
}

std::optional<std::vector<PointerRecord>> parsePointerLog(const std::string& text,
                                                          std::string& error) {
    std::vector<PointerRecord> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        // Blank lines count too, so the number in a message matches what a text editor shows.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // The false argument turns exceptions off: bad syntax gives a discarded value, tested on
        // the next line.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        // Key records branch off before the x and y checks because they carry no position. An
        // "event" that isn't a string compares unequal here and is rejected further down.
        if (j.contains("event") && j["event"] == "key") {
            PointerRecord r;
            r.kind = PointerKind::Key;
            if (!j.contains("t") || !j["t"].is_number()) return fail("\"t\" must be a number");
            r.t = j["t"].get<double>();
            if (!std::isfinite(r.t) || r.t < 0) return fail("\"t\" must be a time from 0 on");
            if (!j.contains("key") || !j["key"].is_string() || j["key"].get<std::string>().empty())
                return fail("\"key\" must be a key name");
            r.key = j["key"].get<std::string>();
            // The types are checked first because value() falls back to false only for a missing
            // field and throws on one of the wrong type.
            for (const char* flag : {"shift", "ctrl"}) {
                if (j.contains(flag) && !j[flag].is_boolean())
                    return fail(std::string("\"") + flag + "\" must be true or false");
            }
            r.shift = j.value("shift", false);
            r.ctrl = j.value("ctrl", false);
            out.push_back(std::move(r));
            continue;
        }
        for (const char* key : {"t", "x", "y"}) {
            if (!j.contains(key) || !j[key].is_number())
                return fail(std::string("\"") + key + "\" must be a number");
        }
        if (!j.contains("event") || !j["event"].is_string())
            return fail("\"event\" must be \"press\", \"move\", \"release\" or \"key\"");
        PointerRecord r;
        const std::string kind = j["event"].get<std::string>();
        if (kind == "press")
            r.kind = PointerKind::Press;
        else if (kind == "move")
            r.kind = PointerKind::Move;
        else if (kind == "release")
            r.kind = PointerKind::Release;
        else
            return fail("unknown event \"" + kind + "\"");
        r.t = j["t"].get<double>();
        r.canvas = {j["x"].get<float>(), j["y"].get<float>()};
        if (!std::isfinite(r.t) || r.t < 0) return fail("\"t\" must be a time from 0 on");
        // A number can be valid JSON and still not fit a float: 1e39 becomes infinity in the
        // conversion above.
        if (!std::isfinite(r.canvas.x) || !std::isfinite(r.canvas.y))
            return fail("\"x\" and \"y\" must be finite");
        out.push_back(r);
    }
    // Stability matters when a press and a release share a time: they must stay in the order they
    // were written.
    std::stable_sort(out.begin(), out.end(),
                     [](const PointerRecord& a, const PointerRecord& b) { return a.t < b.t; });
    return out;
}

std::optional<std::vector<PointerRecord>> loadPointerLog(const std::string& path,
                                                         std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the replay '" + path + "'";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = parsePointerLog(text.str(), error);
    // The parser has already put its line message in error; this wraps it with the path.
    if (!parsed) error = "the replay '" + path + "' is malformed: " + error;
    return parsed;
}

std::string formatPointerRecord(const PointerRecord& r) {
    // Millisecond times and tenth-of-a-unit positions: exact enough, and short.
    auto round = [](double v, double perUnit) { return std::round(v * perUnit) / perUnit; };
    nlohmann::json j;
    j["t"] = round(r.t, 1000);
    j["event"] = pointerKindName(r.kind);
    if (r.kind == PointerKind::Key) {
        std::ostringstream out;
        out << "{\"t\": " << j["t"].dump()
            << ", \"event\": \"key\", \"key\": " << nlohmann::json(r.key).dump();
        // Flags are written only when set, since the parser reads a missing one as false.
        if (r.shift) out << ", \"shift\": true";
        if (r.ctrl) out << ", \"ctrl\": true";
        out << "}";
        return out.str();
    }
    j["x"] = round(r.canvas.x, 10);
    j["y"] = round(r.canvas.y, 10);
    // Keys in the documented order, not the library's sorted one.
    std::ostringstream out;
    out << "{\"t\": " << j["t"].dump() << ", \"event\": " << j["event"].dump()
        << ", \"x\": " << j["x"].dump() << ", \"y\": " << j["y"].dump() << "}";
    return out.str();
}

PointerLogWriter::~PointerLogWriter() {
    if (file_) std::fclose(file_);
}

bool PointerLogWriter::open(const std::string& path, std::string& error) {
    // Reopening closes the previous recording first. If the new open fails, file_ is null, so
    // isOpen() is false and write() does nothing.
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write the recording '" + path + "'";
        return false;
    }
    return true;
}

void PointerLogWriter::write(const PointerRecord& record) {
    if (!file_) return;
    const std::string line = formatPointerRecord(record) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace lp
