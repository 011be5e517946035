/*
 * Reads the tab-separated meanings text into a map from upper-case word to meaning, and looks
 * words up in it. Parse goes line by line, splits each with fields() and stores an entry only once
 * its senses have been accepted, so a bad line costs only itself.
 */
#include "core/word_meanings.h"

namespace lp {

// The empty string for an unknown letter is also how Parse tells that a part of speech is not
// valid.
const char* WordMeaning::PartOfSpeech(char pos) {
    switch (pos) {
        case 'n':
            return "noun";
        case 'v':
            return "verb";
        case 'a':
            return "adjective";
        case 'r':
            return "adverb";
        default:
            return "";
    }
}

namespace {

// Empty fields are kept, since the base may be empty: three tabs always give four fields. The
// views point into `line` and copy nothing.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    while (true) {
        const auto tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
        if (tab == std::string_view::npos) return out;
        from = tab + 1;
    }
}

// Only A to Z, 1 to 64 of them, so a word with a lower-case letter never gets into the table and
// Find gives null for it.
bool plainWord(std::string_view w) {
    if (w.empty() || w.size() > 64) return false;
    for (const char c : w)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

}  // namespace

WordMeanings WordMeanings::Parse(std::string_view text) {
    WordMeanings table;
    if (text.size() > kMaxFileBytes) return table;
    std::size_t from = 0;
    while (from < text.size()) {
        auto end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        // Without a final newline this is one past the size, which ends the loop.
        from = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#' || line.size() > kMaxLineBytes) continue;
        const auto f = fields(line);
        // The word, its base, then pairs of part of speech and gloss.
        if (f.size() < 4 || f.size() % 2 != 0 || !plainWord(f[0])) continue;
        WordMeaning m;
        m.base = std::string(f[1]);
        bool ok = true;
        // Pairs beyond kMaxSenses are neither kept nor checked; the line still counts with its
        // first four.
        for (std::size_t i = 2; i + 1 < f.size() && m.senses.size() < kMaxSenses; i += 2) {
            if (f[i].size() != 1 || !*WordMeaning::PartOfSpeech(f[i][0]) || f[i + 1].empty()) {
                ok = false;
                break;
            }
            m.senses.push_back({f[i][0], std::string(f[i + 1])});
        }
        // A later line for the same word replaces the earlier one.
        if (ok) table._words.insert_or_assign(std::string(f[0]), std::move(m));
    }
    return table;
}

// The pointer leads into the table, so it is good only while the table holds that entry.
const WordMeaning* WordMeanings::Find(std::string_view word) const {
    const auto it = _words.find(word);
    return it == _words.end() ? nullptr : &it->second;
}

}  // namespace lp
