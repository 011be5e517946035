/*
 * Finds the extra words a level's letters can spell and puts them into chapter files by editing
 * lines of text. updateChapterBonus runs the whole path: it strips the old lists, parses the
 * levels, calls bonusWordsFor on each and hands the lists to withBonusLines. That function edits
 * the original text, then parses both versions to prove that nothing else changed. Lists and
 * levels are matched by position throughout, so their order must stay the same. addBonusWords does
 * the search alone on chapters already in memory.
 */
#include "bonus.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "level_file.h"

namespace lp::levels {

std::vector<std::string> bonusWordLists() {
    const std::string dir = "/usr/share/dict/scowl/";
    std::vector<std::string> lists;
    // The size is the outer loop, so all three spellings of a more common size come before the
    // next size. loadDictionary takes a list's position as its tier.
    for (const char* size : {"10", "20", "35"})
        for (const char* kind : {"english", "american", "british"})
            lists.push_back(dir + kind + "-words." + size);
    return lists;
}

std::vector<std::u16string> bonusWordsFor(const LPLevelData& level, const Dictionary& dict) {
    const std::u16string wheel = LPLevelData::UnscrambledLetters(level.words);
    std::array<int, 26> have{};
    std::uint32_t mask = 0;
    for (const char16_t c : wheel) {
        // Both the count array and the mask have room for A to Z alone; any other character would
        // index outside them.
        if (c < u'A' || c > u'Z') continue;
        ++have[static_cast<std::size_t>(c - u'A')];
        mask |= 1u << (c - u'A');
    }
    std::vector<std::u16string> out;
    for (const DictWord& w : dict.words) {
        // Most words fail on a letter the wheel lacks: one test of the letter masks.
        if ((w.mask & ~mask) != 0 || w.text.size() > wheel.size()) continue;
        bool fits = true;
        // The mask can't see repeated letters. With the wheel STOP, the word TOTS passes the mask
        // and length tests but needs two T's where the wheel has one, so it fails here.
        for (std::size_t i = 0; i < 26 && fits; ++i) fits = w.counts[i] <= have[i];
        if (!fits) continue;
        std::u16string word(w.text.begin(), w.text.end());
        if (!level.ContainsWord(word)) out.push_back(std::move(word));
    }
    // The dictionary is in alphabetical order, so the words have to be sorted again to put the
    // shortest first.
    std::sort(out.begin(), out.end(), [](const std::u16string& a, const std::u16string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return out;
}

void addBonusWords(std::vector<LPChapterData>& chapters, const Dictionary& dict) {
    for (LPChapterData& c : chapters)
        for (LPLevelData& l : c.levels) l.bonus = bonusWordsFor(l, dict);
}

namespace {

std::string_view trimmedStart(std::string_view line) {
    const auto at = line.find_first_not_of(" \t");
    return at == std::string_view::npos ? std::string_view() : line.substr(at);
}

// The document with every level's "bonus" taken out, and the lists taken out.
bool splitBonus(const std::string& text, nlohmann::json& rest, std::vector<nlohmann::json>& lists) {
    // With exceptions switched off, a syntax error gives a discarded value, which the next line
    // turns into a plain false.
    rest = nlohmann::json::parse(text, nullptr, false);
    if (rest.is_discarded() || !rest.is_object()) return false;
    const auto levels = rest.find("levels");
    if (levels == rest.end() || !levels->is_array()) return false;
    for (auto& l : *levels) {
        if (!l.is_object()) return false;
        const auto b = l.find("bonus");
        // A level without a list adds a null, so that entry i of the lists still belongs to level
        // i.
        lists.push_back(b == l.end() ? nlohmann::json() : *b);
        if (b != l.end()) l.erase(b);
    }
    return true;
}

}  // namespace

std::string withBonusLines(const std::string& text,
                           const std::vector<std::vector<std::u16string>>& bonus,
                           std::string& error) {
    std::string out;
    out.reserve(text.size() + 64 * bonus.size());
    std::size_t level = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        // The line break stays part of the line and is copied with it; a last line without one
        // runs to the end of the text.
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + pos, next - pos);
        const std::string_view body = trimmedStart(line);
        pos = next;
        // The old list goes; the new one is written in front of the level's words.
        if (body.starts_with("\"bonus\":")) continue;
        if (body.starts_with("\"words\":")) {
            // Each line that starts with "words" counts as the next level, which is how the lists
            // find their place.
            if (level >= bonus.size()) {
                error = "more levels than bonus lists";
                return {};
            }
            const std::string_view indent = line.substr(0, line.size() - body.size());
            const bool crlf = line.ends_with("\r\n");
            out.append(indent);
            out += bonusLine(bonus[level++]) + ",";
            out += crlf ? "\r\n" : "\n";
        }
        out.append(line);
    }
    // A "words" key that shares its line with something before it isn't counted, so a file written
    // on a single line ends up here.
    if (level != bonus.size()) {
        error = "found the \"words\" of " + std::to_string(level) + " levels on lines of their " +
                "own, expected " + std::to_string(bonus.size());
        return {};
    }

    // Nothing but the lists may have changed.
    nlohmann::json before, after;
    std::vector<nlohmann::json> oldLists, newLists;
    if (!splitBonus(text, before, oldLists)) {
        error = "is not a chapter file with a list of level objects";
        return {};
    }
    // If an old list spans several lines, only its first line was skipped above; what remains of
    // it spoils the parse or the comparison.
    if (!splitBonus(out, after, newLists) || before != after || newLists.size() != bonus.size()) {
        error =
            "its bonus lines could not be replaced alone (a \"bonus\" list over several lines?)";
        return {};
    }
    for (std::size_t i = 0; i < bonus.size(); ++i) {
        // Starting from an empty array means a level without bonus words must still hold an empty
        // list; a missing entry reads as null and fails.
        nlohmann::json want = nlohmann::json::array();
        for (const auto& w : bonus[i]) want.push_back(Utf8(w));
        if (newLists[i] != want) {
            error = "level " + std::to_string(i + 1) + " did not get its bonus list";
            return {};
        }
    }
    return out;
}

std::string updateChapterBonus(const std::string& text, const std::string& file, int chapterNumber,
                               const Dictionary& dict, LPChapterData& chapter, std::string& error) {
    nlohmann::json rest;
    std::vector<nlohmann::json> old;
    if (!splitBonus(text, rest, old)) {
        error = file + ": is not a chapter file with a list of level objects";
        return {};
    }
    std::vector<LevelProblem> problems;
    chapter = LPChapterData{};
    // The levels are parsed from the document without its bonus lists, so an outdated list can't
    // raise a problem here.
    ParseChapter(rest.dump(), file, chapterNumber, chapter, problems);
    if (!problems.empty()) {
        error = problems.front().describe();
        return {};
    }
    std::vector<std::vector<std::u16string>> lists;
    for (LPLevelData& l : chapter.levels) {
        l.bonus = bonusWordsFor(l, dict);
        lists.push_back(l.bonus);
    }
    std::string out = withBonusLines(text, lists, error);
    // The message decides whether the call failed, so the caller must pass in an empty `error`.
    if (!error.empty()) error = file + ": " + error;
    return out;
}

BonusCounts countBonus(const std::vector<LPChapterData>& chapters) {
    std::vector<int> counts;
    for (const LPChapterData& c : chapters)
        for (const LPLevelData& l : c.levels) counts.push_back(static_cast<int>(l.bonus.size()));
    BonusCounts r;
    if (counts.empty()) return r;
    std::sort(counts.begin(), counts.end());
    r.levels = static_cast<int>(counts.size());
    r.min = counts.front();
    r.max = counts.back();
    // For an even number of levels this takes the upper of the two middle values: counts 0, 2, 5,
    // 9 give 5.
    r.median = counts[counts.size() / 2];
    for (int n : counts) {
        r.total += n;
        r.empty += n == 0;
    }
    return r;
}

}  // namespace lp::levels
