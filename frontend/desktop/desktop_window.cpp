/*
 * Drives an SDL window around the app: a turn of run feeds waiting events to the console, the
 * widgets or the simulated hoop, lets the app run a frame, then draws. Drawing has two stages: the
 * painter brings an off-screen phone texture up to date, then that texture, the strip and the
 * console go into the window. Comparing the paint items with those of the last painting decides
 * how much of the texture is redone; the dirty flag decides whether the whole window is put
 * together again. open must succeed before events, drawing or reading pixels, because it creates
 * the renderer, caches and painter. The callbacks it leaves in the engine point back here, so the
 * destructor replaces them.
 */
#include "frontend/desktop/desktop_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <thread>

#include "app/hoop_app.h"
#include "app/image_picker_core.h"
#include "app/vn_core.h"
#include "frontend/desktop/browser.h"
#include "frontend/desktop/debug_console.h"
#include "frontend/desktop/hoop_panel.h"
#include "frontend/desktop/input_router.h"
#include "frontend/desktop/render_cache.h"
#include "frontend/desktop/scene_painter.h"
#include "frontend/desktop/sdl_audio.h"
#include "frontend/desktop/sdl_handles.h"
#include "platform/image/image_codec.h"
#include "platform/picker/photo_picker.h"

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr engine::Color kWindowBack{0.04f, 0.06f, 0.08f, 1};
constexpr engine::Color kPhoneBack{0.063f, 0.141f, 0.235f, 1}; // where no panel paints (#10243C)
constexpr engine::Color kStripBack{0.08f, 0.1f, 0.13f, 1};
constexpr engine::Color kStripInk{0.85f, 0.88f, 0.92f, 1};
constexpr engine::Color kStripDim{0.55f, 0.6f, 0.66f, 1};
constexpr engine::Color kDigits{1.0f, 0.36f, 0.2f, 1};
constexpr engine::Color kGood{0.3f, 0.8f, 0.4f, 1};
constexpr engine::Color kBad{0.95f, 0.35f, 0.3f, 1};

// Keys that reach the app's key-down state under the names it asks for.
std::string keyName(SDL_Keycode k) {
    // The back key shares Escape's name, so the app has one name to ask for.
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) return "Escape";
    const char* n = SDL_GetKeyName(k);
    return n ? n : "";
}

// A key without a case of its own becomes Other and is still offered to the input router.
UiKey uiKey(SDL_Keycode k) {
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return UiKey::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return UiKey::Escape;
    case SDLK_TAB: return UiKey::Tab;
    case SDLK_BACKSPACE: return UiKey::Backspace;
    case SDLK_UP: return UiKey::Up;
    case SDLK_DOWN: return UiKey::Down;
    default: return UiKey::Other;
    }
}

} // namespace

struct DesktopWindow::Impl {
    HoopApp& app;
    engine::Engine& eng;
    DesktopOptions options;
    SdlVideo video; // first in, last out: the handles below go before SDL shuts down
    WindowPtr window;
    RendererPtr renderer;
    // The phone frame's picture, kept between draws so that a partial repaint has the rest to
    // build on.
    TexturePtr phoneTarget;
    // These three are optional because they need the renderer, which exists only once open has
    // made it.
    std::optional<TextureCache> textures;
    std::optional<TextCache> texts;
    std::optional<ScenePainter> painter;
    InputRouter input;
    DebugConsole console;
    ViewLayout view;
    bool closed = false;
    bool dirty = true; // the window needs a new picture (exposed, resized)
    // Set when the backquote key toggles the console, so that the text event of the same key press
    // is not typed as well.
    bool swallowBackquote = false;
    // True from a left press inside the phone until its release; moves and releases are passed on
    // only in between.
    bool pointerDown = false;
    std::vector<PaintItem> painted, collecting; // what the frame shows, what it would show now
    std::vector<PixelRect> areas;               // what this frame paints again
    std::vector<SDL_Rect> shownRects;           // and puts on screen
    // Signature of the strip and console at the last draw; a different value makes the window
    // dirty.
    uint64_t stripSig = 0;
    // False when `painted` does not describe the texture, as after a resize; the next draw then
    // paints the whole frame.
    bool hasSceneSig = false;
    bool keepsPicture = false; // the renderer leaves the last picture in the window after presenting
    std::string hoopMessage;
    WindowTiming timing;

