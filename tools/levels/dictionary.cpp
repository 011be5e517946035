/*
 * Reads word lists and a blocklist into a sorted dictionary with letter masks and counts.
 * loadDictionary reads the blocklist first, collects the accepted words in a map with their tier,
 * and builds the entries from that map at the end.
 */
#include "dictionary.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace lp::levels {

std::vector<std::string> defaultWordLists() {
    const std::string dir = "/usr/share/dict/scowl/";
    return {dir + "english-words.10", dir + "english-words.20", dir + "english-words.35"};
}

std::vector<std::string> readBlocklist(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read blocklist " + path;
        return {};
    }
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        // A comment may follow a word on the same line; what stands before the '#' is kept.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::string w;
        for (char c : line) {
            if (c == ' ' || c == '\t' || c == '\r') continue;
            // The lists are compared in lower case, so blocked words must be lower case too.
            w.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        if (!w.empty()) out.push_back(w);
    }
    return out;
}

Dictionary loadDictionary(const std::vector<std::string>& lists, const std::string& blocklist,
                          int minLen, int maxLen, std::string& error) {
    Dictionary dict;
    std::set<std::string> blocked;
    if (!blocklist.empty()) {
        const auto b = readBlocklist(blocklist, error);
        // Success is judged by the message, so `error` must be empty on entry.
        if (!error.empty()) return {};
        blocked.insert(b.begin(), b.end());
    }
    std::map<std::string, int> tiers;
    for (std::size_t t = 0; t < lists.size(); ++t) {
        std::ifstream in(lists[t]);
        if (!in) {
            error = "cannot read word list " + lists[t];
            return {};
        }
        dict.sources.push_back(lists[t]);
        std::string line;
        while (std::getline(in, line)) {
            // A carriage return would count as a letter in the length test and then fail the
            // letter test.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const int n = static_cast<int>(line.size());
            if (n < minLen || n > maxLen) continue;
            // Lower-case letters only: capitals mark names, anything else abbreviations,
            // possessives or foreign spellings.
            if (!std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                continue;
            if (blocked.count(line)) continue;
            tiers.emplace(line, static_cast<int>(t));  // keeps the most common tier
        }
    }
    // The map hands out each word once and in alphabetical order, which gives `words` its sorted,
    // unique order.
    for (const auto& [w, tier] : tiers) {
        DictWord d;
        d.tier = tier;
        for (char c : w) {
            const int i = c - 'a';
            d.text.push_back(static_cast<char>('A' + i));
            // For 'c', i is 2, so bit 2 (value 4) is set; a repeated letter changes only its
            // count.
            d.mask |= 1u << i;
            ++d.counts[i];
        }
        dict.words.push_back(std::move(d));
    }
    return dict;
}

}  // namespace lp::levels
