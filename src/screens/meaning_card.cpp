/*
 * Looks words up in a table that is loaded on the first request, and shows the answer on a card.
 * Show hands the first word to Find, which answers at once when the table is loaded and otherwise
 * queues the callback until Arrived runs. The answer either goes to Present or sends the card on
 * to the next word. The counter _asked ties an answer to the Show that wanted it, so a later Show
 * or Hide makes it void.
 */
#include "screens/meaning_card.h"

#include "platform/asset_requests.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace lp {

// ---- LPWordMeanings

LPWordMeanings* LPWordMeanings::instance = nullptr;

void LPWordMeanings::awake() {
    // The first copy stays for the run; a second one destroys its own view and leaves `instance`
    // alone.
    if (instance && instance != this) {
        view().destroy();
        return;
    }
    view().markPersistent();
    instance = this;
}

void LPWordMeanings::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the copy that stays.
    if (instance == this) instance = nullptr;
}

void LPWordMeanings::Find(const std::string& word, Found found) {
    if (!found) return;
    if (_state == State::Loaded) {
        found(_table.Find(word));
        return;
    }
    // Queued before the state is tested: a call made during loading joins the request under way,
    // and the path without assets is answered through Arrived too.
    _waiting.emplace_back(word, std::move(found));
    if (_state == State::Loading) return;
    AssetRequests* assets = runtime().services().assets;
    if (!assets) {
        Arrived(std::nullopt);
        return;
    }
    // Set before the request goes out, or an answer delivered inside request() would have its
    // result overwritten by Loading.
    _state = State::Loading;
    const ViewHandle self = view().handle();
    Runtime* rt = &runtime();
    assets->request(path, WordMeanings::kMaxFileBytes,
                    [self, rt](std::optional<std::string> bytes) {
                        // The answer may come after the run has let go of us.
                        View* v = rt->resolve(self);
                        if (auto* m = v ? v->getComponent<LPWordMeanings>() : nullptr)
                            m->Arrived(std::move(bytes));
                    });
}

void LPWordMeanings::Arrived(std::optional<std::string> bytes) {
    if (bytes) {
        _table = WordMeanings::Parse(*bytes);
        _state = State::Loaded;
    } else {
        _state = State::Idle;  // offline before the first fetch: try again next time
    }
    // The list is emptied before the callbacks run, because a callback may call Find again, as a
    // card does for its next word. After a failure that call queues a new entry, which must not
    // land in the list being walked.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& [word, found] : waiting) found(bytes ? _table.Find(word) : nullptr);
}

// ---- LPMeaningCard

namespace {
constexpr float kPopSeconds = 0.2f;
}

void LPMeaningCard::awake() {
    _fader = view().getComponent<GroupFader>();
    view().setLocalScale(Vec3(0.0f));
}

std::string LPMeaningCard::BodyText(const WordMeaning& meaning) {
    std::string text;
    if (!meaning.base.empty()) text = "from " + meaning.base;
    for (const WordMeaning::Sense& s : meaning.senses) {
        if (!text.empty()) text += "\n";
        text += std::string(WordMeaning::PartOfSpeech(s.pos)) + " \u00B7 " + s.gloss;
    }
    return text;
}

void LPMeaningCard::Show(std::vector<std::string> words) {
    const int asked = ++_asked;
    // Also where a chain of words without meanings ends: the last one calls Show with an empty
    // list, which hides the card.
    if (!LPWordMeanings::instance || words.empty()) {
        Hide();
        return;
    }
    const ViewHandle self = view().handle();
    Runtime* rt = &runtime();
    const std::string word = words.front();
    words.erase(words.begin());
    LPWordMeanings::instance->Find(
        word, [self, rt, asked, word, rest = std::move(words)](const WordMeaning* meaning) {
            View* v = rt->resolve(self);
            auto* card = v ? v->getComponent<LPMeaningCard>() : nullptr;
            // If this Show took number 5, a further Show or Hide makes _asked 6, and the answer
            // still carrying 5 is dropped.
            if (!card || card->_asked != asked) return;
            if (meaning)
                card->Present(word, *meaning);
            else
                card->Show(rest);  // nothing to say about this one: the next, if any
        });
}

void LPMeaningCard::Present(const std::string& word, const WordMeaning& meaning) {
    _word = word;
    if (title) title->setText(word);
    if (body) body->setText(BodyText(meaning));
    _showing = true;
    if (_fader) {
        _fader->setAlpha(1.0f);
        _fader->setInteractable(true);
        _fader->setBlocksInput(true);
    }
    runtime().tweens().cancelAll(view());
    view().setLocalScale(Vec3(0.6f));
    runtime().tweens().scale(view(), Vec3(1.0f), kPopSeconds).setEase(Ease::easeOutBack);
}

void LPMeaningCard::Hide() {
    ++_asked;  // an answer still on its way is no longer wanted
    if (!_showing) return;
    _showing = false;
    _word.clear();
    if (_fader) {
        _fader->setAlpha(0.0f);
        _fader->setInteractable(false);
        _fader->setBlocksInput(false);
    }
    // A pop still running would go on writing the scale and bring the card back.
    runtime().tweens().cancelAll(view());
    view().setLocalScale(Vec3(0.0f));
}

void LPMeaningCard::OnPointerClick(PointerEventData& /*data*/) {
    Hide();
}

}  // namespace lp