    Impl(HoopApp& a, DesktopOptions o)
        : app(a), eng(a.engine()), options(std::move(o)), input(a.engine()), console(a) {}

    // The order follows dependence: the painter was given the caches, textures must go before the
    // renderer that made them, and the renderer before its window.
    ~Impl() {
        painter.reset();
        texts.reset();
        textures.reset();
        phoneTarget.reset();
        renderer.reset();
        window.reset();
    }

    void relayout() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer.get(), &w, &h);
        view = ViewLayout::forWindow(w, h);
        phoneTarget.reset(SDL_CreateTexture(renderer.get(), kTextureFormat, SDL_TEXTUREACCESS_TARGET,
                                            view.phone.w, view.phone.h));
        // The frame is opaque: copying it needs no blending.
        if (phoneTarget) SDL_SetTextureBlendMode(phoneTarget.get(), SDL_BLENDMODE_NONE);
        // The new texture has no defined content yet, so the old paint items must not be compared
        // against it.
        hasSceneSig = false;
        dirty = true;
    }

    // ---- input -------------------------------------------------------------

    void sceneAt(int wx, int wy, float* sx, float* sy) const {
        // Outside the frame too (a drag may leave it): the same mapping, unclamped.
        *sx = (wx - view.phone.x + 0.5f) / view.scale;
        *sy = (wy - view.phone.y + 0.5f) / view.scale;
    }

    // Mouse coordinates come in window points; the renderer may have more pixels.
    void toPixels(int* x, int* y) const {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        SDL_GetRendererOutputSize(renderer.get(), &pw, &ph);
        // In a window 400 points and 800 pixels wide, x = 100 becomes 200. The size tests keep the
        // divisions away from zero.
        if (ww > 0 && wh > 0 && (ww != pw || wh != ph)) {
            *x = *x * pw / ww;
            *y = *y * ph / wh;
        }
    }

    // Offers the key to one taker after another: the console toggle, the open console, the
    // widgets, the simulated hoop, and last the app's own key state. The first to take it ends the
    // search, so the order decides who wins.
    void keyDown(const SDL_KeyboardEvent& k) {
        SDL_Keycode code = k.keysym.sym;
        if (code == SDLK_BACKQUOTE) {
            console.setOpen(!console.open());
            swallowBackquote = true;
            return;
        }
        if (console.open()) {
            switch (code) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER: console.submit(); break;
            case SDLK_BACKSPACE: console.backspace(); break;
            case SDLK_UP: console.recall(-1); break;
            case SDLK_DOWN: console.recall(1); break;
            case SDLK_ESCAPE: console.setOpen(false); break;
            default: break;
            }
            return;
        }
        if (input.key(uiKey(code))) return;
        // Stops here even if the router did not use the key; otherwise a letter typed into a field
        // would also work the hoop.
        if (input.takesKeys()) return; // letters arrive as text
        // The range test comes before the cast to char: SDL's codes for arrows and function keys
        // lie far above 127. Repeats are left out, so holding a key acts once.
        if (k.repeat == 0 && code >= 0 && code < 128 && hoopKey(app, static_cast<char>(code), &hoopMessage)) {
            eng.log().line("desktop: hoop key " + hoopMessage);
            return;
        }
        // A shown pop-up keeps the app's own keys from the page behind it.
        if (k.repeat == 0 && !input.popup()) {
            std::string name = keyName(code);
            if (!name.empty()) eng.services().pressKey(name);
        }
    }

    void textInput(const char* utf8) {
        std::string_view t(utf8);
        if (swallowBackquote && t == "`") {
            swallowBackquote = false;
            return;
        }
        // The flag covers just the first text event after the toggle. If that was another
        // character, a later backquote is typed normally.
        swallowBackquote = false;
        if (console.open())
            console.type(t);
        else
            input.textInput(t);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: closed = true; break;
        case SDL_WINDOWEVENT:
            // SIZE_CHANGED comes for sizes set by the user and by the program alike, so one case
            // covers both.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                relayout();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                dirty = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            int x = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
            int y = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
            toPixels(&x, &y);
            float sx, sy;
            // Half a pixel is added to aim at the pixel's middle: with the phone at x = 100 and a
            // scale of 2, pixel 100 maps to 0.25 in the scene.
            sceneAt(x, y, &sx, &sy);
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
                // A press on the strip or the margin starts nothing, and its release is then
                // dropped by the pointerDown test.
                if (!view.phone.contains(x, y)) break;
                pointerDown = true;
                input.pointerDown(sx, sy);
            } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
                if (!pointerDown) break;
                pointerDown = false;
                input.pointerUp(sx, sy);
            } else if (e.type == SDL_MOUSEMOTION && pointerDown) {
                // No bounds test here, so a drag goes on when the mouse leaves the phone.
                input.pointerMove(sx, sy);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            // SDL gives the position in window points here too, so it needs the same conversion as
            // a click.
            SDL_GetMouseState(&x, &y);
            toPixels(&x, &y);
            float sx, sy;
            // preciseY carries the fractions of a step that touchpads report; the whole-step value
            // is used when it is zero.
            if (view.toScene(x, y, &sx, &sy))
                input.wheel(sx, sy, e.wheel.preciseY != 0 ? e.wheel.preciseY : e.wheel.y);
            break;
        }
        case SDL_KEYDOWN: keyDown(e.key); break;
        case SDL_TEXTINPUT: textInput(e.text.text); break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                if (auto* picker = eng.component<ImagePickerCore>()) picker->picker().dropFile(e.drop.file);
                // SDL allocates the path and leaves it to the receiver to free, whether or not
                // there is a picker to take it.
                SDL_free(e.drop.file);
                dirty = true;
            }
            break;
        default: break;
        }
    }

    // ---- drawing -----------------------------------------------------------

    void fillWin(const PixelRect& r, const engine::Color& c) {
        SDL_Color s = toSdl(c);
        // Opaque fills skip blending; the console's box, with alpha 0.86, needs it to let the
        // phone show through.
        SDL_SetRenderDrawBlendMode(renderer.get(), s.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer.get(), s.r, s.g, s.b, s.a);
        SDL_Rect q{r.x, r.y, r.w, r.h};
        SDL_RenderFillRect(renderer.get(), &q);
    }

    // One line of text at (x, y) in window pixels; returns its height.
    int label(const std::string& s, int x, int y, int px, const engine::Color& c, bool bold = false,
              engine::TextAlign align = engine::TextAlign::Left, int width = 0) {
        CachedTexture t = texts->run(s, px, width, align, bold);
        // Still returns a line's height when nothing can be drawn, so whatever is stacked below
        // keeps its place.
        if (!t.drawable()) return px;
        int dx = x;
        // With a width of 200 and a run 120 wide, the text starts 40 pixels in.
        if (width > 0 && align == engine::TextAlign::Center) dx = x + (width - t.width) / 2;
        // The run holds the inked part only.
        texts->draw(t, SDL_Rect{dx + t.inkX, y + t.inkY, t.inkW, t.inkH}, toSdl(c));
        return t.height;
    }

    // Folds what the strip shows, and the console's revision and open state, into one number that
    // is cheap to compare at each draw. A new text on the strip has to be added here too, or its
    // changes will not bring a repaint.
    uint64_t stripSignature(const HoopPanelView& v) const {
        std::hash<std::string> h;
        uint64_t s =
            h(v.backend + "|" + v.time + "|" + v.score1 + "|" + v.score2 + "|" + v.link + "|" + hoopMessage);
        // The two flags add up to 0, 1, 2 or 3, so each combination changes the sum in its own
        // way.
        s = s * 31 + (v.poweredOn ? 1 : 0) + (v.known ? 2 : 0);
        s = s * 31 + console.revision() + (console.open() ? 7 : 0);
        return s;
    }

    void paintStrip(const HoopPanelView& v) {
        const PixelRect& s = view.strip;
        fillWin(s, kStripBack);
        // One unit sizes the strip's text and gaps: a strip of 330 by 720 gives min(30, 15) = 15.
        // The smaller share is taken so the rows fit both ways, with 8 as the floor.
        int unit = std::max(8, std::min(s.w / 11, s.h / 48));
        int pad = unit;
        int x = s.x + pad, w = s.w - 2 * pad;
        int y = s.y + pad;
        // From here y runs down the strip: label returns the height it used, and each row adds its
        // own gap.
        y += label("THE HOOP", x, y, unit * 3 / 2, kStripInk, true) + unit / 2;
        y += label(v.backend, x, y, unit, kStripDim, false, engine::TextAlign::Left, w) + unit / 2;
        fillWin({x, y + unit / 4, unit * 3 / 4, unit * 3 / 4}, v.linked ? kGood : kBad);
        y += label("link: " + v.link, x + unit * 5 / 4, y, unit, kStripInk, false, engine::TextAlign::Left,
                   w - unit * 5 / 4) +
             unit;
        if (v.external) {
            y += label("Its displays are in hoop-sim's own terminal.", x, y, unit, kStripDim, false,
                       engine::TextAlign::Left, w) +
                 unit;
        } else {
            struct Display {
                const char* name;
                // Refers to strings in v or hv, which outlive the loop, so nothing is copied per
                // draw.
                const std::string& value;
            } displays[] = {{"TIME", v.time}, {"SCORE 1", v.score1}, {"SCORE 2", v.score2}};
            for (auto& d : displays) {
                y += label(d.name, x, y, unit, kStripDim, true) + unit / 4;
                int boxH = unit * 7 / 2;
                fillWin({x, y, w, boxH}, engine::Color{0.01f, 0.01f, 0.02f, 1});
                // Dashes stand in while the value is unknown or the power is off.
                const std::string& shown = v.known && v.poweredOn ? d.value : std::string("--");
                // The box is 3.5 units high and the digits 3, so the rest is split above and
                // below: with a unit of 16, 56 - 48 leaves 4 pixels on top.
                label(shown, x, y + (boxH - unit * 3) / 2, unit * 3, v.poweredOn ? kDigits : kStripDim, true,
                      engine::TextAlign::Center, w);
                y += boxH + unit * 3 / 4;
            }
            y += label(v.poweredOn ? "power: on" : "power: OFF", x, y, unit, v.poweredOn ? kStripInk : kBad) +
                 unit;
        }
        const char* help[] = {"space  basket", "1  sensor 1", "r / t  rim hits", "o  hoop off / on",
                              "`  console"};
        for (const char* line : help)
            y += label(line, x, y, unit, kStripDim) + unit / 3;
        if (!hoopMessage.empty())
            label(hoopMessage, x, y + unit, unit, kStripInk, false, engine::TextAlign::Left, w);
    }

    void paintConsole() {
        // For a phone 960 pixels high a line takes 20 pixels, its text 16, and the box min(480,
        // 320) = 320, or sixteen lines.
        int lineH = std::max(12, view.phone.h / 48);
        int px = lineH * 4 / 5;
        int total = view.phone.w + view.strip.w;
        int h = std::min(view.phone.h / 2, lineH * 16);
        PixelRect box{0, view.phone.y + view.phone.h - h, total, h};
        fillWin(box, engine::Color{0, 0, 0, 0.86f});
        int y = box.y + box.h - lineH - 4;
        // Half a second on, half a second off. draw adds the same phase to the strip's signature,
        // which is what gets the window repainted when the caret flips.
        bool caret = (SDL_GetTicks() / 500) % 2 == 0;
        label("> " + console.line() + (caret ? "_" : " "), 8, y, px, engine::Color{1, 0.9f, 0.4f, 1});
        // Newest at the bottom; a long line wraps at the console's width.
        const int wrapWidth = std::max(1, total - 16);
        const auto& out = console.output();
        for (auto it = out.rbegin(); it != out.rend(); ++it) {
            // Measured before drawing, since the wrapped height decides how far up the line must
            // start. label asks the cache for a run with the same arguments.
            const CachedTexture run = texts->run(*it, px, wrapWidth, engine::TextAlign::Left, false);
            const int h = std::max(lineH, run.height + (lineH - px) / 2);
            // The top row is kept for the hint drawn last; a line that would reach into it ends
            // the list, along with all older ones.
            if (y - h < box.y + lineH) break;
            y -= h;
            label(*it, 8, y, px, kStripInk, false, engine::TextAlign::Left, wrapWidth);
        }
        label(
            "console: script commands (get, set, screen, press, hoop, screenshot ...); Enter runs, ` closes",
            8, box.y + 3, px * 9 / 10, kStripDim);
    }

    // Brings the phone texture up to date, then the window. With `force` the whole window is put
    // together even if nothing changed; `pixels`, when given, receives the window's picture.
    void draw(bool force, std::vector<uint8_t>* pixels) {
        auto t0 = Clock::now();
        timing.repainted = timing.presented = false;
        input.sync();
        // Taken once per draw, so that collecting and painting agree on the caret even if the
        // clock passes a 530 ms mark in between.
        bool caretOn = (SDL_GetTicks() / 530) % 2 == 0;
        painter->collect(view, input, caretOn, collecting);
        // Without a valid earlier picture there is nothing to compare with. Otherwise repaintArea
        // compares the two lists and fills `areas` for a partial repaint.
        Repaint what = hasSceneSig ? repaintArea(painted, collecting, &areas) : Repaint::Whole;
        if (what == Repaint::Area) {
            // Inside the frame: a copy from beyond the frame texture's edge would be stretched.
            const SDL_Rect frame{0, 0, view.phone.w, view.phone.h};
            // An area at x = -5 and 20 wide becomes x = 0 and 15 wide; one wholly outside the
            // frame is removed.
            std::erase_if(areas, [&](PixelRect& a) {
                SDL_Rect q{a.x, a.y, a.w, a.h}, in;
                if (!SDL_IntersectRect(&q, &frame, &in)) return true;
                a = {in.x, in.y, in.w, in.h};
                return false;
            });
            // `painted` stays as it was in this case, so the next draw compares against what the
            // texture really holds.
            if (areas.empty()) what = Repaint::None;
        }
        if (what != Repaint::None) {
            SDL_SetRenderTarget(renderer.get(), phoneTarget.get());
            SDL_Color base = toSdl(kPhoneBack);
            SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer.get(), base.r, base.g, base.b, 255);
            // (The painter clears each area itself, when it first draws there.)
            if (what == Repaint::Whole) SDL_RenderClear(renderer.get());
            painter->paint(view, input, caretOn, what == Repaint::Area ? &areas : nullptr, base);
            // Changing `what` to Whole also steers the window update below: the listed areas no
            // longer cover all that changed, so copying just them would leave old pixels on
            // screen.
            if (what == Repaint::Area && painter->spilledFurther()) {
                // A changed label reaches past the areas just painted: paint it all.
                what = Repaint::Whole;
                // The painter draws with the same renderer, so the clear colour is set again
                // instead of being taken as unchanged.
                SDL_SetRenderDrawColor(renderer.get(), base.r, base.g, base.b, 255);
                SDL_RenderClear(renderer.get());
                painter->paint(view, input, caretOn, nullptr);
            }
            // Back to the window; the copies and the strip below would otherwise land in the phone
            // texture.
            SDL_SetRenderTarget(renderer.get(), nullptr);
            // `painted` now describes the texture, and the older list's storage is reused for the
            // next collect.
            std::swap(painted, collecting);
            hasSceneSig = true;
            timing.repainted = true;
        }
        HoopPanelView hv = hoopPanelView(app);
        // The caret's phase counts only while the console is open, so a closed console causes no
        // repaints of its own.
        uint64_t ss = stripSignature(hv) + (console.open() ? (SDL_GetTicks() / 500) % 2 : 0);
        if (ss != stripSig) dirty = true;
        stripSig = ss;
        // The short way needs the last picture to be intact and nothing else to have changed. An
        // open console rules it out because it lies over the phone, and a copied area would cover
        // part of it.
        if (what == Repaint::Area && keepsPicture && !dirty && !force && !console.open()) {
            // The window still holds the last picture: only the changed
            // areas go on it, and only they go to the screen.
            shownRects.clear();
            for (const PixelRect& a : areas) {
                SDL_Rect src{a.x, a.y, a.w, a.h};
                SDL_Rect dst{view.phone.x + a.x, view.phone.y + a.y, a.w, a.h};
                SDL_RenderCopy(renderer.get(), phoneTarget.get(), &src, &dst);
                shownRects.push_back(dst);
            }
            // SDL may queue drawing commands; they must have run before the window's surface is
            // shown.
            SDL_RenderFlush(renderer.get());
            if (SDL_UpdateWindowSurfaceRects(window.get(), shownRects.data(),
                                             static_cast<int>(shownRects.size())) != 0)
                SDL_RenderPresent(renderer.get());
            timing.presented = true;
        } else if (what != Repaint::None) {
            // The texture changed but the short way was not open, so the whole window is put
            // together below.
            dirty = true;
        }
        if (dirty || force) {
            // A clip rectangle still set would cut off the clear and the copies that follow.
            SDL_RenderSetClipRect(renderer.get(), nullptr);
            SDL_Color b = toSdl(kWindowBack);
            SDL_SetRenderDrawColor(renderer.get(), b.r, b.g, b.b, 255);
            SDL_RenderClear(renderer.get());
            SDL_Rect dst{view.phone.x, view.phone.y, view.phone.w, view.phone.h};
            SDL_RenderCopy(renderer.get(), phoneTarget.get(), nullptr, &dst);
            paintStrip(hv);
            // Painted last, as it lies over both the phone and the strip.
            if (console.open()) paintConsole();
            if (pixels) readBack(*pixels); // before presenting: afterwards the picture may be gone
            SDL_RenderPresent(renderer.get());
            dirty = false;
            timing.presented = true;
        }
        // A renderer that keeps its picture shows what the window shows now,
        // however much of it this frame drew.
        if (pixels && pixels->empty()) readBack(*pixels);
        timing.drawSeconds = since(t0);
    }

    void readBack(std::vector<uint8_t>& pixels) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer.get(), &w, &h);
        // Rows are packed at four bytes a pixel: 100 by 50 makes 20000 bytes, 400 a row. The cast
        // comes first so that the product is not worked out in int.
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
    }
};

