#include "platform/device.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include <spdlog/cfg/env.h>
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

FileProblem problemOf(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return FileProblem::Missing;
        case EACCES:
        case EPERM:
            return FileProblem::Denied;
        default:
            return FileProblem::Io;
    }
}

FileRead readFailure(std::string why, FileProblem problem) {
    FileRead out;
    out.error = std::move(why);
    out.problem = problem;
    return out;
}

// The file a symbolic link finally names (the link's own path when `path` is none); links
// to links are followed a few steps, as the kernel does.
fs::path throughLinks(fs::path path) {
    for (int hop = 0; hop < 16; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Whether the running process `pid` runs the same program file as this one. When /proc
// cannot tell (another user's process), it may be ours: say yes.
bool runsThisProgram(pid_t pid) {
    std::error_code a, b;
    const fs::path mine = fs::read_symlink("/proc/self/exe", a);
    const fs::path theirs = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", b);
    if (a || b) return true;
    return mine == theirs;
}
}  // namespace

FileRead ReadRegularFile(const fs::path& p, std::size_t maxBytes) {
    // Plain POSIX calls: a stream would throw on a read error (a directory, an I/O error),
    // and nothing may escape the file services. O_NONBLOCK: opening a FIFO must not wait
    // for a writer that never comes.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        return readFailure(errnoText("cannot open", p, err), problemOf(err));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return readFailure(errnoText("cannot read", p, err), problemOf(err));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return readFailure(
            "cannot read " + p.string() + ": " +
                (S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file"),
            FileProblem::NotRegular);
    }
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return readFailure("cannot read " + p.string() + ": it is " + std::to_string(info.st_size) +
                               " bytes, more than the " + std::to_string(maxBytes) + " allowed",
                           FileProblem::TooLarge);
    }
    // Reads block again from here on, as a regular file's do anyway.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FileRead out;
    try {
        // Straight into the result, one byte more than the size: a read that fills it all
        // means the file grew.
        out.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t have = 0;
        for (;;) {
            if (have == out.bytes.size()) out.bytes.resize(have + 64 * 1024);
            const ssize_t n = ::read(fd, out.bytes.data() + have, out.bytes.size() - have);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                ::close(fd);
                return readFailure(errnoText("cannot read", p, err), problemOf(err));
            }
            // A file that grows while it is read is held to the same limit.
            if (have + static_cast<std::size_t>(n) > maxBytes) {
                ::close(fd);
                return readFailure("cannot read " + p.string() + ": it grew past the " +
                                       std::to_string(maxBytes) + " bytes allowed",
                                   FileProblem::TooLarge);
            }
            have += static_cast<std::size_t>(n);
        }
        out.bytes.resize(have);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return readFailure("cannot read " + p.string() + ": too large to hold in memory",
                           FileProblem::TooLarge);
    }
    ::close(fd);
    out.ok = true;
    return out;
}

FileStatus ReplaceFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                                 std::uint64_t tempTag) {
    // Editors write through a link: the link stays, its target gets the new content.
    const fs::path target = throughLinks(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // A FIFO or a device in the way would block the open below or take the bytes somewhere
    // else; only a regular file (or nothing) is replaced.
    struct stat existing {};
    const bool present = ::lstat(target.c_str(), &existing) == 0;
    if (present && !S_ISREG(existing.st_mode))
        return FileStatus::failure("cannot replace " + target.string() +
                                   ": it is not a regular file");
    // Same directory as the target, so the rename never crosses file systems.
    const fs::path temp = dir / ("." + target.filename().string() + ".tmp" +
                                 std::to_string(::getpid()) + "-" + std::to_string(tempTag));

    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return FileStatus::failure(errnoText("cannot create", temp, errno));
    int err = 0;
    bool ok = true;
    // The replacement keeps the mode the player (or the system) gave the file.
    if (present && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        err = errno;
        ok = false;
    }
    ok = ok && writeAll(fd, bytes, err);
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

FileRead FileSystem::readAtMost(const fs::path& path, std::size_t maxBytes) {
    FileRead r = read(path);
    if (r && r.bytes.size() > maxBytes) {
        r = readFailure("cannot read " + path.string() + ": it is " +
                            std::to_string(r.bytes.size()) + " bytes, more than the " +
                            std::to_string(maxBytes) + " allowed",
                        FileProblem::TooLarge);
    }
    return r;
}

FileStatus FileSystem::preserve(const fs::path& from, const fs::path& to) {
    const FileRead r = read(from);
    if (!r) return FileStatus::failure(r.error);
    return atomicReplace(to, r.bytes);
}

DiskFileSystem::DiskFileSystem(fs::path dataDir) : dir_(std::move(dataDir)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
}

DiskFileSystem::~DiskFileSystem() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing lets go of the lock
}

fs::path DiskFileSystem::resolve(const fs::path& path) const {
    return path.is_absolute() ? path : dir_ / path;
}

FileStatus DiskFileSystem::refuseWhenReadOnly() const {
    if (readOnly_.empty()) return FileStatus::success();
    return FileStatus::failure(readOnly_);
}

FileStatus DiskFileSystem::lockDirectory() {
    if (lockFd_ >= 0) return FileStatus::success();
    const fs::path p = dir_ / kLockFileName;
    const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return FileStatus::failure(errnoText("cannot lock", dir_, errno));
    // flock, not fcntl: its lock belongs to this open file, so a second DiskFileSystem on the
    // same directory, even in the same process, is refused as a second copy would be.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR) continue;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            readOnly_ = "another copy of the game is using " + dir_.string();
            return FileStatus::failure(readOnly_);
        }
        return FileStatus::failure(errnoText("cannot lock", dir_, err));
    }
    lockFd_ = fd;
    return FileStatus::success();
}

