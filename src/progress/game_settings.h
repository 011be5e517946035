#pragma once
// The settings and progress service: owns the live player record, saves it on every change
// that matters, and answers the progress questions of the menus. A singleton component of
// the first scene; a duplicate brought by a reloaded scene removes itself.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/level_data.h"
#include "platform/event.h"
#include "platform/view.h"
#include "progress/game_data.h"
#include "progress/progress_record.h"

namespace lp {

class FileSystem;
struct FileRead;

class LPGameSettings : public Component {
  public:
    static LPGameSettings* instance;
    static constexpr const char* kFileName = "settings.dat";
    // The second record: everything settings.dat has no member for (progress_record.h).
    static constexpr const char* kProgressFileName = "progress.json";

    // Scene data.
    std::int32_t defaultCoinsAmount = 0;
    std::int32_t hintPrice = 0;
    std::string supportEmail;
    std::int32_t showAdsOnEveryLevelCompl = 2;
    std::string levelFont;  // font name for the crossword letters; empty: labels keep theirs

    // The live record; after creation it always holds one (loaded or fresh).
    GameData data;

    // Raised after the stored coin total changed (whoever wrote it), with the new total.
    Event<int> coinsChanged;
    // Raised after music, sound or ads changed.
    Event<> switchesChanged;

    // Writing a new value saves before returning; the current value does nothing.
    bool music() const { return data.music; }
    void setMusic(bool value);
    bool sound() const { return data.sound; }
    void setSound(bool value);
    bool ads() const { return data.ads; }
    void setAds(bool value);
    std::int32_t playcount() const { return data.playcount; }
    void setPlaycount(std::int32_t value);
    std::int32_t coins() const { return data.coins; }
    // Every change of the total comes here: it saturates at 0 and at the int32 maximum.
    void setCoins(std::int64_t value);
    void addCoins(std::int64_t amount) { setCoins(std::int64_t{data.coins} + amount); }
    // A total as setCoins stores it.
    static std::int32_t CoinsInRange(std::int64_t value);

    // Writes the record through an atomic replace. On failure the record stays in memory
    // and the next save tries again; false then. The file it replaces becomes the backup
    // when it was a good save.
    bool Save();
    // Reads the save file, or Reset() when there is none. A file that cannot be read is
    // moved aside (never deleted) and the backup, else a fresh record, is saved. A record
    // read has the first level unlocked and no fewer than 0 coins or plays; nothing is
    // written for that. The rules for damage, for files the game cannot open and for a data
    // folder another copy uses are in save_policy.cpp.
    void Load();
    // Names beside the save file: the previous good save, the file as read when the reader
    // had to fill in or skip something (the digest of the last file this game wrote is kept
    // in the second record).
    static constexpr const char* kBackupFileName = "settings.dat.backup";
    static constexpr const char* kAsReadPrefix = "settings.dat.as-read-";
    // Why this run does not write the save file (shown on screen too); empty while it does.
    const std::string& saveNotice() const { return saveNotice_; }
    // Delete(), then a fresh record with defaultCoinsAmount coins, saved.
    void Reset();
    // Removes the save file; the record in memory stays.
    void Delete();

    // The second record, loaded on creation (fresh when missing or unreadable).
    const ProgressRecord& progressRecord() const { return progress_; }
    // Changes the second record and saves it before returning, through the same atomic
    // replace as settings.dat; nothing is written when `change` left it as it was. False
    // when the save failed (the change stays in memory and goes out with the next one).
    bool UpdateProgress(const std::function<void(ProgressRecord&)>& change);
    // UpdateProgress on one level's state (empty when it has none); a state left empty
    // removes the level's entry.
    bool UpdateLevelProgress(LPSelectedLevel level,
                             const std::function<void(LevelInProgress&)>& change);
    // Writes the second record; false on failure.
    bool SaveProgress();
    // Reads progress.json. Missing: a fresh record, written with its first change. Too
    // large or unreadable: moved aside (progress.json.unreadable-...) and a fresh record
    // saved. settings.dat is never touched by any of this.
    void LoadProgress();
    // Raised after the second record changed through UpdateProgress or LoadProgress.
    Event<> progressChanged;

    // Records the completion of the selected level (play count + 1, saved); true the first
    // time, which also unlocks the next level and saves again.
    bool AddCompletedLevel();
    bool IsLevelCompleted() const;
    bool IsLevelCompleted(LPSelectedLevel sl) const;
    // Appends to the unlocked list unless it is there; does not save.
    void UnlockNextLevel(LPSelectedLevel level);
    bool IsLevelUnLocked(LPSelectedLevel level) const;

    // Distinct completed levels of the game over all its levels, 0 to 1; 0 for a game
    // without levels.
    float GameCompletedInPercent() const;
    // Whole 24-hour periods since lastPlayedDate; negative when the clock went back.
    int DaysSinceLastPlayed() const;
    // lastPlayedDate = now, in memory only: it reaches the file with the next save.
    void UpdateLastPlayedTime();

    // Gives a label the level font when one is set; does nothing otherwise.
    void ApplyDefaultFont(std::string& labelFont) const;
    void ApplyDefaultFont(const std::function<void(const std::string&)>& setFont) const;

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    std::uint64_t now() const;
    FileSystem* files() const;
    // Swaps in a record and tells the listeners what changed.
    void replaceData(GameData fresh);
    // Mends a loaded record no game would write: coins below zero, the first level locked.
    void settle(GameData& loaded);
    std::string asideName(const std::string& fileName) const;
    // Moves a file the game cannot read out of the way; false when it could not, with the
    // reason in `aside` instead of the new name.
    bool setAside(const std::string& fileName, const FileRead& read, std::string& aside);

    // Load and save policy (save_policy.cpp).
    void loadRecord();
    bool writeRecord();
    // The game's chapters, as far as the level sequence knows them (none in some tests).
    const std::vector<LPChapterData>& knownChapters() const;
    // The backup's record when it reads back without a note or an oddity; nothing otherwise.
    std::optional<GameData> readBackup();
    // A free name "<fileName><infix><local time>" beside it.
    std::string stampedName(const std::string& fileName, const std::string& infix) const;
    std::optional<std::string> storedDigest();
    void storeDigest(const std::string& digest);
    // Copies `fileName` to "<fileName>.as-read-<local time>" before a save replaces it.
    bool keepAsRead(const std::string& fileName);
    // Stops saving for the rest of the run and tells the player why.
    void stopSaving(const std::string& why, const std::string& onScreen);

    int failedSaves_ = 0;
    bool readOnly_ = false;    // this run writes nothing into the data folder
    bool fileIsGood_ = false;  // the save file holds a good save (it may become the backup)
    std::string saveNotice_;
    ProgressRecord progress_;
    std::vector<std::uint8_t> progressOnDisk_;  // the bytes last written or read
    int failedProgressSaves_ = 0;
    std::string progressUnread_;  // why progress.json could not be read, for a device reason
};

}  // namespace lp
