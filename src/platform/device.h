#pragma once
// Device services: local clock, random generator, the data directory's files, URL opening
// and the debug log. Each is an interface with a real implementation and one for tests;
// the game reaches them through Runtime::services().

#include <cstdint>
#include <deque>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace lp {

// ---------------------------------------------------------------------------------------------
// Clock

class LocalClock {
  public:
    virtual ~LocalClock() = default;
    // The current local wall-clock time as a save-file timestamp (see timestamp.h).
    virtual std::uint64_t now() = 0;
};

// The device's clock and time zone.
class SystemClock final : public LocalClock {
  public:
    std::uint64_t now() override;
};

// The local timestamp of an instant given as 100 ns ticks since 1970-01-01 UTC, under the
// process's time zone (TZ). Marks the first, daylight-saving pass through a repeated hour.
std::uint64_t localStampFromUnixTicks(std::int64_t unixTicks);

// A clock that only moves when told to.
class SettableClock final : public LocalClock {
  public:
    explicit SettableClock(std::uint64_t stamp = 0) : stamp_(stamp) {}
    std::uint64_t now() override { return stamp_; }
    void set(std::uint64_t stamp) { stamp_ = stamp; }
    // Moves the tick count, keeping the kind bits.
    void advance(std::int64_t ticks);
    void advanceSeconds(double seconds);

  private:
    std::uint64_t stamp_;
};

// ---------------------------------------------------------------------------------------------
// Random

class Random {
  public:
    virtual ~Random() = default;
    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
    // SeededRandom's draws are the same for a seed on every platform and standard library.
    virtual int range(int minInclusive, int maxExclusive) = 0;
    // Uniform in [0, 1).
    virtual float value() = 0;
    // A seed for a generator of its own (code that wants "a new generator per call").
    std::uint32_t nextSeed();
};

class SeededRandom final : public Random {
  public:
    explicit SeededRandom(std::uint32_t seed = 5489u) : engine_(seed) {}
    // A fresh generator seeded from `parent`: reproducible when the parent is.
    static SeededRandom derivedFrom(Random& parent) { return SeededRandom(parent.nextSeed()); }

    void seed(std::uint32_t s) { engine_.seed(s); }
    int range(int minInclusive, int maxExclusive) override;
    float value() override;

  private:
    std::mt19937 engine_;
};

// Hands out queued answers (clamped into the asked range), then falls back to a seeded
// generator. For tests that need one exact draw.
class ScriptedRandom final : public Random {
  public:
    std::deque<int> ranges;
    std::deque<float> values;
    int range(int minInclusive, int maxExclusive) override;
    float value() override;

  private:
    SeededRandom fallback_;
};

// ---------------------------------------------------------------------------------------------
// Files

// Outcome of a file operation: errors are values, never exceptions.
struct FileStatus {
    bool ok = true;
    std::string error;  // for the log, when !ok
    explicit operator bool() const { return ok; }
    static FileStatus success() { return {}; }
    static FileStatus failure(std::string why) { return {false, std::move(why)}; }
};

// Why a read failed. Missing, NotRegular and TooLarge say something about the file; Denied
// and Io about the device, the file itself may be fine.
enum class FileProblem : std::uint8_t { None, Missing, NotRegular, TooLarge, Denied, Io };

struct FileRead {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error;
    FileProblem problem = FileProblem::None;
    explicit operator bool() const { return ok; }
};

// What a read takes at most when the caller names no limit.
inline constexpr std::size_t kDefaultReadLimit = std::size_t{64} << 20;

// Reads a regular file whole, refusing anything else (a FIFO, a device, a directory) without
// blocking on it, and a file over maxBytes before reading a byte of it.
FileRead ReadRegularFile(const std::filesystem::path& path,
                         std::size_t maxBytes = kDefaultReadLimit);

// Replaces `path` with `bytes` so that a crash at any moment leaves the old or the new
// content (temporary file beside it, fsync, rename, fsync of the folder). A symbolic link is
// written through: its target is replaced and the link stays. `tempTag` tells the temporary
// files of one writer apart.
FileStatus ReplaceFileAtomically(const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes, std::uint64_t tempTag);