bool DiskFileSystem::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(resolve(path), ec);
}

FileRead DiskFileSystem::read(const fs::path& path) {
    return ReadRegularFile(resolve(path), kDefaultReadLimit);
}

FileRead DiskFileSystem::readAtMost(const fs::path& path, std::size_t maxBytes) {
    return ReadRegularFile(resolve(path), maxBytes);
}

FileStatus DiskFileSystem::remove(const fs::path& path) {
    if (FileStatus s = refuseWhenReadOnly(); !s) return s;
    std::error_code ec;
    const fs::path p = resolve(path);
    fs::remove(p, ec);
    if (ec) return FileStatus::failure("cannot remove " + p.string() + ": " + ec.message());
    return FileStatus::success();
}

FileStatus DiskFileSystem::rename(const fs::path& from, const fs::path& to) {
    if (FileStatus s = refuseWhenReadOnly(); !s) return s;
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
    if (FileStatus s = refuseWhenReadOnly(); !s) return s;
    remakeDirectoryIfGone();
    if (FileStatus s = refuseWhenReadOnly(); !s) return s;
    return ReplaceFileAtomically(resolve(path), bytes, ++tempCounter_);
}

void DiskFileSystem::remakeDirectoryIfGone() {
    // The whole folder taken away under the running game (by hand, by a cleaner): made again,
    // with its lock, or every later save would fail and what is in memory go with the game.
    std::error_code ec;
    if (dir_.empty()) return;
    if (!fs::exists(dir_, ec) && !ec && fs::create_directories(dir_, ec))
        debugLog().warn("{} was gone; made it again for the save", dir_.string());
    if (lockFd_ < 0) return;
    // A lock on the removed folder's file keeps out no one: taken again on the file there now
    // (another copy that made the folder first may hold it: this one then stops writing).
    struct stat held {
    }, there{};
    const fs::path p = dir_ / kLockFileName;
    if (::fstat(lockFd_, &held) != 0) return;
    if (::stat(p.c_str(), &there) == 0 && there.st_ino == held.st_ino &&
        there.st_dev == held.st_dev)
        return;
    ::close(lockFd_);
    lockFd_ = -1;
    lockDirectory();
}

FileStatus DiskFileSystem::preserve(const fs::path& from, const fs::path& to) {
    if (FileStatus s = refuseWhenReadOnly(); !s) return s;
    const fs::path source = throughLinks(resolve(from)), target = resolve(to);
    // A new name for the same bytes, put in place by a rename so `to` is never half there.
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const fs::path temp = dir / ("." + target.filename().string() + ".tmp" +
                                 std::to_string(::getpid()) + "-" + std::to_string(++tempCounter_));
    if (::link(source.c_str(), temp.c_str()) == 0) {
        const bool renamed = ::rename(temp.c_str(), target.c_str()) == 0;
        // A rename onto another link of the same file does nothing and succeeds, leaving the
        // temporary: so it is when the save after the last preserve failed (a full disk).
        ::unlink(temp.c_str());
        if (renamed) return FileStatus::success();
    }
    return FileSystem::preserve(from, to);
}

int DiskFileSystem::removeStaleTemporaries(const fs::path& path) {
    if (!readOnly_.empty()) return 0;
    const fs::path target = resolve(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    const std::string prefix = "." + target.filename().string() + ".tmp";
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        // PID-N, digits only on both sides.
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        const auto digits = [](std::string_view s) {
            return !s.empty() && s.size() <= 18 &&
                   std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (dash == std::string::npos || !digits(std::string_view(rest).substr(0, dash)) ||
            !digits(std::string_view(rest).substr(dash + 1)))
            continue;
        const long long pid = std::stoll(rest.substr(0, dash));
        // Another running copy of the game may be in the middle of its save: leave its file.
        // A PID the system has since given to some other program does not count.
        const bool running = pid != ::getpid() && pid > 0 &&
                             pid <= std::numeric_limits<pid_t>::max() &&
                             (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) &&
                             runsThisProgram(static_cast<pid_t>(pid));
        if (running) continue;
        std::error_code removeError;
        if (fs::is_regular_file(fs::symlink_status(it->path(), removeError)) &&
            fs::remove(it->path(), removeError))
            ++removed;
    }
    return removed;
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
        // Levels come from SPDLOG_LEVEL ("debug", "lumopath=off", ...); info without it.
        spdlog::cfg::load_env_levels();
        auto made = std::make_shared<spdlog::logger>(
            "lumopath", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        spdlog::initialize_logger(made);
        // Anything logged through spdlog's own functions lands here too, never on stdout.
        spdlog::set_default_logger(made);
        return made;
    }();
    return *logger;
}

}  // namespace lp
