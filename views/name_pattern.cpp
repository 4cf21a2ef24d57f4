/*
 * Turns search text into words, each kept folded and, if ASCII, as lower-case bytes as well, and
 * tests names against them. add_words splits and folds once, when the pattern is built; matches
 * then picks the byte path or the character path for each name. Both paths share one wildcard
 * matcher, a template over the element type.
 */
#include "views/name_pattern.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "ext2/casefold_name.h"

namespace {

// Above every code point, so that a stray byte equals no character of UTF-8 text.
constexpr char32_t stray_byte_base = 0x110000;

// Wildcards, kept apart from the characters they stand among.
const std::u32string any_run = {stray_byte_base + 0x100};
// Stray bytes reach at most the base plus 0xFF, so neither wildcard can equal an element made from
// a name.
const std::u32string any_one = {stray_byte_base + 0x101};

// A character with combining class 0 opens an element and the marks after it join it: e followed
// by U+0301 is one element, which ? takes whole and a plain e does not equal. A mark at the very
// start opens an element too, as there is nothing to join.
name_pattern::folded_text characters_of(const std::u32string& code_points) {
    name_pattern::folded_text out;
    for (const char32_t c : code_points) {
        if (out.empty() || combining_class(c) == 0)
            out.push_back(std::u32string(1, c));
        else
            out.back() += c;
    }
    return out;
}

name_pattern::folded_text folded(std::string_view text) {
    if (const auto key = casefold_key(text)) return characters_of(*key);
    // With no key the whole text goes byte by byte: 0xE9 becomes 0x1100E9, while A (65) becomes a
    // (97).
    name_pattern::folded_text out;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x80)
            out.push_back(std::u32string(1, stray_byte_base + byte));
        else
            out.push_back(std::u32string(1, static_cast<char32_t>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte)));
    }
    return out;
}

// A word with wildcards, folded piece by piece so that * and ? stay themselves.
name_pattern::folded_text folded_wildcard_word(std::string_view text) {
    name_pattern::folded_text out;
    std::size_t begin = 0;
    // Runs one step past the end so that the piece after the last wildcard is added too: "a*b"
    // gives a, the * element, b.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != '*' && text[at] != '?') continue;
        const name_pattern::folded_text piece = folded(text.substr(begin, at - begin));
        out.insert(out.end(), piece.begin(), piece.end());
        if (at < text.size()) out.push_back(text[at] == '*' ? any_run : any_one);
        begin = at + 1;
    }
    return out;
}

bool contains(const name_pattern::folded_text& name, const name_pattern::folded_text& word) {
    return std::search(name.begin(), name.end(), word.begin(), word.end()) != name.end();
}

// The whole name against the word, the last * backed off to as needed;
// `run` tells a word's *, `one` whether a word's element takes a name's.
template <typename Name, typename Word, typename Run, typename One>
bool matches_whole(const Name& name, const Word& word, Run run, One one) {
    std::size_t n = 0, w = 0;
    // star holds the latest * met in the word, or word.size() while there is none; resume is where
    // in the name its run ends for now.
    std::size_t star = word.size(), resume = 0;
    while (n < name.size()) {
        if (w < word.size() && run(word[w])) {
            star = w++;
            resume = n;
        } else if (w < word.size() && one(word[w], name[n])) {
            ++w;
            ++n;
        } else if (star != word.size()) {
            // Lets the * take one more element and retries: with "*ab" on "abab" the first ab
            // leaves name over, so resume goes to 1, then 2, where the word fits to the end.
            w = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (w < word.size() && run(word[w])) ++w;
    return w == word.size();
}

bool matches_whole(const name_pattern::folded_text& name, const name_pattern::folded_text& word) {
    return matches_whole(
        name, word, [](const std::u32string& c) { return c == any_run; },
        [](const std::u32string& w, const std::u32string& n) { return w == any_one || w == n; });
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// On bytes: the word is lower case, its * and ? are wildcards.
bool matches_whole_ascii(std::string_view name, std::string_view word) {
    return matches_whole(
        name, word, [](char c) { return c == '*'; }, [](char w, char n) { return w == '?' || w == ascii_lower(n); });
}

bool contains_ascii(std::string_view name, std::string_view word) {
    return std::search(name.begin(), name.end(), word.begin(), word.end(),
                       [](char n, char w) { return ascii_lower(n) == w; }) != name.end();
}

}  // namespace

name_pattern::name_pattern(std::string_view text) { add_words(text); }

name_pattern::name_pattern(const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) add_words(piece);
}

void name_pattern::add_words(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos) break;
        const std::size_t end = std::min(text.find_first_of(" \t", begin), text.size());
        const std::string_view piece = text.substr(begin, end - begin);
        const bool wildcard = piece.find_first_of("*?") != std::string_view::npos;
        word w{wildcard ? folded_wildcard_word(piece) : folded(piece), wildcard, {}};
        // One word outside ASCII turns the byte path off for all, as its ascii text stays empty
        // and could not be compared.
        if (is_ascii(piece))
            std::transform(piece.begin(), piece.end(), std::back_inserter(w.ascii), ascii_lower);
        else
            ascii_words_ = false;
        words_.push_back(std::move(w));
        at = end;
    }
}

bool name_pattern::matches(std::string_view name) const {
    if (words_.empty()) return true;
    // An ASCII word may still match a name outside ASCII, such as caf in café, so that name takes
    // the character path.
    if (ascii_words_ && is_ascii(name)) return matches_ascii(name);
    const folded_text folded_name = folded(name);
    return std::all_of(words_.begin(), words_.end(), [&](const word& w) {
        return w.wildcard ? matches_whole(folded_name, w.characters) : contains(folded_name, w.characters);
    });
}

bool name_pattern::matches_ascii(std::string_view name) const {
    return std::all_of(words_.begin(), words_.end(), [&](const word& w) {
        return w.wildcard ? matches_whole_ascii(name, w.ascii) : contains_ascii(name, w.ascii);
    });
}
