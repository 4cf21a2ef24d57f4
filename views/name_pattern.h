// name_pattern: what a search looks for in names, as the window's search box
// and the console tool's find read it. Each word matches a name on its own:
// a plain word anywhere in it, a word with * or ? the whole name, * for any
// run of characters and ? for one. A name matches when every word does.
// Case is ignored by Unicode's full case folding; accents count as typed, a
// precomposed and a decomposed letter being the same character.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class name_pattern {
public:
    // The words of text, split at spaces and tabs.
    explicit name_pattern(std::string_view text);
    // The words of each piece, all of them together.
    explicit name_pattern(const std::vector<std::string>& pieces);

    // No words: matches every name.
    bool empty() const noexcept { return words_.empty(); }
    bool matches(std::string_view name) const;

    // A name, or a word, as compared: case folded and decomposed, one element
    // per character (a base with its combining marks). Bytes that are not
    // UTF-8 are characters of their own, ASCII letters folded among them.
    using folded_text = std::vector<std::u32string>;

private:
    struct word {
        folded_text characters;
        bool wildcard = false;
        // The word in ASCII lower case, when it is ASCII.
        std::string ascii;
    };
    void add_words(std::string_view text);
    bool matches_ascii(std::string_view name) const;

    std::vector<word> words_;
    // Every word is ASCII: an ASCII name is compared byte by byte, which folds
    // and compares as the whole characters do, without making them.
    bool ascii_words_ = true;
};
