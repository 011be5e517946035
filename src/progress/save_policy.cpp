// How the settings service reads and writes its file when things go wrong.
//
// - A file the game cannot open for a reason of the device (permission, I/O) is not damage:
//   nothing is moved or written this run, and the player is told. progress.json too: saving
//   settings.dat alone would leave its digest and the levels in progress behind.
// - A data folder another copy of the game holds is read, never written, and the player is
//   told.
// - A file that does not decode is moved aside (never deleted); the backup (the previous good
//   save) takes its place when it reads back whole, else a fresh record.
// - A file the reader had to fill in or skip something of is kept as read before anything
//   replaces it. When it also differs from the last file this game wrote (its digest is
//   kept in the second record) the damage is the format's blind spot: it is set aside and the
//   backup used instead. So is a changed file that reads whole but holds what no save of the
//   game holds (save_checks.h: a level the game lacks, a level twice, a count below zero),
//   which is what a flipped bit in a level number gives. A file edited on purpose
//   (lumopath-save write) differs but reads whole and plausible, so it loads as it is.
#include <cstdio>
#include <span>

#include <spdlog/spdlog.h>

#include "platform/device.h"
#include "platform/runtime.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "progress/nrbf.h"
#include "progress/save_checks.h"
#include "progress/save_notice.h"

namespace lp {

namespace {

// FNV-1a, 64 bits: enough to tell a changed file from the one written, which is all it is for.
std::string digestOf(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    char text[32];
    std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(h));
    return text;
}

bool deviceProblem(const FileRead& r) {
    return r.problem == FileProblem::Denied || r.problem == FileProblem::Io;
}

}  // namespace

