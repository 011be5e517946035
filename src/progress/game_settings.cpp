/*
 * Keeps the player's two saved records in memory and writes them to disk as they change. A setter
 * ignores an equal value; otherwise it changes the record, saves and, except for the play count,
 * tells the listeners, whether or not the save worked. The second record goes through
 * UpdateProgress, which compares its encoding with the bytes last known to be on disk, so a failed
 * write is tried again with the next update. A second record that does not decode is moved aside
 * under a dated name before a fresh one is saved.
 */
#include "progress/game_settings.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/timestamp.h"
#include "progress/game_manager.h"
#include "progress/nrbf.h"
#include "progress/save_notice.h"

namespace lp {

LPGameSettings* LPGameSettings::instance = nullptr;

void LPGameSettings::awake() {
    // A duplicate stops here before reading any file, so the records are loaded by the first
    // service alone.
    if (instance && instance != this) {
        view().destroy();  // the first service and its record stay
        return;
    }
    view().markPersistent();
    instance = this;
    // The second record first: it holds the digest that tells Load() whether settings.dat is
    // the file this game last wrote.
    LoadProgress();
    Load();
}

void LPGameSettings::onDestroy() {
    if (instance == this) instance = nullptr;
}

std::uint64_t LPGameSettings::now() const {
    if (LocalClock* clock = runtime().services().clock) return clock->now();
    // Without a clock the time stands at zero ticks, so callers still get a value.
    return timestamp::makeLocal(0);
}

FileSystem* LPGameSettings::files() const {
    return runtime().services().files;
}

// ---------------------------------------------------------------------------------------------
// Properties

void LPGameSettings::setMusic(bool value) {
    if (data.music == value) return;
    data.music = value;
    Save();
    switchesChanged.raise();
}

void LPGameSettings::setSound(bool value) {
    if (data.sound == value) return;
    data.sound = value;
    Save();
    switchesChanged.raise();
}

void LPGameSettings::setAds(bool value) {
    if (data.ads == value) return;
    data.ads = value;
    Save();
    switchesChanged.raise();
}

void LPGameSettings::setPlaycount(std::int32_t value) {
    if (data.playcount == value) return;
    data.playcount = value;
    Save();
}

std::int32_t LPGameSettings::CoinsInRange(std::int64_t value) {
    // Callers can add in 64 bits and leave the limit to this: 2147483647 + 50 gives 2147483647,
    // and -5 gives 0.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

void LPGameSettings::setCoins(std::int64_t value) {
    const std::int32_t total = CoinsInRange(value);
    // Compared after clamping: a request for -5 with 0 coins held changes nothing and raises
    // nothing.
    if (data.coins == total) return;
    data.coins = total;
    Save();
    coinsChanged.raise(total);
}

void LPGameSettings::replaceData(GameData fresh) {
    // Both comparisons come before the move, and the events after it, so listeners read the new
    // record. Nothing is saved here; Reset does that itself.
    const bool coinsMoved = fresh.coins != data.coins;
    const bool switchesMoved =
        fresh.music != data.music || fresh.sound != data.sound || fresh.ads != data.ads;
    data = std::move(fresh);
    if (coinsMoved) coinsChanged.raise(data.coins);
    if (switchesMoved) switchesChanged.raise();
}

// ---------------------------------------------------------------------------------------------
// File

bool LPGameSettings::Save() {
    return writeRecord();
}

std::string LPGameSettings::asideName(const std::string& fileName) const {
    // settings.dat.unreadable-20240301-081500, from the local wall clock.
    const std::int64_t ticks = timestamp::ticks(now());
    const std::int64_t days = ticks / timestamp::kTicksPerDay;
    const std::int64_t secondsOfDay =
        (ticks % timestamp::kTicksPerDay) / timestamp::kTicksPerSecond;
    // civil_from_days, counted from 0001-01-01.
    const std::int64_t z = days - 719162 + 719468;
    // For the date in the example above days is 738945, so z = 739251, era = 5, doe = 8766, yoe =
    // 24 and doy = 0. Years begin on 1 March here, so mp = 0, d = 1, m = 3 and y = 24 + 2000 =
    // 2024.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char stamp[64];
    // The time part splits the seconds of the day: 29700 gives 8, then 495 % 60 = 15, then 0,
    // written as 081500.
    std::snprintf(stamp, sizeof stamp, "%04lld%02lld%02lld-%02lld%02lld%02lld",
                  static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                  static_cast<long long>(secondsOfDay / 3600),
                  static_cast<long long>(secondsOfDay / 60 % 60),
                  static_cast<long long>(secondsOfDay % 60));
    std::string base = fileName + ".unreadable-" + stamp;
    std::string name = base;
    FileSystem* fs = files();
    // Two files set aside in the same second would share a name, so a taken one gets -2, then -3.
    // Without a file system the plain name stands.
    for (int n = 2; fs && fs->exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

void LPGameSettings::Load() {
    loadRecord();
}

bool LPGameSettings::setAside(const std::string& fileName, const FileRead& read,
                              std::string& aside) {
    FileSystem* fs = files();
    aside = asideName(fileName);
    // Renaming is tried first, as it needs no second copy. If it fails, the bytes already read are
    // written under the new name and the old file stays where it is.
    FileStatus moved = fs->rename(fileName, aside);
    if (!moved && read) moved = fs->atomicReplace(aside, read.bytes);
    // From here aside holds an error text and not a file name; the return value tells the caller
    // which.
    if (!moved) aside = moved.error;  // what the callers log instead
    return static_cast<bool>(moved);
}

// ---------------------------------------------------------------------------------------------
// The second record

bool LPGameSettings::SaveProgress() {
    if (readOnly_) return false;  // this run writes nothing (said once, in Load)
    FileSystem* fs = files();
    std::vector<std::uint8_t> bytes = EncodeProgressRecord(progress_);
    if (bytes.size() > ProgressLimits::kMaxFileBytes && !progress_.unknownKeys.empty()) {
        // A file the reader refuses would cost the whole record at the next start: what
        // another version added, kept only for it, goes first.
        debugLog().warn("{} would pass {} bytes; the keys this version does not know are dropped",
                        kProgressFileName, ProgressLimits::kMaxFileBytes);
        progress_.unknownKeys = nlohmann::json::object();
        bytes = EncodeProgressRecord(progress_);
    }
    FileStatus status = FileStatus::failure("no data directory");
    if (fs) status = fs->atomicReplace(kProgressFileName, bytes);
    if (!status) {
        // Only the first failure in a row is logged; the count is reported once a save succeeds.
        if (failedProgressSaves_ == 0)
            debugLog().warn(
                "{} not saved ({}); kept in memory and saved again on the next "
                "change",
                kProgressFileName, status.error);
        ++failedProgressSaves_;
        return false;
    }
    if (failedProgressSaves_ > 0) {
        debugLog().info("{} saved again after {} failed attempts", kProgressFileName,
                        failedProgressSaves_);
        failedProgressSaves_ = 0;
    }
    // Set only on success: after a failure it keeps the older bytes, so UpdateProgress sees a
    // difference and tries again.
    progressOnDisk_ = std::move(bytes);
    return true;
}

bool LPGameSettings::UpdateProgress(const std::function<void(ProgressRecord&)>& change) {
    // The change is made in memory before anything is compared. An empty function just retries a
    // save that is behind.
    if (change) change(progress_);
    // A failed save leaves the disk behind memory: the comparison then writes again.
    if (EncodeProgressRecord(progress_) == progressOnDisk_) return true;
    const bool saved = SaveProgress();
    // Raised even when the save failed, since listeners go by the record in memory.
    progressChanged.raise();
    return saved;
}

bool LPGameSettings::UpdateLevelProgress(LPSelectedLevel level,
                                         const std::function<void(LevelInProgress&)>& change) {
    return UpdateProgress([&](ProgressRecord& r) {
        const LevelInProgress* now = r.level(level);
        // Worked on as a copy, starting from defaults when the level has no entry, and put back
        // through setLevel, all within one update and so at most one save.
        LevelInProgress state = now ? *now : LevelInProgress{};
        if (change) change(state);
        r.setLevel(level, std::move(state));
    });
}

void LPGameSettings::LoadProgress() {
    FileSystem* fs = files();
    progress_ = ProgressRecord{};
    progressOnDisk_.clear();
    progressUnread_.clear();
    if (fs) {
        if (const int stale = fs->removeStaleTemporaries(kProgressFileName); stale > 0)
            debugLog().info("removed {} temporary file(s) of an interrupted save", stale);
    }
    if (!fs || !fs->exists(kProgressFileName)) {
        progressChanged.raise();
        return;  // written with the first change
    }
    // Refused before it is read: a file this large was never written by the game.
    FileRead read;
    std::string why;
    std::error_code ec;
    // An error from file_size decides nothing: the file is then read as usual, and read() reports
    // what is wrong.
    const auto size = std::filesystem::file_size(fs->dataDirectory() / kProgressFileName, ec);
    if (!ec && size > ProgressLimits::kMaxFileBytes) {
        why = "larger than " + std::to_string(ProgressLimits::kMaxFileBytes) + " bytes";
    } else {
        read = fs->read(kProgressFileName);
        why = read.error;
        if (!read && (read.problem == FileProblem::Denied || read.problem == FileProblem::Io)) {
            // Not the file's fault, as for settings.dat: it stays as it is and this run
            // writes nothing over it (Load() stops the saving and says so).
            progressUnread_ = read.error;
            progressChanged.raise();
            return;
        }
        if (read) {
            ProgressReadResult decoded = DecodeProgressRecord(read.bytes);
            if (decoded.record) {
                for (const std::string& n : decoded.notes)
                    debugLog().info("{}: {}", kProgressFileName, n);
                if (!decoded.notes.empty()) keepAsRead(kProgressFileName);
                progress_ = std::move(*decoded.record);
                // The bytes as read, not encoded afresh: if the record would now encode
                // differently, the next UpdateProgress writes the file even when its own change
                // does nothing.
                progressOnDisk_ = std::move(read.bytes);
                progressChanged.raise();
                return;
            }
            why = decoded.error;
        }
    }
    std::string aside;
    const bool moved = setAside(kProgressFileName, read, aside);
    if (moved) {
        debugLog().warn("{} could not be read ({}); moved to {} and started a fresh one",
                        kProgressFileName, why, aside);
        ShowSaveNotice(runtime(),
                       "The daily streak, bonus jar and levels in progress could not be read; "
                       "they are kept as " +
                           aside + " and start afresh.",
                       kSaveNewsSeconds);
        // Saved at once only here, where the old file has been kept under another name.
        SaveProgress();
    } else {
        debugLog().warn("{} could not be read ({}) nor moved aside ({}); started a fresh one",
                        kProgressFileName, why, aside);
    }
    progressChanged.raise();
}

void LPGameSettings::settle(GameData& d) {
    // In memory only: the file takes the repairs with the next real change.
    if (d.coins < 0) {
        // Logged before the repair, so the message shows the value that was found.
        debugLog().info("{}: {} coins read as 0", kFileName, d.coins);
        d.coins = 0;
    }
    if (d.playcount < 0) {
        debugLog().info("{}: a play count of {} read as 0", kFileName, d.playcount);
        d.playcount = 0;
    }
    if (!d.unlockedLevels.Contains({0, 0})) {
        debugLog().info("{}: the first level was not unlocked; it is now", kFileName);
        d.unlockedLevels.Add({0, 0});
    }
}

void LPGameSettings::Reset() {
    // Delete takes away kFileName alone, not the second record's file. The events from replaceData
    // come before the save here, unlike in the setters.
    Delete();
    replaceData(GameData(defaultCoinsAmount, now()));
    Save();
}

void LPGameSettings::Delete() {
    FileSystem* fs = files();
    if (!fs || !fs->exists(kFileName)) return;
    if (const FileStatus s = fs->remove(kFileName); !s)
        debugLog().warn("{} not deleted ({})", kFileName, s.error);
}

// ---------------------------------------------------------------------------------------------
// Progress

namespace {
LPSelectedLevel selected() {
    // Reads the chapter selection alone: while dailyDay is set this still names the chapter level,
    // not the daily puzzle.
    return LPGameManager::instance ? LPGameManager::instance->selectedLevel : LPSelectedLevel{};
}
}  // namespace

bool LPGameSettings::AddCompletedLevel() {
    const LPSelectedLevel sl = selected();
    // Saturates rather than overflowing a very long-lived record.
    if (data.playcount < std::numeric_limits<std::int32_t>::max()) setPlaycount(data.playcount + 1);
    if (data.completedLevels.Contains(sl)) return false;
    data.completedLevels.Add(sl);
    // After the last level Next() wraps to (0, 0), which UnlockNextLevel does not add again when
    // it is already there. It does not save either; the call below writes both lists.
    UnlockNextLevel(LPGameManager::instance ? LPGameManager::instance->Next() : LPSelectedLevel{});
    Save();
    return true;
}

bool LPGameSettings::IsLevelCompleted() const {
    return IsLevelCompleted(selected());
}

bool LPGameSettings::IsLevelCompleted(LPSelectedLevel sl) const {
    return data.completedLevels.Contains(sl);
}

void LPGameSettings::UnlockNextLevel(LPSelectedLevel level) {
    if (!data.unlockedLevels.Contains(level)) data.unlockedLevels.Add(level);
}

bool LPGameSettings::IsLevelUnLocked(LPSelectedLevel level) const {
    return data.unlockedLevels.Contains(level);
}

float LPGameSettings::GameCompletedInPercent() const {
    const LPGameManager* manager = LPGameManager::instance;
    const int levels = manager ? manager->levelCount : 0;
    if (levels <= 0) return 0.0f;
    // Distinct levels the game ships: a save may repeat entries or name levels it lacks.
    std::vector<std::pair<std::int32_t, std::int32_t>> done;
    done.reserve(data.completedLevels.Count());
    const auto& chapters = manager->chapters;
    for (const LPSelectedLevel& l : data.completedLevels.items) {
        if (l.chapter >= 0 && static_cast<std::size_t>(l.chapter) < chapters.size() &&
            l.level >= 0 &&
            static_cast<std::size_t>(l.level) <
                chapters[static_cast<std::size_t>(l.chapter)].levels.size())
            done.emplace_back(l.chapter, l.level);
    }
    // unique only merges neighbours, so the pairs are sorted first. Entries (0, 0), (0, 0) and one
    // the game lacks leave 1; with 4 levels the result is 0.25, a share and not a percentage.
    std::sort(done.begin(), done.end());
    const auto distinct = std::unique(done.begin(), done.end()) - done.begin();
    const float share = static_cast<float>(distinct) / static_cast<float>(levels);
    return std::clamp(share, 0.0f, 1.0f);
}

int LPGameSettings::DaysSinceLastPlayed() const {
    const std::int64_t elapsed = timestamp::ticks(now()) - timestamp::ticks(data.lastPlayedDate);
    // Counts full 24-hour spans, not dates: 47 hours give 1, and 23:00 to 01:00 gives 0. A clock
    // set back 30 hours gives -1.
    const std::int64_t days = elapsed / timestamp::kTicksPerDay;  // truncates toward zero
    return static_cast<int>(std::clamp<std::int64_t>(days, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

void LPGameSettings::UpdateLastPlayedTime() {
    // In memory only; this does not save by itself.
    data.lastPlayedDate = now();
}

void LPGameSettings::ApplyDefaultFont(std::string& labelFont) const {
    // With no levelFont set, the label keeps the font it has.
    if (!levelFont.empty()) labelFont = levelFont;
}

void LPGameSettings::ApplyDefaultFont(
    const std::function<void(const std::string&)>& setFont) const {
    // setFont may be an empty std::function, and calling one would throw.
    if (!levelFont.empty() && setFont) setFont(levelFont);
}

}  // namespace lp
