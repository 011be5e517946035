/*
 * Turns the words of the levels into a tab-separated text of short definitions taken from a
 * WordNet database. WordNet::load reads the index and exception files into memory and must succeed
 * before any lookup, because the lookups expect an index for each part of speech. A lookup finds
 * base forms per part of speech, ranks them, and then fetches the chosen definitions from the data
 * files by byte offset. writeMeanings runs this for a sorted set of words, and wordsWithMeaning
 * reads the first column of its result back.
 */
#include "meanings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "core/text.h"

namespace lp::levels {
namespace {

// The order matters beyond loading: lookup gathers its candidates in this order and sorts them
// stably, so on a tie a noun comes before a verb, then adjective, then adverb.
constexpr char kPos[] = {'n', 'v', 'a', 'r'};

const char* posFileName(char pos) {
    switch (pos) {
        case 'n':
            return "noun";
        case 'v':
            return "verb";
        case 'a':
            return "adj";
        default:
            return "adv";
    }
}

// One ending to take off and what to put in its place: {"ies", "y"} turns "berries" into "berry".
struct Rule {
    const char* suffix;
    const char* ending;
};

// WordNet's detachment rules, in its order; adverbs have exceptions only.
std::vector<Rule> rulesFor(char pos) {
    switch (pos) {
        case 'n':
            return {{"s", ""},      {"ses", "s"},   {"xes", "x"},   {"zes", "z"},
                    {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
        case 'v':
            return {{"s", ""},   {"ies", "y"}, {"es", "e"},  {"es", ""},
                    {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
        case 'a':
            return {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};
        default:
            return {};
    }
}

// The size test comes first because the subtraction is unsigned and would wrap for a word shorter
// than the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The cast to unsigned char is needed here and in `upper`: passing a negative char to these
// functions is undefined.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// A missing index file fails the load, but a missing exception file just leaves that part of
// speech without irregular forms.
bool WordNet::load(const std::string& dir, std::string& error) {
    _dir = dir;
    for (const char pos : kPos) {
        const std::string path = dir + "/index." + posFileName(pos);
        std::ifstream in(path);
        if (!in) {
            error = "cannot read " + path + " (install wordnet-base)";
            return false;
        }
        auto& index = _index[pos];
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == ' ') continue;  // the licence header
            std::istringstream f(line);
            std::string lemma, p;
            int synsets = 0, pointers = 0;
            f >> lemma >> p >> synsets >> pointers;
            // The pointer symbols are of no use here but vary in number, so they are read past to
            // reach the counts after them.
            for (int i = 0; i < pointers; ++i) f >> p;
            int senses = 0;
            Entry e;
            f >> senses >> e.tagged;
            for (int i = 0; i < synsets; ++i) {
                long long offset = 0;
                if (f >> offset) e.offsets.push_back(offset);
            }
            // Reading the last offset may reach the end of the line, which is no failure. A lemma
            // that is already in the index keeps its first entry.
            if (f || f.eof()) index.emplace(lemma, std::move(e));
        }
        const std::string exc = dir + "/" + posFileName(pos) + ".exc";
        std::ifstream ex(exc);
        while (std::getline(ex, line)) {
            std::istringstream f(line);
            std::string inflected, base;
            f >> inflected;
            while (f >> base) _exceptions[pos][inflected].push_back(base);
        }
    }
    return true;
}

std::vector<std::string> WordNet::baseForms(const std::string& word, char pos) const {
    std::vector<std::string> out;
    const auto& index = _index.at(pos);
    // Drops a form the index does not list and one already found, so the rules below may propose
    // non-words freely: "making" as a verb gives both "make" and "mak", and only listed ones stay.
    auto add = [&](const std::string& base) {
        if (index.count(base) && std::find(out.begin(), out.end(), base) == out.end())
            out.push_back(base);
    };
    add(word);
    const auto& exceptions = _exceptions.count(pos)
                                 ? _exceptions.at(pos)
                                 : std::map<std::string, std::vector<std::string>>{};
    if (auto it = exceptions.find(word); it != exceptions.end())
        for (const std::string& base : it->second) add(base);
    // As WordNet does: a noun in -ss (glass, moss) is never a plural.
    if (pos == 'n' && endsWith(word, "ss")) return out;
    // All matching rules are tried, not just the first. For the noun "glasses", "s" proposes
    // "glasse" and "ses" proposes "glass".
    for (const Rule& r : rulesFor(pos)) {
        if (!endsWith(word, r.suffix)) continue;
        const std::string base =
            word.substr(0, word.size() - std::string(r.suffix).size()) + r.ending;
        if (!base.empty()) add(base);
    }
    return out;
}

// The offset is a byte position in the data file, hence the binary mode. The definition is what
// follows the bar on that line; an unreadable file or a line without a bar gives an empty string.
std::string WordNet::gloss(char pos, long long offset) const {
    std::ifstream in(_dir + "/data." + posFileName(pos), std::ios::binary);
    in.seekg(offset);
    std::string line;
    if (!std::getline(in, line)) return {};
    const auto bar = line.find(" | ");
    if (bar == std::string::npos) return {};
    std::string g = line.substr(bar + 3);
    while (!g.empty() && std::isspace(static_cast<unsigned char>(g.back()))) g.pop_back();
    return g;
}

std::optional<Meaning> WordNet::lookup(const std::string& word) const {
    const std::string w = lower(word);
    struct Found {
        char pos;
        std::string lemma;
        // Points into the index, which stays unchanged during a lookup.
        const Entry* entry;
        bool asWritten;
    };
    std::vector<Found> found;
    for (const char pos : kPos) {
        const auto bases = baseForms(w, pos);
        if (!bases.empty())
            found.push_back(
                {pos, bases.front(), &_index.at(pos).at(bases.front()), bases.front() == w});
    }
    if (found.empty()) return std::nullopt;
    // The word as written beats a base form; then the part of speech used most often.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // If both are as written, or neither is, the higher tagged count wins: 9 goes before 5.
        if (a.asWritten != b.asWritten) return a.asWritten;
        return a.entry->tagged > b.entry->tagged;
    });
    Meaning m;
    m.base = found.front().lemma;
    std::vector<std::pair<char, long long>> picks;
    const Found& top = found.front();
    picks.emplace_back(top.pos, top.entry->offsets.front());
    // The second sense: another common part of speech of the same word, else the next sense.
    const Found* other = nullptr;
    // Only the same base counts, since a meaning has room for one, and an untagged entry is too
    // rare to displace the next sense of the top one.
    for (std::size_t i = 1; i < found.size(); ++i)
        if (found[i].lemma == m.base && found[i].entry->tagged > 0) {
            other = &found[i];
            break;
        }
    if (other)
        picks.emplace_back(other->pos, other->entry->offsets.front());
    else if (top.entry->offsets.size() > 1)
        picks.emplace_back(top.pos, top.entry->offsets[1]);
    for (const auto& [pos, offset] : picks) {
        if (m.senses.size() >= kMaxSenses) break;
        std::string g = shortGloss(gloss(pos, offset));
        if (!g.empty()) m.senses.push_back({pos, std::move(g)});
    }
    // A word whose definitions all come out empty is treated like one that is not listed.
    if (m.senses.empty()) return std::nullopt;
    return m;
}

std::string shortGloss(const std::string& gloss) {
    std::string g = gloss;
    // Examples follow the definition in quotes: "; "the cat sat"".
    if (const auto quote = g.find("; \""); quote != std::string::npos) g.resize(quote);
    // A gloss that opens with a quote has examples and no definition, so nothing is left to show.
    if (!g.empty() && g.front() == '"') g.clear();
    // Tabs and line ends separate fields and records in the meanings file, so they must not occur
    // inside a gloss.
    for (char& c : g)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    while (!g.empty() && (g.back() == ' ' || g.back() == ';')) g.pop_back();
    if (g.size() <= kMaxGlossBytes) return g;
    // Room is kept for the three dots: with a limit of 110, the last space at or before index 107
    // is taken. If there is none, or it lies before 55, the text is cut at 107 bytes rather than
    // losing over half.
    std::size_t cut = g.rfind(' ', kMaxGlossBytes - 3);
    if (cut == std::string::npos || cut < kMaxGlossBytes / 2) cut = kMaxGlossBytes - 3;
    g.resize(cut);
    while (!g.empty() && (g.back() == ' ' || g.back() == ',' || g.back() == ';')) g.pop_back();
    return g + "...";
}

std::set<std::string> levelWords(const std::vector<LPLevelData>& levels) {
    std::set<std::string> words;
    for (const LPLevelData& l : levels) {
        for (const LPWordData& w : l.words) words.insert(upper(Utf8(w.word)));
        for (const std::u16string& w : l.bonus) words.insert(upper(Utf8(w)));
    }
    return words;
}

std::string writeMeanings(const WordNet& wordnet, const std::set<std::string>& words,
                          std::vector<std::string>& missing) {
    std::string out =
        "# Lumo Path word meanings: WordNet 3.0, Princeton University (see "
        "LICENSE-WordNet.txt)\n";
    for (const std::string& word : words) {
        const auto m = wordnet.lookup(word);
        if (!m) {
            missing.push_back(word);
            continue;
        }
        out += word;
        out += '\t';
        // The base is left empty when it equals the word: "CATS" gets "cat" here, "CAT" gets two
        // tabs in a row.
        if (m->base != lower(word)) out += m->base;
        for (const Sense& s : m->senses) {
            out += '\t';
            out += s.pos;
            out += '\t';
            out += s.gloss;
        }
        out += '\n';
    }
    return out;
}

std::set<std::string> wordsWithMeaning(const std::string& text) {
    std::set<std::string> words;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // A line without a tab counts as a word in full, because substr then runs to the end of
        // the line.
        words.insert(line.substr(0, line.find('\t')));
    }
    return words;
}

}  // namespace lp::levels
