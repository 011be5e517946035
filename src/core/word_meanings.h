#pragma once
// The word meanings file (assets/meanings/meanings.tsv, written by the level tool from
// WordNet): a comment line, then one line per word, TAB-separated:
//   WORD  base-or-empty  pos  gloss  [pos  gloss]
// pos is n, v, a or r. Read tolerantly: a line that breaks the format or a limit is skipped.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

struct WordMeaning {
    struct Sense {
        char pos = 'n';
        std::string gloss;
    };
    std::string base;  // the form WordNet lists, when the word is an inflection of it
    std::vector<Sense> senses;

    // "noun", "verb", "adjective", "adverb".
    static const char* PartOfSpeech(char pos);
};

class WordMeanings {
  public:
    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxLineBytes = 1024;
    static constexpr std::size_t kMaxSenses = 4;

    // Everything readable in `text`; a text over kMaxFileBytes gives an empty table.
    static WordMeanings Parse(std::string_view text);
    // The meaning of a word as the level spells it (upper case), or null.
    const WordMeaning* Find(std::string_view word) const;
    std::size_t size() const { return _words.size(); }

  private:
    std::map<std::string, WordMeaning, std::less<>> _words;
};

}  // namespace lp
