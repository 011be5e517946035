// A level's progress kept across closing, a kill and the menu: the gameplay screen's hooks
// between the crossword and the second record.
#include <spdlog/spdlog.h>

#include "crossword/crossword.h"
#include "gameplay/gameplay.h"
#include "platform/device.h"
#include "platform/runtime.h"
#include "progress/game_settings.h"
#include "progress/save_notice.h"
#include "screens/level_completed.h"

namespace lp {

void LPGamePlay::RestoreLevelProgress() {
    _keepsProgress = false;
    LPGameSettings* settings = LPGameSettings::instance;
    if (!keepLevelProgress || !crossword || !settings) return;
    if (const LevelInProgress* saved = settings->progressRecord().level(_progressLevel)) {
        // A level file changed since the save: the old state is dropped whole.
        if (!crossword->RestoreProgress(*saved)) {
            debugLog().info("the saved progress of level {} no longer fits it; dropped",
                            ProgressRecord::LevelKey(_progressLevel));
            // Found words and paid hints gone without a word would look like a lost save.
            ShowSaveNotice(runtime(),
                           "The saved progress of this level no longer fits it; it starts afresh.",
                           kSaveNewsSeconds);
            settings->UpdateProgress([&](ProgressRecord& r) { r.clearLevel(_progressLevel); });
        }
    }
    _keepsProgress = true;
    // Ends with this controller, whichever of the two goes first at the teardown.
    _progressChanged = crossword->EventProgressChanged.subscribe([this] { SaveLevelProgress(); });
}

void LPGamePlay::SaveLevelProgress() {
    LPGameSettings* settings = LPGameSettings::instance;
    if (!_keepsProgress || !crossword || !settings) return;
    if (crossword->completed()) {
        // The completion goes to settings.dat first: a crash between the two writes then
        // leaves a completed level, never a level neither completed nor in progress.
        if (levelCompleted) levelCompleted->RecordCompletion();
        settings->UpdateProgress([&](ProgressRecord& r) { r.clearLevel(_progressLevel); });
        _keepsProgress = false;
        return;
    }
    LevelInProgress board = crossword->Progress();
    settings->UpdateLevelProgress(_progressLevel, [&](LevelInProgress& s) {
        board.bonusWords = std::move(s.bonusWords);  // the bonus jar's own
        s = std::move(board);
    });
}

}  // namespace lp