DesktopWindow::DesktopWindow(HoopApp& app, DesktopOptions options)
    : impl_(std::make_unique<Impl>(app, std::move(options))) {}

DesktopWindow::~DesktopWindow() {
    // The audio backend and the screenshot command belong to the engine,
    // which outlives the window: silence and a refusal take their place.
    impl_->eng.audio().setBackend(std::make_unique<engine::NullAudioBackend>());
    impl_->eng.services().opener = nullptr;
    // This callback and the screenshot command capture the window, so neither may stay in the
    // engine after it is gone.
    impl_->eng.services().readScreen = nullptr;
    impl_->eng.commands().add("screenshot", [](engine::CommandContext& c) -> int {
        c.err << "screenshot: no window\n";
        return 2;
    });
}

bool DesktopWindow::open(std::string* error) {
    Impl& m = *impl_;
    // SDL's own software renderer by default: a frame repaints only what
    // changed, which it does well within the frame budget, and it needs no
    // GL driver in memory (a software GL alone is over 100 MB). The
    // environment may still choose another (SDL_RENDER_DRIVER=opengl).
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    // Keeps SDL from showing the window's surface through a 3D driver, which would load GL after
    // all.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // Otherwise SDL asks an X11 compositor to step aside for the window.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The click that gives the window focus also counts as a press in it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!m.video.initSdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
        if (error) *error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to its off-screen driver: a window
    // nobody sees. That counts as no display unless it was asked for.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // SDL_VIDEODRIVER=dummy with the dummy driver passes; the same driver picked by SDL as a
    // fallback is refused.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        if (error) *error = "no display: DISPLAY and WAYLAND_DISPLAY name none";
        return false;
    }
    if (!m.video.initTtf()) {
        if (error) *error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (m.options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    m.window.reset(SDL_CreateWindow(m.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    m.options.width, m.options.height, flags));
    if (!m.window) {
        if (error) *error = std::string("window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(m.window.get(), 280, 320);
    // Render targets are required because the phone frame is drawn into a texture. If no driver
    // can be had this way, the software renderer is asked for outright.
    m.renderer.reset(SDL_CreateRenderer(m.window.get(), -1, SDL_RENDERER_TARGETTEXTURE));
    if (!m.renderer)
        m.renderer.reset(
            SDL_CreateRenderer(m.window.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    if (!m.renderer) {
        if (error) *error = std::string("renderer: ") + SDL_GetError();
        return false;
    }
    m.textures.emplace(m.renderer.get(), m.eng.resources());
    m.texts.emplace(m.renderer.get());
    if (!m.texts->hasFont())
        m.eng.log().line(
            "desktop: no DejaVu font found (apt-get install fonts-dejavu-core); texts are not drawn");
    // Comes after both caches, since the painter is given references to them.
    m.painter.emplace(m.renderer.get(), m.eng, *m.textures, *m.texts);
    // Gives `view` and the phone texture their first values, which input and drawing both rely on.
    m.relayout();
    // Letters for the console and for text fields arrive as text events, which SDL sends only
    // while text input is on.
    SDL_StartTextInput();

    if (m.options.audio) {
        auto backend = std::make_unique<SdlMixerBackend>(
            m.eng.resources().root(), [this](const std::string& l) { impl_->eng.log().line(l); });
        m.eng.audio().setBackend(std::move(backend));
    }
    // Web addresses the app opens go to the system's browser.
    m.eng.services().opener = openInBrowser;
    m.eng.services().readScreen = [this](int* w, int* h) { return readPixels(w, h); };
    // The photo picker shows a folder's pictures in the gallery; a file
    // dropped onto the window is picked too.
    if (auto* picker = m.eng.component<ImagePickerCore>())
        picker->UseFolderPicker(m.app.core().config().picturesDir);
    // The console (and scripts run in it) can take pictures of the window.
    m.eng.commands().add("screenshot", [this](engine::CommandContext& c) -> int {
        if (c.rest.empty()) {
            c.err << "usage: screenshot FILE.png\n";
            return 2;
        }
        std::string why;
        if (!screenshot(std::string(c.rest), &why)) {
            c.err << "screenshot: " << why << "\n";
            return 2;
        }
        c.out << "screenshot " << c.rest << "\n";
        return 0;
    });
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m.renderer.get(), &info);
    // SDL's software renderer draws straight into the window's surface,
    // which keeps its pixels from one frame to the next.
    m.keepsPicture = info.name && std::string_view(info.name) == "software";
    m.eng.log().line(std::string("desktop: window open, video ") + SDL_GetCurrentVideoDriver() +
                     ", renderer " + (info.name ? info.name : "?"));
    return true;
}

void DesktopWindow::pumpEvents() {
    auto t0 = Clock::now();
    SDL_Event e;
    // Empties the whole queue, so the app's next frame sees the input that has come in so far.
    while (SDL_PollEvent(&e))
        impl_->handle(e);
    impl_->timing.eventsSeconds = since(t0);
}

void DesktopWindow::draw() { impl_->draw(false, nullptr); }

// Dropping the comparison repaints the phone texture in full, and the dirty flag carries it to the
// window.
void DesktopWindow::repaintAll() {
    impl_->hasSceneSig = false;
    impl_->dirty = true;
}

bool DesktopWindow::closed() const { return impl_->closed; }

void DesktopWindow::run(const std::atomic<bool>* stop) {
    Impl& m = *impl_;
    auto next = Clock::now();
    // Tested once a turn, so a stop request takes effect after the current frame and its wait.
    while (!m.closed && !m.eng.services().quitRequested() && !(stop && *stop)) {
        pumpEvents();
        m.app.frame();
        draw();
        // Read anew each turn, so the app can change its rate while running; the floor of 1
        // prevents a division by zero.
        int fps = std::max(1, m.eng.time().targetFrameRate);
        // At 60 frames a second this adds 16666 microseconds. The deadline moves on from the last
        // deadline, not from now, so a slightly late frame is followed by a shorter wait and the
        // rate holds.
        next += std::chrono::microseconds(1000000 / fps);
        auto now = Clock::now();
        // Delays of up to 250 ms are made up by frames that hardly wait; without this limit a long
        // pause would be followed by a burst of them.
        if (now > next + std::chrono::milliseconds(250)) next = now; // fell far behind: start afresh
        std::this_thread::sleep_until(next);
    }
}

std::vector<uint8_t> DesktopWindow::readPixels(int* width, int* height) {
    std::vector<uint8_t> px;
    // A renderer that loses its picture on presenting is made to draw everything, so the read
    // happens before that. One that keeps it can be read after an ordinary draw, even if nothing
    // was painted.
    impl_->draw(!impl_->keepsPicture, &px);
    SDL_GetRendererOutputSize(impl_->renderer.get(), width, height);
    return px;
}

bool DesktopWindow::screenshot(const std::filesystem::path& png, std::string* error) {
    platform::image::Texture t;
    t.rgba = readPixels(&t.width, &t.height);
    // Alpha is every fourth byte, starting at index 3. It is set to 255 so that the PNG is opaque
    // whatever the renderer left there.
    for (size_t i = 3; i < t.rgba.size(); i += 4)
        t.rgba[i] = 255;
    auto bytes = platform::image::encodePng(t);
    if (bytes.empty()) {
        if (error) *error = "the window's pixels cannot be read";
        return false;
    }
    std::ofstream out(png, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also catches a file that could not be opened, since writing to such a stream fails.
    if (!out) {
        if (error) *error = "cannot write " + png.string();
        return false;
    }
    return true;
}

ViewLayout DesktopWindow::layout() const { return impl_->view; }
const WindowTiming& DesktopWindow::timing() const { return impl_->timing; }

} // namespace desktop
