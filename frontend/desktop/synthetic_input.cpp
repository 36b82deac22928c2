#include "frontend/desktop/synthetic_input.h"

#include <algorithm>
#include <cstring>

#include "frontend/desktop/sdl_handles.h"

namespace desktop::synthetic {

namespace {

Uint32 windowId() {
    SDL_Window* w = SDL_GetKeyboardFocus();
    if (!w) w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetWindowFromID(1);
    return w ? SDL_GetWindowID(w) : 0;
}

void button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = windowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

} // namespace

void mouseDown(int x, int y) { button(SDL_MOUSEBUTTONDOWN, x, y); }
void mouseUp(int x, int y) { button(SDL_MOUSEBUTTONUP, x, y); }

void mouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void click(int x, int y) {
    mouseMove(x, y);
    mouseDown(x, y);
    mouseUp(x, y);
}

void wheel(int x, int y, int notches) {
    SDL_WarpMouseInWindow(SDL_GetWindowFromID(windowId()), x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId();
    e.wheel.y = notches;
    e.wheel.preciseY = static_cast<float>(notches);
    SDL_PushEvent(&e);
}

void key(const std::string& name) {
    SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = windowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        SDL_PushEvent(&e);
    }
}

void text(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId();
    size_t n = std::min(utf8.size(), sizeof(e.text.text) - 1);
    std::memcpy(e.text.text, utf8.data(), n);
    e.text.text[n] = '\0';
    SDL_PushEvent(&e);
}

} // namespace desktop::synthetic
