// The "did you mean" of every tool: the one known name closest to a
// misspelt word, by edit distance, offered only when it is close.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The edit distance of a and b: insertions, deletions, substitutions and
// exchanges of two neighbouring bytes count 1 each. With fold_case, a and A
// are the same byte. A distance above limit is given as limit + 1, found
// without measuring the rest.
size_t edit_distance(std::string_view a, std::string_view b, bool fold_case = false, size_t limit = SIZE_MAX);

// Gathers the one name closest to a misspelt word: close means at most one
// edit for every three bytes of the word (so short words get no guess); of
// equally close names one of the word's length is taken before others, and
// else the first. The word itself is no suggestion.
struct ClosestName {
    std::string_view word;
    bool fold_case = false;
    std::string best;
    size_t distance = SIZE_MAX;
    void consider(std::string_view name);
    bool found() const { return distance != SIZE_MAX; }
};
