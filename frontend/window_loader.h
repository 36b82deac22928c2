// Finds and opens hoop-window.so: next to the executable first (the build
// folder), then in the install folder.
#pragma once

#include <string>

#include "frontend/window_module.h"

// The module's entry, or null with the reason (no module, a module that
// does not load, or one of another version). Loads at most once.
const window_module::Entry* loadWindowModule(std::string* why);
