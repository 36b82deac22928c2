// The training unlock text: the ten levels' unlock states in level order,
// each in decimal followed by "_" ("1_1_0_0_0_0_0_0_0_0_"). Pure functions
// over the unlock values; the table itself lives in vn_core.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace modes {

std::string TrainingPassText(std::span<const int> passes);

// Applies an unlock text to `passes`: nothing without a "_"; otherwise
// piece i sets level i for every i below both the table size and the
// number of pieces. A piece that is not a decimal number leaves its level
// as it was. Returns the number of pieces, or 0 when the text holds no "_".
int ApplyTrainingPassText(std::string_view text, std::span<int> passes);

} // namespace modes
