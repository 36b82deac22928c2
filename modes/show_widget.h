// Showing or hiding a widget the scene may lack (a null binding is skipped).
#pragma once

#include "engine/widgets.h"

namespace modes {

inline void show(engine::Widget* w, bool on) {
    if (w) w->SetActive(on);
}

} // namespace modes
