#include "closest_name.h"

#include <algorithm>
#include <vector>

namespace {

uint8_t fold(char c, bool fold_case) {
    uint8_t u = static_cast<uint8_t>(c);
    return fold_case && u >= 'a' && u <= 'z' ? static_cast<uint8_t>(u - 'a' + 'A') : u;
}

}  // namespace

size_t edit_distance(std::string_view a, std::string_view b, bool fold_case) {
    // Three rows of the usual table: an exchange of two neighbours looks two
    // rows back.
    std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++) last[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        row[0] = i;
        uint8_t ai = fold(a[i - 1], fold_case);
        for (size_t j = 1; j <= b.size(); j++) {
            uint8_t bj = fold(b[j - 1], fold_case);
            size_t best = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (ai == bj ? 0 : 1)});
            if (i > 1 && j > 1 && ai == fold(b[j - 2], fold_case) && fold(a[i - 2], fold_case) == bj)
                best = std::min(best, before[j - 2] + 1);
            row[j] = best;
        }
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

void ClosestName::consider(std::string_view name) {
    if (name.empty()) return;
    // A name far longer or shorter cannot be close: no table needed.
    size_t gap = name.size() > word.size() ? name.size() - word.size() : word.size() - name.size();
    if (3 * gap > word.size()) return;
    size_t d = edit_distance(word, name, fold_case);
    if (d == 0 || 3 * d > word.size() || d > distance) return;
    // Of equally close names, one of the word's own length (two letters
    // exchanged, one changed) before one a letter longer or shorter.
    size_t best_gap = best.size() > word.size() ? best.size() - word.size() : word.size() - best.size();
    if (d == distance && gap >= best_gap) return;
    distance = d;
    best.assign(name);
}
