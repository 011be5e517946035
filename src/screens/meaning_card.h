#pragma once
// What a found word means: LPWordMeanings loads the meanings file the first time a card asks
// for it (through the runtime's on-demand assets: a file read on the desktop, a fetch in the
// browser) and keeps it for the run; LPMeaningCard is the small card over the crossword that
// shows one word's part of speech and first senses. It sits on its own panel, which a tap
// closes; while it shows, the crossword stays in view and takes taps.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/word_meanings.h"
#include "platform/input.h"
#include "platform/view.h"

namespace lp {

class GroupFader;
class Text;

class LPWordMeanings : public Component {
  public:
    static LPWordMeanings* instance;
    std::string path = "meanings/meanings.tsv";  // scene data: under the assets

    using Found = std::function<void(const WordMeaning* meaning)>;
    // Calls `found` with the word's meaning, or with null when it has none or the file cannot
    // be had. The first call asks for the file; calls made while it loads wait for it. A file
    // that could not be had is asked for again by the next call.
    void Find(const std::string& word, Found found);
    bool loaded() const { return _state == State::Loaded; }
    std::size_t words() const { return _table.size(); }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    enum class State { Idle, Loading, Loaded };
    void Arrived(std::optional<std::string> bytes);

    State _state = State::Idle;
    WordMeanings _table;
    std::vector<std::pair<std::string, Found>> _waiting;
};

class LPMeaningCard : public Component, public PointerClickHandler {
  public:
    // Scene data; the component sits on the card's panel, with a group fader. The labels are
    // children of the panel. A meaning that arrives late finds the card by its handle.
    Text* title = nullptr;
    Text* body = nullptr;

    // Looks the word up and shows the card; a word without a meaning shows none.
    void Show(const std::string& word) { Show(std::vector<std::string>{word}); }
    // The first of the words that has a meaning (a tile where words cross); none: no card.
    void Show(std::vector<std::string> words);
    void Hide();
    bool showing() const { return _showing; }
    const std::string& word() const { return _word; }

    // "from den" when the word is an inflection, then one line per sense:
    // "noun · a dull persistent pain".
    static std::string BodyText(const WordMeaning& meaning);

    void OnPointerClick(PointerEventData& data) override;

  protected:
    void awake() override;

  private:
    void Present(const std::string& word, const WordMeaning& meaning);

    GroupFader* _fader = nullptr;  // on this view (awake)
    bool _showing = false;
    std::string _word;
    int _asked = 0;  // the latest Show; an older answer arriving late is dropped
};

}  // namespace lp
