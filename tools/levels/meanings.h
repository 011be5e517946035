// Word meanings from the WordNet database (Debian's wordnet-base): for every word the levels
// use, its part of speech and first senses, written as one compact file the game reads when a
// player asks what a word means.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/level_data.h"

namespace lp::levels {

inline constexpr const char* kDefaultWordNetDir = "/usr/share/wordnet";
// Longest gloss kept, in bytes; a longer one is cut at a word and ends in "...".
inline constexpr std::size_t kMaxGlossBytes = 110;
inline constexpr std::size_t kMaxSenses = 2;

struct Sense {
    char pos = 'n';  // n noun, v verb, a adjective, r adverb
    std::string gloss;
};

struct Meaning {
    std::string base;  // lower case; the word itself when WordNet lists it as written
    std::vector<Sense> senses;
};

class WordNet {
  public:
    // Reads the index and exception files of `dir`; the data files are read per lookup.
    bool load(const std::string& dir, std::string& error);
    // The meaning of an upper- or lower-case word, or of its base form found the way
    // WordNet's own morphology finds it (exception lists, then detachment rules per part
    // of speech). Nothing when neither is listed.
    std::optional<Meaning> lookup(const std::string& word) const;
    // Base forms of a lower-case word for one part of speech that the index lists, in the
    // order the morphology tries them; the word itself first when listed.
    std::vector<std::string> baseForms(const std::string& word, char pos) const;

  private:
    struct Entry {
        int tagged = 0;                  // tagged sense count: how common the word is
        std::vector<long long> offsets;  // synsets, most frequent sense first
    };
    std::string gloss(char pos, long long offset) const;

    std::string _dir;
    std::map<char, std::map<std::string, Entry>> _index;
    std::map<char, std::map<std::string, std::vector<std::string>>> _exceptions;
};

// A gloss as the card shows it: the definition without its quoted examples, cut to
// kMaxGlossBytes at a word boundary.
std::string shortGloss(const std::string& gloss);

// Every word of the levels and their bonus lists, upper case, sorted.
std::set<std::string> levelWords(const std::vector<LPLevelData>& levels);

// The meanings file: a comment line, then one line per word with a meaning, sorted:
// WORD TAB base-or-empty TAB pos TAB gloss [TAB pos TAB gloss]. `missing` gets the words
// without one.
std::string writeMeanings(const WordNet& wordnet, const std::set<std::string>& words,
                          std::vector<std::string>& missing);

// The words a meanings file has a line for (upper case).
std::set<std::string> wordsWithMeaning(const std::string& text);

}  // namespace lp::levels
