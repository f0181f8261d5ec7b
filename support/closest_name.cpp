#include "closest_name.h"

#include <algorithm>
#include <vector>

namespace {

uint8_t fold(char c, bool fold_case) {
    uint8_t u = static_cast<uint8_t>(c);
    return fold_case && u >= 'a' && u <= 'z' ? static_cast<uint8_t>(u - 'a' + 'A') : u;
}

}  // namespace

size_t edit_distance(std::string_view a, std::string_view b, bool fold_case, size_t limit) {
    // Three rows of the usual table: an exchange of two neighbours looks two
    // rows back. Short names, the common case, keep their rows on the stack,
    // since a "did you mean" may measure every name of a table for every
    // misspelt word of a source.
    constexpr size_t SHORT = 64;
    size_t short_rows[3][SHORT];
    std::vector<size_t> long_rows;
    size_t* before = short_rows[0];
    size_t* last = short_rows[1];
    size_t* row = short_rows[2];
    if (b.size() >= SHORT) {
        long_rows.resize(3 * (b.size() + 1));
        before = long_rows.data();
        last = before + b.size() + 1;
        row = last + b.size() + 1;
    }
    for (size_t j = 0; j <= b.size(); j++) last[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        row[0] = i;
        size_t row_least = i;
        uint8_t ai = fold(a[i - 1], fold_case);
        for (size_t j = 1; j <= b.size(); j++) {
            uint8_t bj = fold(b[j - 1], fold_case);
            size_t best = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (ai == bj ? 0 : 1)});
            if (i > 1 && j > 1 && ai == fold(b[j - 2], fold_case) && fold(a[i - 2], fold_case) == bj)
                best = std::min(best, before[j - 2] + 1);
            row[j] = best;
            row_least = std::min(row_least, best);
        }
        // No later row can come below the least of this one and the one
        // before it (an exchange looks two rows back), so past the limit the
        // rest is not worth measuring.
        size_t last_least = *std::min_element(last, last + b.size() + 1);
        if (std::min(row_least, last_least) > limit) return limit + 1;
        size_t* oldest = before;
        before = last;
        last = row;
        row = oldest;
    }
    return std::min(last[b.size()], limit == SIZE_MAX ? SIZE_MAX : limit + 1);
}

void ClosestName::consider(std::string_view name) {
    if (name.empty()) return;
    // A name far longer or shorter cannot be close: no table needed.
    size_t gap = name.size() > word.size() ? name.size() - word.size() : word.size() - name.size();
    if (3 * gap > word.size()) return;
    // Only a distance up to a third of the word, and no worse than the best
    // so far, can change the answer.
    size_t d = edit_distance(word, name, fold_case, std::min(distance, word.size() / 3));
    if (d == 0 || 3 * d > word.size() || d > distance) return;
    // Of equally close names, one of the word's own length (two letters
    // exchanged, one changed) before one a letter longer or shorter.
    size_t best_gap = best.size() > word.size() ? best.size() - word.size() : word.size() - best.size();
    if (d == distance && gap >= best_gap) return;
    distance = d;
    best.assign(name);
}
