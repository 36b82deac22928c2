// Small widget helpers the account screens share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/widgets.h"

namespace account {

// A field's label: its name in black when valid, a message in yellow when not.
inline void showValid(engine::Text* label, const std::string& name) {
    label->text = name;
    label->color = engine::Color::black();
}
inline void showProblem(engine::Text* label, const std::string& message) {
    label->text = message;
    label->color = engine::Color::yellow();
}
// Shows the outcome of a field's check on its label: the problem in yellow,
// or the field's name in black. True when the field passed.
inline bool showCheck(engine::Text* label, const std::optional<std::string>& problem,
                      const std::string& name) {
    if (problem) {
        showProblem(label, *problem);
        return false;
    }
    showValid(label, name);
    return true;
}

// The text of the chosen option, empty when nothing valid is chosen.
inline std::string chosenText(const engine::Dropdown* d) {
    if (d->value < 0 || d->value >= static_cast<int>(d->options.size())) return "";
    return d->options[d->value];
}

// Chooses the last option whose text equals `text`; option 0 when none does.
inline void chooseByText(engine::Dropdown* d, const std::string& text) {
    int chosen = 0;
    for (int i = 0; i < static_cast<int>(d->options.size()); ++i)
        if (d->options[i] == text) chosen = i;
    d->value = chosen;
}

// Chooses an option when it exists.
inline void chooseIfPresent(engine::Dropdown* d, int option) {
    if (option >= 0 && option < static_cast<int>(d->options.size())) d->value = option;
}

} // namespace account
