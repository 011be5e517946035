#pragma once
// The bonus jar on the gameplay screen. Bonus words (further words the wheel spells, listed
// with the level) drop into it; every bonusWordsPerReward of them pay bonusReward coins,
// which fly from the jar to the coin counter. A tap on it shows the level's bonus words.
// The count toward the next reward and each unfinished level's bonus words live in the
// settings service's second record (progress.json), saved with every word.

#include <string>
#include <vector>

#include "core/cell.h"
#include "core/level_data.h"
#include "platform/tween.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class Image;
class LPPopup;
class Text;

// The popup listing the level's bonus words found so far and the jar's progress.
class LPBonusJarPopup : public Component {
  public:
    // Scene data: on this view and its panel.
    LPPopup* popup = nullptr;
    Text* words = nullptr;
    Text* progress = nullptr;
    float fontSize = 50.0f;  // of the words, while they are few

    static constexpr const char* kNoneYet = "None yet: spell other words from the wheel";
    static constexpr const char* kNoneHere = "This wheel spells no other words";

    // `inLevel`: how many bonus words the level has (none: the popup says so).
    void Show(const std::vector<std::string>& found, int jar, int perReward, int reward,
              std::size_t inLevel = 1);
};

class LPBonusJar : public Component {
  public:
    // Scene data. The labels and the fill are parts of the jar; the popup is on the same
    // scene's popups root, which goes only with the scene. Flights and landings are bound to
    // views that go with them.
    int bonusWordsPerReward = 10;
    int bonusReward = 25;
    Text* count = nullptr;                    // "7/10"
    Image* fill = nullptr;                    // radial: the share of the way to the next reward
    Text* cue = nullptr;                      // "Already found", a moment over the jar
    Color wordColor{1.0f, 1.0f, 1.0f, 1.0f};  // the flying word's colour
    LPBonusJarPopup* popup = nullptr;
    float flySeconds = 0.45f;

    static constexpr const char* kAlreadyFound = "Already found";

    enum class Result { Counted, Rewarded, AlreadyFound };
    // A bonus word of the level was released; it flies from `from` (the word label, may be
    // null) into the jar. Counted and saved at once; the jar shows it when the word lands.
    Result Offer(const std::string& word, const View* from);
    // The level is complete: its bonus words are let go, the jar keeps its count.
    void LevelCompleted();
    // Restores the jar and what the level's earlier visits found (on creation, for the
    // selected level). Saved words that are no longer all bonus words of `data` (a changed
    // level file) are dropped together.
    void Load(LPSelectedLevel level, const LPLevelData& data);
    void OnTap();

    int jar() const { return _jar; }
    const std::vector<std::string>& found() const { return _found; }

  protected:
    void awake() override;

  private:
    void show(int inJar);
    void pulse();
    void flyWord(const std::string& word, const View* from, bool rewarded);
    void flyCoins();
    void alreadyFound();
    void save();
    View& flightLayer();

    LPSelectedLevel _level;
    std::size_t _inLevel = 0;  // the level's bonus words
    int _jar = 0;
    std::vector<std::string> _found;
    Vec3 _rest{0.0f};
    Tween _cueTween;
    Tween _pulseTween;
};

}  // namespace lp
