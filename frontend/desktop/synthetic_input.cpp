/*
 * Feeds made-up mouse, wheel, key, text and file-drop input to the desktop window in two ways. The
 * outer functions build SDL events and push them on SDL's own queue, so they work with any video
 * driver. The x11 functions send the input through the X server instead, using library calls
 * looked up at run time and kept in one shared Api. Each of those does nothing when api() returns
 * null, and ends by syncing with the server.
 */
#include "frontend/desktop/synthetic_input.h"

#include <dlfcn.h>

#include <X11/Xlib.h>

#include <SDL_syswm.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "frontend/desktop/sdl_handles.h"

namespace desktop::synthetic {

namespace {

// The focused window if there is one, then the one under the mouse, then the window with id 1,
// which is the first SDL creates. 0 means there is no window at all.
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

void dropFile(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path.c_str()); // the window frees it, as it does SDL's own
    SDL_PushEvent(&e);
}
void mouseUp(int x, int y) { button(SDL_MOUSEBUTTONUP, x, y); }

void mouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    // The left button is reported as held, so a move between mouseDown and mouseUp reads as a
    // drag.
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
    // The event built below carries no pointer position, so the pointer itself is moved to the
    // place first.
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
    // Both events are queued in one go, the press before the release.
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
    // The event holds a fixed buffer, so longer text is cut, with one byte kept for the
    // terminator.
    size_t n = std::min(utf8.size(), sizeof(e.text.text) - 1);
    std::memcpy(e.text.text, utf8.data(), n);
    e.text.text[n] = '\0';
    SDL_PushEvent(&e);
}

namespace x11 {

namespace {

// The few Xlib and XTest calls used, looked up in the shared libraries so
// that nothing links against them.
struct Api {
    Display* display = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    KeySym (*keysym)(const char*) = nullptr;
    KeyCode (*keycode)(Display*, KeySym) = nullptr;
    int (*setFocus)(Display*, Window, int, Time) = nullptr;
    Bool (*query)(Display*, int*, int*, int*, int*) = nullptr;
    int (*motion)(Display*, int, int, int, unsigned long) = nullptr;
    int (*button)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*keyEvent)(Display*, unsigned, Bool, unsigned long) = nullptr;
};

// The function type comes from the pointer passed in, so each lookup casts to the signature
// declared in Api.
template <class F> bool find(void* lib, const char* name, F*& f) {
    f = reinterpret_cast<F*>(dlsym(lib, name));
    return f != nullptr;
}

// The display is set last, and only when the driver is X11, both libraries and every function were
// found and the server has XTest. A null display therefore marks any failure.
Api load() {
    Api a;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return a;
    void* x = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* t = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x || !t) return a;
    Display* (*open)(const char*) = nullptr;
    if (!find(x, "XOpenDisplay", open) || !find(x, "XSync", a.sync) ||
        !find(x, "XStringToKeysym", a.keysym) || !find(x, "XKeysymToKeycode", a.keycode) ||
        !find(x, "XSetInputFocus", a.setFocus) || !find(t, "XTestQueryExtension", a.query) ||
        !find(t, "XTestFakeMotionEvent", a.motion) || !find(t, "XTestFakeButtonEvent", a.button) ||
        !find(t, "XTestFakeKeyEvent", a.keyEvent))
        return a;
    Display* d = open(nullptr);
    int ev = 0, err = 0, major = 0, minor = 0;
    if (d && a.query(d, &ev, &err, &major, &minor)) a.display = d;
    return a;
}

// Loading happens once, at the first call, and a failure is kept too. SDL's video must be running
// by then, or X11 input stays unavailable for the whole process.
const Api* api() {
    static const Api a = load(); // the display stays open for the process
    return a.display ? &a : nullptr;
}

SDL_Window* window() { return SDL_GetWindowFromID(windowId()); }

// Window pixels to the screen's.
void toScreen(int* x, int* y) {
    int wx = 0, wy = 0;
    if (SDL_Window* w = window()) SDL_GetWindowPosition(w, &wx, &wy);
    *x += wx;
    *y += wy;
}

// Flushes the requests and waits until the server has handled them; False leaves received events
// in the queue.
void done(const Api& a) { a.sync(a.display, False); }

// SDL key names to X keysym names, where they differ.
std::string keysymName(const std::string& name) {
    if (name == "Space") return "space";
    if (name == "Backspace") return "BackSpace";
    if (name == "`") return "grave";
    // Keysym names are case-sensitive, so the SDL name "O" becomes "o", the key pressed without
    // Shift.
    if (name.size() == 1)
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(name[0]))));
    return name;
}

} // namespace

bool available() { return api() != nullptr; }

void mouseMove(int x, int y) {
    const Api* a = api();
    if (!a) return;
    toScreen(&x, &y);
    // Screen -1 means the one the pointer is on, and the last 0 asks for no delay.
    a->motion(a->display, -1, x, y, 0);
    done(*a);
}

void click(int x, int y) {
    const Api* a = api();
    if (!a) return;
    mouseMove(x, y);
    a->button(a->display, 1, True, 0);
    a->button(a->display, 1, False, 0);
    done(*a);
}

void wheel(int x, int y, int notches) {
    const Api* a = api();
    if (!a) return;
    mouseMove(x, y);
    // Buttons 4 and 5 are the wheel's notches up and down.
    const unsigned b = notches > 0 ? 4 : 5;
    // Each notch is a full press and release: -3 clicks button 5 three times, and 0 only moves the
    // pointer.
    for (int i = 0; i < std::abs(notches); ++i) {
        a->button(a->display, b, True, 0);
        a->button(a->display, b, False, 0);
    }
    done(*a);
}

void key(const std::string& name) {
    const Api* a = api();
    if (!a) return;
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before SDL_GetWindowWMInfo is called.
    SDL_VERSION(&info.version);
    if (SDL_Window* w = window(); w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11)
        a->setFocus(a->display, info.info.x11.window, RevertToParent, CurrentTime);
    const KeySym sym = a->keysym(keysymName(name).c_str());
    const KeyCode code = sym == NoSymbol ? 0 : a->keycode(a->display, sym);
    // 0 means the name is unknown or no key on this keyboard produces it, so nothing is sent.
    if (code == 0) return;
    a->keyEvent(a->display, code, True, 0);
    a->keyEvent(a->display, code, False, 0);
    done(*a);
}

} // namespace x11

} // namespace desktop::synthetic
