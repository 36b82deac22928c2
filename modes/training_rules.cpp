/*
 * Turns the training levels' unlock values into one underscore-separated text and back. Writing
 * ends every value with an underscore, so reading such a text finds one empty piece more than
 * there are values.
 */
#include "modes/training_rules.h"

#include <vector>

#include "platform/text/invariant_number.h"

namespace modes {

std::string TrainingPassText(std::span<const int> passes) {
    std::string out;
    for (int p : passes) {
        out += std::to_string(p);
        out += '_';
    }
    return out;
}

int ApplyTrainingPassText(std::string_view text, std::span<int> passes) {
    if (text.find('_') == std::string_view::npos) return 0;
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('_', start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // For "1_0_" the pieces are "1", "0" and an empty one, so 3 is returned. Extra pieces are
    // ignored, and levels beyond the last piece keep their values.
    for (size_t i = 0; i < passes.size() && i < pieces.size(); ++i)
        if (auto v = platform::text::parseIntStrict(pieces[i])) passes[i] = *v;
    return static_cast<int>(pieces.size());
}

} // namespace modes
