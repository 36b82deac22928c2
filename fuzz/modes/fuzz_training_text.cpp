// The training unlock text comes from the server (logon and training
// replies): any text is applied without crashing, touches only the ten
// levels, and a text the app wrote reads back unchanged.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modes/training_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::array<int, 10> passes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int pieces = modes::ApplyTrainingPassText(text, passes);
    if (pieces < 0 || (pieces == 0 && text.find('_') != std::string::npos)) std::abort();
    std::array<int, 10> back{};
    modes::ApplyTrainingPassText(modes::TrainingPassText(passes), back);
    if (back != passes) std::abort();
    return 0;
}
