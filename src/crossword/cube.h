#pragma once
// One crossword tile: hides its letter until a found word drops a letter object into it or a
// hint pops the letter up in its own label, and may carry a coin that flies to the coin
// counter when the tile is first revealed.

#include <functional>
#include <memory>
#include <optional>

#include "core/cell.h"
#include "core/level_data.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

class GroupFader;
class Text;
struct Template;

// The letter object that drops into a tile when its word is found.
class LPCubeLetter : public Component {
  public:
    Text* text = nullptr;  // scene data: in the letter's own subtree

    // Fades in and settles at the tile's centre in 0.5 s.
    void Appear();
    // In place at once: a tile restored open.
    void Shown();

  protected:
    void awake() override;

  private:
    GroupFader* _canvasGroup = nullptr;  // on this view (awake)
};

class LPCube : public Component {
  public:
    // Scene data.
    Text* cubeText = nullptr;  // a child of the tile
    std::shared_ptr<const Template> letterTemplate;
    ViewHandle coin;  // the coin icon; may be absent, and is destroyed once collected
    // Lays the tile's own children out for its rectangle (the template's look); optional.
    std::function<void(LPCube& cube, Vec2 size)> fitContent;

    LPCell cell;

    void Loaded(LPCell cell, Vec3 position, Vec2 size, const LPCubeData& data);
    // Reveal by a found word.
    void Appear();
    // Three rounds of 12, 6 and 0 units about the current position, 0.42 s in all.
    void Shake(bool vertical);

    bool showHint() const { return _showHint; }
    // true: the hint reveal (letter pops up in cubeText, coin flies, "hint" plays).
    void setShowHint(bool value);
    void setEnableCoin(bool value);

    // Coin notes played since the app started; each coin sounds the next note of the scale.
    static int coinNotesPlayed() { return _coinIdx; }

    // Level progress (crossword_progress.cpp). Told when a hint opens this tile or its coin
    // lands; set by the crossword.
    std::function<void()> progressChanged;
    bool openedByHint() const { return _hinted; }
    bool coinCollected() const { return _coinCollected; }
    bool hasCoin() const { return _data && _data->feature == LPCubeFeature::Coin; }
    // A saved state back on the tile, without reveal, pop, particle or sound.
    void RestoreOpen();
    void RestoreHint();
    void RestoreCoinCollected();  // the coin is gone and not paid again
    // An open tile whose coin never landed (the game stopped mid-flight): it flies now.
    void CollectOpenCoin();

  private:
    void CreateLetter(bool animate = true);
    void CoinAnimation();
    void coinLanded();
    void HintParticle();
    void AddAudioSource();
    void PlayEffect();
    View* coinView() const;

    std::optional<LPCubeData> _data;
    bool _showHint = false;
    bool _enableCoin = false;
    bool _hinted = false;         // opened by a hint (a later word may open it too)
    bool _coinCollected = false;  // its coin landed on the counter
    static inline int _coinIdx = 0;
};

}  // namespace lp
