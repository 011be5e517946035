// The word pool: common English words from the word lists, filtered for a family game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lp::levels {

struct DictWord {
    std::string text;        // upper case A-Z
    int tier = 0;            // 0 = the most common list the word appears in
    std::uint32_t mask = 0;  // bit per letter present
    std::array<std::uint8_t, 26> counts{};
};

struct Dictionary {
    std::vector<DictWord> words;  // sorted by text; unique
    std::vector<std::string> sources;
};

// The standard lists: english-words.10, .20 and .35 of the word-list package.
std::vector<std::string> defaultWordLists();

// Loads the lists (tier = position in `lists`), keeps lower-case a-z words of minLen..maxLen
// letters that are not in the blocklist, and upper-cases them. A list that cannot be read is
// an error (message in `error`, empty result).
Dictionary loadDictionary(const std::vector<std::string>& lists, const std::string& blocklist,
                          int minLen, int maxLen, std::string& error);

// Reads a blocklist: one word per line, '#' comments, blank lines ignored; lower-cased.
std::vector<std::string> readBlocklist(const std::string& path, std::string& error);

// True when every letter of `part` is available in `whole` (counts included).
inline bool isSubAnagram(const DictWord& part, const DictWord& whole) {
    if ((part.mask & ~whole.mask) != 0) return false;
    for (int i = 0; i < 26; ++i) {
        if (part.counts[i] > whole.counts[i]) return false;
    }
    return true;
}

}  // namespace lp::levels
