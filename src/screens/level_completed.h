#pragma once
// The level-complete overlay: records the completion, shows the level that was completed, a
// ring that fills for the chapter ("Morning Dew · 6 / 25") around the share of the whole game
// done so far, offers a full-screen ad on every n-th completion, and leads on to the next
// level (or to the menu when the chapter changes). It lives hidden in the gameplay scene and
// is shown once per level.

#include <functional>
#include <string>

#include "platform/tween.h"
#include "platform/types.h"
#include "platform/view.h"

namespace lp {

struct DailyFinish;
class GroupFader;
class Image;
class LPChapterCelebration;
class Text;

// The completion ring: a radially filled image for the chapter, the game's share as a
// percentage inside it, and the chapter's count above.
class LPDiagramma : public Component {
  public:
    // Scene data: parts of the ring.
    Image* progress = nullptr;
    Text* label = nullptr;
    Text* chapter = nullptr;  // "Morning Dew · 6 / 25" (may be missing)

    float value() const { return _value; }
    // Clamped to 0..1; the label shows it as a percentage with two decimals ("37.50%"). The
    // ring follows it until a chapter is shown.
    void setValue(float v);
    // Counts from the shown value to `v` over `duration` seconds.
    Tween SetValue(float v, float duration);

    // The chapter's part: the ring fills to done / total as the share counts.
    void ShowChapter(const std::string& name, int done, int total);
    float chapterValue() const { return _chapterValue; }

  private:
    float _value = 0.0f;
    float _chapterValue = 0.0f;
    float _chapterTarget = -1.0f;  // < 0: no chapter shown, the ring follows the share
    float _countFrom = 0.0f;
    float _countTo = 0.0f;
};

class LPLevelCompleted : public Component {
  public:
    // Scene data: set before the component wakes (build it inside a creation batch). Parts of
    // the overlay, which goes whole, and their tweens are bound to them; the celebration is
    // the overlay's sibling on the same canvas.
    View* diagramma = nullptr;
    View* title = nullptr;
    View* completed = nullptr;
    View* next = nullptr;
    // Shown before moving on from the completion that finished a chapter, or a replay of its
    // last level (may be missing).
    LPChapterCelebration* celebration = nullptr;
    // The daily puzzle's streak and reward, under the level text (may be missing).
    Text* streak = nullptr;
    // Coins for the completion that finishes a chapter (every level of it completed).
    int chapterReward = 50;

    // Shows the overlay and records the completion, unless RecordCompletion already did.
    void Appear();
    // Records the completion now (play count, completed list, unlock, save), so that a game
    // ended before the overlay shows keeps it; the next Appear then records nothing more.
    void RecordCompletion();
    void Disappear(std::function<void()> callback);
    // Bound to the next button. Only the first press of a completion counts.
    void OnNext();
    // Escape (and a phone's back): to the menu, as from a level. Shares OnNext's guard.
    void OnMenu();
    // The chapter reward this completion paid (0: none).
    int rewardPaid() const { return _rewardPaid; }

    bool enable() const { return _enable; }
    void setEnable(bool value);
    bool showButtons() const { return _showButtons; }
    void setShowButtons(bool value);

    // "Streak 3   +<coins>" after a daily puzzle.
    static std::string StreakLine(const DailyFinish& finish);

    // The point where the camera's ray through a world position meets the plane z.
    Vec3 GetWorldPositionOnPlane(Vec3 position, float z) const;

    // Where the three moving parts rest and hide (read at creation).
    Vec3 startCompleted() const { return _startCompleted; }
    Vec3 endCompleted() const { return _endCompleted; }
    Vec3 startNext() const { return _startNext; }
    Vec3 endNext() const { return _endNext; }
    Vec3 startTitle() const { return _startTitle; }
    Vec3 endTitle() const { return _endTitle; }

  protected:
    void awake() override;

  private:
    void Loaded();
    void ButtonAction(View* obj, Vec3 moveFrom, Vec3 moveTo, float scaleFrom, float scaleTo);
    Tween Move(View& obj, Vec3 from, Vec3 to, float duration);
    Tween Scale(View& obj, float from, float to, float duration);
    void DiagrammaAction(View* obj, bool appear);
    void SetLevelInfo();
    void ShowChapterOn(LPDiagramma& diagram);
    void ShowAd();

    bool _recorded = false;  // by RecordCompletion, for the next Appear
    int _rewardPaid = 0;
    bool _chapterFinished = false;  // this completion finished its chapter
    Vec3 _startNext{0.0f};
    Vec3 _startCompleted{0.0f};
    Vec3 _endNext{0.0f};
    Vec3 _endCompleted{0.0f};
    Vec3 _startTitle{0.0f};
    Vec3 _endTitle{0.0f};
    GroupFader* _canvasGroup = nullptr;  // on this view (awake)
    bool _enable = false;
    bool _showButtons = false;
    bool _nextPressed = false;
};

}  // namespace lp
