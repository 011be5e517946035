#pragma once
// Pointer input as JSON lines, for replaying a session on the virtual clock and for recording
// a real one. One event per line, for example
//   {"t": 1.25, "event": "press", "x": 540, "y": 1500}
// t is seconds since start, x and y canvas units (origin top-left, y down). A key press is
//   {"t": 2.5, "event": "key", "key": "a"}
// with SDL's key name ("Return", "Backspace", "Tab") or the character typed, and "shift" or
// "ctrl" set to true when held. Other tools read and write this format: keep it.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace lp {

enum class PointerKind { Press, Move, Release, Key };

struct PointerRecord {
    double t = 0;
    PointerKind kind = PointerKind::Press;
    Vec2 canvas{0.0f};
    // Key records only.
    std::string key;
    bool shift = false;
    bool ctrl = false;
    bool operator==(const PointerRecord&) const = default;
};

const char* pointerKindName(PointerKind kind);

// Parses the lines (blank lines are skipped) and sorts them by time, keeping the order of
// equal times. Nothing, and a message naming the line, for anything malformed.
std::optional<std::vector<PointerRecord>> parsePointerLog(const std::string& text,
                                                          std::string& error);
std::optional<std::vector<PointerRecord>> loadPointerLog(const std::string& path,
                                                         std::string& error);
std::string formatPointerRecord(const PointerRecord& record);

// Appends records to a file, one flushed line each, so a killed session keeps what it had.
class PointerLogWriter {
  public:
    PointerLogWriter() = default;
    ~PointerLogWriter();
    PointerLogWriter(const PointerLogWriter&) = delete;
    PointerLogWriter& operator=(const PointerLogWriter&) = delete;

    bool open(const std::string& path, std::string& error);  // truncates
    bool isOpen() const { return file_ != nullptr; }
    void write(const PointerRecord& record);

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace lp
