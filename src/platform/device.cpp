#include "platform/device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "platform/timestamp.h"

namespace lp {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Clock

namespace {
constexpr std::int64_t kTicks0001To1970 = std::int64_t{719162} * timestamp::kTicksPerDay;

bool sameWallClock(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}
}  // namespace

std::uint64_t localStampFromUnixTicks(std::int64_t unixTicks) {
    std::int64_t seconds = unixTicks / timestamp::kTicksPerSecond;
    std::int64_t fraction = unixTicks % timestamp::kTicksPerSecond;
    if (fraction < 0) {
        fraction += timestamp::kTicksPerSecond;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return timestamp::makeLocal(kTicks0001To1970 + unixTicks);

    const std::int64_t localTicks =
        kTicks0001To1970 + (seconds + local.tm_gmtoff) * timestamp::kTicksPerSecond + fraction;

    // On the daylight-saving pass through a repeated hour, the same wall-clock time comes
    // again later as standard time. Ask for that reading and see whether it exists.
    bool repeated = false;
    if (local.tm_isdst > 0) {
        std::tm standard = local;
        standard.tm_isdst = 0;
        const std::time_t later = std::mktime(&standard);
        std::tm check{};
        if (later != static_cast<std::time_t>(-1) && later > t && localtime_r(&later, &check) &&
            check.tm_isdst == 0 && sameWallClock(check, local)) {
            repeated = true;
        }
    }
    return timestamp::makeLocal(localTicks, repeated);
}

std::uint64_t SystemClock::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return localStampFromUnixTicks(std::chrono::duration_cast<Ticks>(since).count());
}

void SettableClock::advance(std::int64_t ticks) {
    const std::uint64_t kind = stamp_ & ~timestamp::kTickMask;
    stamp_ = (static_cast<std::uint64_t>(timestamp::ticks(stamp_) + ticks) & timestamp::kTickMask) |
             (kind ? kind : timestamp::kLocalKind);
}

void SettableClock::advanceSeconds(double seconds) {
    advance(static_cast<std::int64_t>(
        std::llround(seconds * static_cast<double>(timestamp::kTicksPerSecond))));
}

// ---------------------------------------------------------------------------------------------
// Random

std::uint32_t Random::nextSeed() {
    return static_cast<std::uint32_t>(range(0, std::numeric_limits<int>::max()));
}

int SeededRandom::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive + 1) return minInclusive;
    // Our own mapping rather than std::uniform_int_distribution, whose results differ between
    // standard libraries: a seed must replay the same in the desktop and the browser builds.
    // Draws below 2^32 mod span are rejected, so every value is equally likely.
    const std::uint32_t span =
        static_cast<std::uint32_t>(maxExclusive) - static_cast<std::uint32_t>(minInclusive);
    const std::uint32_t reject = (0u - span) % span;
    std::uint32_t x = 0;
    do {
        x = static_cast<std::uint32_t>(engine_());
    } while (x < reject);
    return static_cast<int>(static_cast<std::uint32_t>(minInclusive) + x % span);
}

float SeededRandom::value() {
    // 24 random bits: every result is exactly representable and below 1.
    return static_cast<float>(engine_() >> 8) / static_cast<float>(1u << 24);
}

int ScriptedRandom::range(int minInclusive, int maxExclusive) {
    if (ranges.empty()) return fallback_.range(minInclusive, maxExclusive);
    const int v = ranges.front();
    ranges.pop_front();
    if (maxExclusive <= minInclusive + 1) return minInclusive;
    return std::clamp(v, minInclusive, maxExclusive - 1);
}

float ScriptedRandom::value() {
    if (values.empty()) return fallback_.value();
    const float v = values.front();
    values.pop_front();
    return std::clamp(v, 0.0f, std::nextafter(1.0f, 0.0f));
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {
std::string errnoText(const std::string& what, const fs::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

// Writes everything, riding out short writes and signals.
bool writeAll(int fd, std::span<const std::uint8_t> bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

DiskFileSystem::DiskFileSystem(fs::path dataDir) : dir_(std::move(dataDir)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
}

fs::path DiskFileSystem::resolve(const fs::path& path) const {
    return path.is_absolute() ? path : dir_ / path;
}

bool DiskFileSystem::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(resolve(path), ec);
}

FileRead DiskFileSystem::read(const fs::path& path) {
    FileRead out;
    const fs::path p = resolve(path);
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        out.error = errnoText("cannot open", p, errno);
        return out;
    }
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        out.bytes.clear();
        out.error = "cannot read " + p.string();
        return out;
    }
    out.ok = true;
    return out;
}

FileStatus DiskFileSystem::remove(const fs::path& path) {
    std::error_code ec;
    const fs::path p = resolve(path);
    fs::remove(p, ec);
    if (ec) return FileStatus::failure("cannot remove " + p.string() + ": " + ec.message());
    return FileStatus::success();
}

FileStatus DiskFileSystem::rename(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    const fs::path a = resolve(from), b = resolve(to);
    fs::rename(a, b, ec);
    if (ec)
        return FileStatus::failure("cannot rename " + a.string() + " to " + b.string() + ": " +
                                   ec.message());
    return FileStatus::success();
}

FileStatus DiskFileSystem::atomicReplace(const fs::path& path,
                                         std::span<const std::uint8_t> bytes) {
    const fs::path target = resolve(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // Same directory as the target, so the rename never crosses file systems.
    const fs::path temp = dir / ("." + target.filename().string() + ".tmp" +
                                 std::to_string(::getpid()) + "-" + std::to_string(++tempCounter_));

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return FileStatus::failure(errnoText("cannot create", temp, errno));
    int err = 0;
    bool ok = writeAll(fd, bytes, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return FileStatus::failure(errnoText("cannot write", temp, err));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return FileStatus::failure(errnoText("cannot replace", target, err));
    }
    // The rename itself is durable only once the directory entry is on disk.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        const bool synced = ::fsync(dirFd) == 0;
        err = errno;
        ::close(dirFd);
        if (!synced && err != EINVAL)  // some file systems cannot sync directories
            return FileStatus::failure(errnoText("cannot sync", dir, err));
    }
    return FileStatus::success();
}

// ---------------------------------------------------------------------------------------------
// URLs

std::string formEscape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Debug log

spdlog::logger& debugLog() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        if (auto existing = spdlog::get("lumopath")) return existing;
        auto made = std::make_shared<spdlog::logger>(
            "lumopath", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        made->set_level(spdlog::level::debug);
        spdlog::register_logger(made);
        return made;
    }();
    return *logger;
}

}  // namespace lp