std::string LPGameSettings::stampedName(const std::string& fileName,
                                        const std::string& infix) const {
    // asideName() is "<file>.unreadable-YYYYMMDD-HHMMSS[-n]"; the same stamp, another infix.
    const std::string aside = asideName(fileName);
    const std::size_t from = fileName.size() + std::string(".unreadable-").size();
    const std::string base = fileName + infix + aside.substr(from, 15);
    std::string name = base;
    FileSystem* fs = files();
    for (int n = 2; fs && fs->exists(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::optional<std::string> LPGameSettings::storedDigest() {
    if (progress_.settingsDigest.empty()) return std::nullopt;
    return progress_.settingsDigest;
}

void LPGameSettings::storeDigest(const std::string& digest) {
    if (progress_.settingsDigest == digest) return;
    progress_.settingsDigest = digest;
    SaveProgress();  // nothing the player sees changed: no progressChanged
}

bool LPGameSettings::keepAsRead(const std::string& fileName) {
    FileSystem* fs = files();
    // A folder another copy holds is not written, and that copy keeps the file as it is.
    if (!fs || readOnly_ || !fs->readOnlyReason().empty()) return false;
    const std::string kept = stampedName(fileName, ".as-read-");
    if (const FileStatus s = fs->preserve(fileName, kept); !s) {
        debugLog().warn("{} needed filling in and could not be kept as read ({})", fileName,
                        s.error);
        return false;
    }
    debugLog().info("{} needed filling in; the file as read is kept as {}", fileName, kept);
    return true;
}

namespace {
// What the screen has room for: the cause, without the paths the log line gives.
std::string shortCause(const std::string& error) {
    const auto colon = error.rfind(": ");
    return colon == std::string::npos ? error : error.substr(colon + 2);
}
}  // namespace

void LPGameSettings::stopSaving(const std::string& why, const std::string& onScreen) {
    readOnly_ = true;
    saveNotice_ = "Progress is not being saved: " + onScreen + ".";
    debugLog().warn("{}; this run plays on without saving", why);
    ShowSaveNotice(runtime(), saveNotice_);
}

const std::vector<LPChapterData>& LPGameSettings::knownChapters() const {
    static const std::vector<LPChapterData> none;
    return LPGameManager::instance ? LPGameManager::instance->chapters : none;
}

std::optional<GameData> LPGameSettings::readBackup() {
    FileSystem* fs = files();
    if (!fs || !fs->exists(kBackupFileName)) return std::nullopt;
    const FileRead r = fs->readAtMost(kBackupFileName, kNrbfMaxStreamBytes);
    if (!r) return std::nullopt;
    DecodeResult d = DecodeGameData(r.bytes, GameData(defaultCoinsAmount, now()));
    if (!d.data || !d.notes.empty() || !SaveOddity(*d.data, knownChapters()).empty())
        return std::nullopt;
    return std::move(d.data);
}

void LPGameSettings::loadRecord() {
    FileSystem* fs = files();
    readOnly_ = false;
    fileIsGood_ = false;
    if (fs && !fs->readOnlyReason().empty())
        stopSaving(fs->readOnlyReason(), "another copy of the game is open");
    else if (!progressUnread_.empty())
        stopSaving(std::string(kProgressFileName) + " cannot be read (" + progressUnread_ + ")",
                   std::string(kProgressFileName) + " cannot be read (" +
                       shortCause(progressUnread_) + ")");
    // What a save cut short by a crash left behind; the file itself is whole either way.
    if (fs && !readOnly_) {
        int stale = 0;
        for (const char* name : {kFileName, kBackupFileName})
            stale += fs->removeStaleTemporaries(name);
        if (stale > 0)
            debugLog().info("removed {} temporary file(s) of an interrupted save", stale);
    }
    if (!fs || !fs->exists(kFileName)) {
        // Gone (deleted by hand or by a cleaner, a link to nowhere) while the save before it
        // is still there: a fresh record would lose every level, and the next save but one
        // would take the backup with it.
        if (std::optional<GameData> backup = fs ? readBackup() : std::nullopt) {
            debugLog().warn("{} is missing; went back to {}", kFileName, kBackupFileName);
            settle(*backup);
            replaceData(std::move(*backup));
            if (!readOnly_) Save();
            return;
        }
        if (readOnly_) {
            replaceData(GameData(defaultCoinsAmount, now()));
            return;
        }
        Reset();
        return;
    }
    const FileRead read = fs->readAtMost(kFileName, kNrbfMaxStreamBytes);
    if (!read && deviceProblem(read)) {
        // Not the file's fault: keep it as it is, play on what the backup holds (or a fresh
        // record) and write nothing, so nothing is lost once the cause is mended.
        if (!readOnly_)
            stopSaving(std::string(kFileName) + " cannot be read (" + read.error + ")",
                       std::string(kFileName) + " cannot be read (" + shortCause(read.error) + ")");
        std::optional<GameData> backup = readBackup();
        GameData record = backup ? std::move(*backup) : GameData(defaultCoinsAmount, now());
        settle(record);
        replaceData(std::move(record));
        return;
    }
    std::string why = read.error;
    if (read) {
        DecodeResult decoded = DecodeGameData(read.bytes, GameData(defaultCoinsAmount, now()));
        if (decoded.data) {
            for (const std::string& n : decoded.notes) debugLog().info("{}: {}", kFileName, n);
            const std::string digest = digestOf(read.bytes);
            const std::optional<std::string> written = storedDigest();
            const bool changed = written && *written != digest;
            // Not the file the game last wrote, and holding what no save of the game holds:
            // damage in a value, which the stream itself cannot show.
            const std::string oddity = changed && decoded.notes.empty()
                                           ? SaveOddity(*decoded.data, knownChapters())
                                           : std::string();
            if ((decoded.notes.empty() && oddity.empty()) || readOnly_) {
                fileIsGood_ = decoded.notes.empty() && oddity.empty();
                settle(*decoded.data);
                replaceData(std::move(*decoded.data));
                return;
            }
            // The next save would make what was filled in or mended final. Keep what was read.
            const std::string what = oddity.empty() ? std::string("needed filling in")
                                                    : "holds what no save does (" + oddity + ")";
            const std::string kept = stampedName(kFileName, ".as-read-");
            const FileStatus keptStatus = fs->preserve(kFileName, kept);
            if (changed) {
                if (std::optional<GameData> backup = readBackup()) {
                    debugLog().warn(
                        "{} is not the file the game last wrote and {}; kept as {} and went back "
                        "to {}",
                        kFileName, what, keptStatus ? kept : keptStatus.error, kBackupFileName);
                    settle(*backup);
                    replaceData(std::move(*backup));
                    ShowSaveNotice(runtime(),
                                   "Saved progress was damaged; " +
                                       (keptStatus ? "it is kept as " + kept + " and " : "") +
                                       "the save before it was loaded.",
                                   kSaveNewsSeconds);
                    if (keptStatus) Save();
                    return;
                }
            }
            if (keptStatus)
                debugLog().warn("{} {}; the file as read is kept as {}", kFileName, what, kept);
            else
                debugLog().warn("{} {} and could not be kept as read ({})", kFileName, what,
                                keptStatus.error);
            settle(*decoded.data);
            replaceData(std::move(*decoded.data));
            // Without a copy, saving would overwrite the only one: this run writes nothing.
            if (!keptStatus)
                stopSaving(std::string(kFileName) + " could not be kept as read",
                           std::string(kFileName) + " could not be copied first");
            return;
        }
        why = decoded.error.empty() ? "not a save file" : decoded.error;
    }
    if (readOnly_) {
        std::optional<GameData> backup = readBackup();
        replaceData(backup ? std::move(*backup) : GameData(defaultCoinsAmount, now()));
        return;
    }
    // Keep the bad file for a look later and go on with the backup or a fresh record.
    const std::string aside = asideName(kFileName);
    FileStatus moved = fs->rename(kFileName, aside);
    if (!moved && read) moved = fs->atomicReplace(aside, read.bytes);
    std::optional<GameData> backup = readBackup();
    const bool fromBackup = backup.has_value();
    GameData record = fromBackup ? std::move(*backup) : GameData(defaultCoinsAmount, now());
    if (fromBackup) settle(record);
    replaceData(std::move(record));
    const std::string started =
        fromBackup ? std::string("went back to ") + kBackupFileName : "started a fresh record";
    // The player is told too: a game back at its start with no word looks like lost progress.
    const std::string onScreen =
        fromBackup ? "the save before it was loaded" : "a new game started";
    if (moved) {
        debugLog().warn("{} could not be read ({}); moved to {} and {}", kFileName, why, aside,
                        started);
        ShowSaveNotice(
            runtime(),
            "Saved progress could not be read; it is kept as " + aside + " and " + onScreen + ".",
            kSaveNewsSeconds);
        Save();
    } else {
        // Saving now would overwrite the only copy; the next change saves.
        debugLog().warn("{} could not be read ({}) nor moved aside ({}); {}", kFileName, why,
                        moved.error, started);
        ShowSaveNotice(runtime(), "Saved progress could not be read; " + onScreen + ".",
                       kSaveNewsSeconds);
    }
}

bool LPGameSettings::writeRecord() {
    FileSystem* fs = files();
    if (readOnly_) return false;  // said once, on screen and in the log
    FileStatus status = FileStatus::failure("no data directory");
    std::vector<std::uint8_t> bytes = EncodeGameData(data);
    if (fs) {
        // The file about to be replaced is the last good save: it becomes the backup.
        if (fileIsGood_) {
            if (const FileStatus kept = fs->preserve(kFileName, kBackupFileName); !kept)
                debugLog().debug("{} not kept ({})", kBackupFileName, kept.error);
        }
        status = fs->atomicReplace(kFileName, bytes);
    }
    if (!status) {
        // One line per run of failures, not one per coin.
        if (failedSaves_ == 0) {
            debugLog().warn(
                "{} not saved ({}); progress is kept in memory and saved again on "
                "the next change",
                kFileName, status.error);
            if (fs) {
                saveNotice_ = "Progress is not being saved: " + std::string(kFileName) +
                              " cannot be written (" + shortCause(status.error) + ").";
                ShowSaveNotice(runtime(), saveNotice_);
            }
        }
        ++failedSaves_;
        return false;
    }
    fileIsGood_ = true;
    storeDigest(digestOf(bytes));
    if (failedSaves_ > 0) {
        debugLog().info("{} saved again after {} failed attempts", kFileName, failedSaves_);
        failedSaves_ = 0;
        saveNotice_.clear();
        ShowSaveNotice(runtime(), {});
    }
    return true;
}

}  // namespace lp