// The app's persistent data directory. Relative paths are resolved against it.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual std::filesystem::path dataDirectory() const = 0;
    virtual bool exists(const std::filesystem::path& path) = 0;
    virtual FileRead read(const std::filesystem::path& path) = 0;
    // As read, refusing a file over maxBytes (before reading it where the device can tell).
    virtual FileRead readAtMost(const std::filesystem::path& path, std::size_t maxBytes);
    virtual FileStatus remove(const std::filesystem::path& path) = 0;
    virtual FileStatus rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) = 0;
    // Replaces the file's whole content so that a crash at any moment leaves either the old
    // or the new content: temporary file, fsync, rename over the target, fsync the directory.
    virtual FileStatus atomicReplace(const std::filesystem::path& path,
                                     std::span<const std::uint8_t> bytes) = 0;
    // Removes what atomicReplace of `path` left behind when its process died mid-write;
    // nothing else. The number removed.
    virtual int removeStaleTemporaries(const std::filesystem::path& /*path*/) { return 0; }
    // Makes `to` a lasting copy of what `from` holds now, leaving `from` as it is.
    virtual FileStatus preserve(const std::filesystem::path& from, const std::filesystem::path& to);
    // Why this run must not write the directory (another copy of the game uses it); empty
    // when it may.
    virtual std::string readOnlyReason() const { return {}; }
};

class DiskFileSystem final : public FileSystem {
  public:
    // Creates the directory when it is missing (a failure shows up in the first operation).
    explicit DiskFileSystem(std::filesystem::path dataDir);

    std::filesystem::path dataDirectory() const override { return dir_; }
    std::filesystem::path resolve(const std::filesystem::path& path) const;

    ~DiskFileSystem() override;
    DiskFileSystem(const DiskFileSystem&) = delete;
    DiskFileSystem& operator=(const DiskFileSystem&) = delete;

    bool exists(const std::filesystem::path& path) override;
    // Regular files only, never blocking on a FIFO; kDefaultReadLimit at most.
    FileRead read(const std::filesystem::path& path) override;
    FileRead readAtMost(const std::filesystem::path& path, std::size_t maxBytes) override;
    FileStatus remove(const std::filesystem::path& path) override;
    FileStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    // The replaced file keeps its permission bits; a new one gets 0644 less the umask. A
    // symbolic link is written through to its target.
    FileStatus atomicReplace(const std::filesystem::path& path,
                             std::span<const std::uint8_t> bytes) override;
    // Temporary files are ".NAME.tmpPID-N" beside the target; those of a process that is no
    // longer running, or that is not this game's program, are stale.
    int removeStaleTemporaries(const std::filesystem::path& path) override;
    // A hard link when the file system has them (no bytes copied), else a copy.
    FileStatus preserve(const std::filesystem::path& from,
                        const std::filesystem::path& to) override;

    // One copy of the game writes a data directory at a time: an advisory lock (flock) on
    // kLockFileName inside it, held while this object lives. When another process holds it,
    // this file system refuses every change and readOnlyReason() says why; the status then
    // fails with the same words. A directory that cannot be locked at all (no lock support,
    // not writable) is left unlocked: the saves say what is wrong themselves.
    static constexpr const char* kLockFileName = ".lumopath.lock";
    FileStatus lockDirectory();
    std::string readOnlyReason() const override { return readOnly_; }

  private:
    FileStatus refuseWhenReadOnly() const;
    void remakeDirectoryIfGone();

    std::filesystem::path dir_;
    std::uint64_t tempCounter_ = 0;
    int lockFd_ = -1;
    std::string readOnly_;
};

// ---------------------------------------------------------------------------------------------
// URLs

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // Hands the URL to the device (browser, mail program). False when nothing took it.
    virtual bool open(const std::string& url) = 0;
};

// What a phone does besides the screen and the speaker: a short buzz, words for a screen
// reader, and installing the game as an app. The desktop has none of them (null service).
class DeviceFeedback {
  public:
    virtual ~DeviceFeedback() = default;
    virtual void vibrate(int milliseconds) = 0;
    virtual void announce(const std::string& text) = 0;
    // True while the device offers to install the game; install() asks the player.
    virtual bool canInstall() { return false; }
    virtual void install() {}
};

class RecordingFeedback final : public DeviceFeedback {
  public:
    std::vector<int> vibrations;
    std::vector<std::string> announced;
    bool offersInstall = false;
    int installs = 0;
    void vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
    void announce(const std::string& text) override { announced.push_back(text); }
    bool canInstall() override { return offersInstall; }
    void install() override {
        ++installs;
        offersInstall = false;
    }
};

class RecordingUrlOpener final : public UrlOpener {
  public:
    std::vector<std::string> opened;
    bool accept = true;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return accept;
    }
};

// WWW-form escaping: A-Z a-z 0-9 - _ . ~ kept, space as "+", every other byte of the UTF-8
// text as %XX with upper-case hex digits.
std::string formEscape(std::string_view text);

// ---------------------------------------------------------------------------------------------
// Debug log

// The game's logger ("lumopath"). Tests capture it by adding a sink.
spdlog::logger& debugLog();

}  // namespace lp
