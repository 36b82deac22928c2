/*
 * Turns pointer, wheel, text and key input into changes on the scene's widgets and the events they
 * fire. The router remembers the edited field, the open dropdown and the press in progress as
 * plain pointers into the scene, and sync() drops those that no longer apply before new input is
 * handled. A press is resolved by hit() into a target; the release then either ends a drag or
 * calls activate() on that target. An open option list comes first for pointer, wheel and text
 * input. A shown pop-up with a background confines hits, focus and form keys to itself.
 */
#include "frontend/desktop/input_router.h"

#include <algorithm>
#include <cmath>

#include "frontend/desktop/view_layout.h"
#include "platform/text/text_units.h"

namespace desktop {

using engine::Widget;
using engine::WidgetKind;

namespace {

// Right and bottom edges are excluded, so a point on the border of two touching rectangles belongs
// to just one.
bool inside(const engine::Rect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// The search starts at `w` itself, so a hit on a list's empty area finds that list; null gives
// null.
engine::ListView* enclosingList(Widget* w) {
    for (; w; w = w->parent())
        if (w->kind() == WidgetKind::ListView) return static_cast<engine::ListView*>(w);
    return nullptr;
}

// A widget counts as within itself.
bool within(const Widget* w, const Widget* ancestor) {
    for (; w; w = w->parent())
        if (w == ancestor) return true;
    return false;
}

// Only ASCII letters are folded; bytes of longer UTF-8 characters must match exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
    return true;
}

// The labels of the buttons that leave a page or close a pop-up.
bool isBackLabel(std::string_view label) {
    return label == "Back" || label == "Close" || label == "Continue";
}

bool usable(const Widget& w) { return w.shown() && w.interactable && !w.isTemplate; }

} // namespace

// Later children lie above earlier ones, so the last match wins. A pop-up that paints no
// background is passed over and blocks nothing behind it.
Widget* topPopup(engine::Scene& scene) {
    Widget* top = nullptr;
    for (auto& w : scene.root().children()) {
        if (!w->shown() || !isPopUp(*w)) continue;
        if (paintsBackground(static_cast<const engine::Panel&>(*w))) top = w.get();
    }
    return top;
}

// A fully white colour without a sprite counts as no background, as does zero alpha. hitIn() uses
// this too, so clicks fall through such panels.
bool paintsBackground(const engine::Panel& p) {
    if (!p.sprite.empty()) return true;
    return p.color.a > 0 && !(p.color == engine::Color::white());
}

// Climbs until `p` is a direct child of the nearest list, then takes the index that list gives the
// row. The result is -1 outside any list, or when that child is not among the visible rows.
int rowIndexOf(const Widget& w) {
    for (const Widget* p = &w; p->parent(); p = p->parent()) {
        if (p->parent()->kind() != WidgetKind::ListView) continue;
        auto* list = static_cast<const engine::ListView*>(p->parent());
        for (auto& v : list->visibleRows())
            if (v.row == p) return v.index;
        return -1;
    }
    return -1;
}

std::string displayedText(const engine::InputField& f) {
    if (!f.password) return f.text;
    // One mark per code point: continuation bytes do not count.
    size_t n = 0;
    for (unsigned char c : f.text)
        if ((c & 0xC0) != 0x80) ++n;
    return std::string(n, '*');
}

// Steps back over continuation bytes to the lead byte: "aé" is 61 C3 A9, and both C3 and A9 go.
// The test on `i` stops at the front if the text holds nothing but continuation bytes.
void popCodePoint(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

// After a scene change the old pointers may dangle, so they are only overwritten here. That is why
// the dragged list's flag is not cleared first.
void InputRouter::resetState() {
    focus_ = nullptr;
    dropdown_ = nullptr;
    pressed_ = false;
    pressTarget_ = nullptr;
    dragList_ = nullptr;
    dragging_ = false;
    changed();
}

void InputRouter::sync() {
    if (!eng_.hasScene()) return;
    if (scene_ != &eng_.scene()) {
        // A reload rebuilt every widget: nothing held here is valid any more.
        scene_ = &eng_.scene();
        resetState();
        return;
    }
    // A pop-up that opened takes the keys from whatever was edited behind it.
    Widget* top = popup();
    // Unlike endEdit(), this drops the focus without firing the field's event.
    if (focus_ && (!focus_->shown() || (top && !within(focus_, top)))) {
        focus_ = nullptr;
        changed();
    }
    if (dropdown_ && (!dropdown_->shown() || dropdown_->options.empty() || (top && !within(dropdown_, top))))
        closeDropdown();
    if (pressed_ && pressTarget_ && !pressTarget_->shown()) {
        // The list may still be shown although the pressed row is gone, so its drag flag has to be
        // released.
        if (dragList_) dragList_->isDragging = false;
        pressed_ = false;
        pressTarget_ = nullptr;
        dragList_ = nullptr;
        dragging_ = false;
    }
}

// `ox` and `oy` are the parent's absolute origin, since each rect is relative to its parent.
// Children are tried from last to first, so the topmost one wins. A disabled button is still
// returned: it absorbs the click, and activate() then ignores it.
Widget* InputRouter::hitIn(Widget& w, float ox, float oy, float x, float y) const {
    if (!w.activeSelf() || w.isTemplate) return nullptr;
    engine::Rect r{ox + w.rect.x, oy + w.rect.y, w.rect.w, w.rect.h};
    bool in = inside(r, x, y);
    if (w.kind() == WidgetKind::ListView) {
        // Rows are clipped to the list: outside it nothing of the list is hit.
        if (!in) return nullptr;
        auto& list = static_cast<engine::ListView&>(w);
        const auto& rows = list.visibleRows();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (Widget* h = hitIn(*it->row, r.x, r.y, x, y)) return h;
        return &w;
    }
    const auto& kids = w.children();
    // Children are searched before the test of the widget's own bounds, because outside lists a
    // child may stick out of its parent and still be hit.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Widget* h = hitIn(**it, r.x, r.y, x, y)) return h;
    if (!in) return nullptr;
    switch (w.kind()) {
    case WidgetKind::Button:
    case WidgetKind::InputField:
    case WidgetKind::Dropdown:
    case WidgetKind::Toggle: return &w;
    case WidgetKind::Panel: return paintsBackground(static_cast<engine::Panel&>(w)) ? &w : nullptr;
    default: return nullptr;
    }
}

Widget* InputRouter::popup() const { return eng_.hasScene() ? topPopup(eng_.scene()) : nullptr; }

Widget* InputRouter::scope() const {
    Widget* top = popup();
    return top ? top : &eng_.scene().root();
}

Widget* InputRouter::hit(float x, float y) const {
    if (!eng_.hasScene()) return nullptr;
    Widget& root = eng_.scene().root();
    // Under a shown pop-up nothing outside it is reachable.
    if (Widget* top = popup()) {
        // hitIn() adds the pop-up's own offset, so it must be given the origin of the parent.
        engine::Rect origin = absoluteRect(*top->parent());
        return hitIn(*top, origin.x, origin.y, x, y);
    }
    return hitIn(root, 0, 0, x, y);
}

// Tests the centre only: a widget whose middle is covered, clipped away or behind a pop-up counts
// as not visible.
bool InputRouter::visible(Widget& w) const {
    engine::Rect r = absoluteRect(w);
    return hit(r.x + r.w / 2, r.y + r.h / 2) == &w;
}

// Computed afresh on each call, so drawing and hit tests that use it agree. `dropdownFirst_` may
// run out of range and is brought back here: with 12 options and 8 visible rows, `first` stays
// between 0 and 4.
OptionList InputRouter::optionList() const {
    if (!dropdown_) return {};
    engine::Rect d = absoluteRect(*dropdown_);
    OptionList o;
    o.rowHeight = std::clamp(d.h, 40.0f, 80.0f);
    int n = static_cast<int>(dropdown_->options.size());
    o.visible = std::min(n, 8);
    float h = o.visible * o.rowHeight;
    float top = d.y + d.h;
    // Opens upwards if there is no room below; if neither side fits, the list is pushed up against
    // the bottom of the scene and may cover its dropdown.
    if (top + h > kSceneHeight) top = d.y - h >= 0 ? d.y - h : std::max(0.0f, kSceneHeight - h);
    o.rect = {d.x, top, d.w, h};
    o.first = std::clamp(dropdownFirst_, 0, std::max(0, n - o.visible));
    return o;
}

void InputRouter::closeDropdown() {
    dropdown_ = nullptr;
    changed();
}

void InputRouter::chooseOption(int index) {
    // Kept aside because closeDropdown() clears the member. The list is thus already closed when
    // the event fires. Choosing the current option again still fires, unlike in moveChoice().
    engine::Dropdown* d = dropdown_;
    closeDropdown();
    if (!d || index < 0 || index >= static_cast<int>(d->options.size())) return;
    d->value = index;
    engine::Event ev;
    ev.index = index;
    ev.row = rowIndexOf(*d);
    eng_.fire(*d, ev);
}

void InputRouter::endEdit() {
    engine::InputField* f = focus_;
    if (!f) return;
    // Cleared before the event, so a handler that leads back here finds no edit to end.
    focus_ = nullptr;
    changed();
    engine::Event ev;
    ev.text = f->text;
    ev.row = rowIndexOf(*f);
    eng_.fire(*f, ev);
}

void InputRouter::activate(Widget& w) {
    if (!w.interactable) return;
    engine::Event ev;
    ev.row = rowIndexOf(w);
    switch (w.kind()) {
    case WidgetKind::Button: eng_.fire(w, ev); break;
    case WidgetKind::InputField:
        focus_ = static_cast<engine::InputField*>(&w);
        changed();
        break;
    case WidgetKind::Dropdown: {
        auto& d = static_cast<engine::Dropdown&>(w);
        if (d.options.empty()) break;
        dropdown_ = &d;
        // Puts the current choice in the fourth row where possible: value 5 of 12 starts at 2,
        // while value 0 gives -3, which optionList() raises to 0.
        dropdownFirst_ = d.value - 3;
        typed_.clear();
        changed();
        break;
    }
    case WidgetKind::Toggle: {
        auto& t = static_cast<engine::Toggle&>(w);
        // Flipped before firing, so the handler sees the new state in both the widget and the
        // event.
        t.isOn = !t.isOn;
        ev.on = t.isOn;
        changed();
        eng_.fire(t, ev);
        break;
    }
    default: break;
    }
}

void InputRouter::pointerDown(float x, float y) {
    sync();
    pressed_ = true;
    pressX_ = x;
    pressY_ = y;
    dragging_ = false;
    pressInOptions_ = false;
    dragList_ = nullptr;
    pressTarget_ = nullptr;
    if (dropdown_) {
        OptionList o = optionList();
        if (inside(o.rect, x, y)) {
            pressInOptions_ = true;
            // Takes the clamped value, so a drag starts from the row actually shown at the top.
            startFirst_ = o.first;
            return;
        }
        // A press outside the open list only closes it.
        closeDropdown();
        // With the press forgotten, the matching release does nothing, and the widget under the
        // pointer is not clicked.
        pressed_ = false;
        return;
    }
    pressTarget_ = hit(x, y);
    // Pressing anywhere but on the edited field commits it; pressing the field itself keeps the
    // edit going.
    if (focus_ && pressTarget_ != focus_) endEdit();
    dragList_ = enclosingList(pressTarget_);
    if (dragList_) startScroll_ = dragList_->scrollOffset();
}

void InputRouter::pointerMove(float x, float y) {
    if (!pressed_) return;
    float dy = y - pressY_;
    // Movement below the slop still counts as a click. Once passed, `dragging_` stays set until
    // release, even if the pointer returns to its start.
    if (!dragging_ && std::hypot(x - pressX_, dy) >= kDragSlop) {
        if (pressInOptions_ || dragList_) dragging_ = true;
        if (dragList_) dragList_->isDragging = true;
    }
    if (!dragging_) return;
    if (pressInOptions_) {
        OptionList o = optionList();
        // Dragging up by 90 with rows 40 high gives 2.25, so the list moves on by 2 options.
        int moved = static_cast<int>(std::lround(-dy / std::max(1.0f, o.rowHeight)));
        if (startFirst_ + moved != dropdownFirst_) {
            dropdownFirst_ = startFirst_ + moved;
            changed();
        }
    } else if (dragList_) {
        // Measured from the offset at the press rather than the last move, so small steps do not
        // accumulate rounding.
        dragList_->SetScrollOffset(startScroll_ - dy);
    }
}

void InputRouter::pointerUp(float x, float y) {
    if (!pressed_) return;
    pressed_ = false;
    if (dragList_) dragList_->isDragging = false;
    bool dragged = dragging_;
    dragging_ = false;
    if (pressInOptions_) {
        pressInOptions_ = false;
        OptionList o = optionList();
        if (dragged || !inside(o.rect, x, y)) return;
        // The division is cut to a whole row: 95 below the top with rows 40 high is row 2, counted
        // from `o.first`.
        chooseOption(o.first + static_cast<int>((y - o.rect.y) / o.rowHeight));
        return;
    }
    Widget* target = pressTarget_;
    pressTarget_ = nullptr;
    dragList_ = nullptr;
    if (dragged || !target) return;
    // A click: released over the widget it was pressed on.
    if (hit(x, y) == target) activate(*target);
}

void InputRouter::wheel(float x, float y, float notches) {
    sync();
    if (dropdown_) {
        // A notch turns a page of options.
        OptionList o = optionList();
        if (inside(o.rect, x, y)) {
            // Fractions of a notch move part of a page: with 8 visible rows, half a notch is 4
            // options. Positive notches go towards the start.
            dropdownFirst_ = o.first - static_cast<int>(std::lround(notches * o.visible));
            changed();
        }
        return;
    }
    if (engine::ListView* list = enclosingList(hit(x, y)))
        list->SetScrollOffset(list->scrollOffset() - notches * kWheelStep);
}

bool InputRouter::textInput(std::string_view utf8) {
    sync();
    if (dropdown_) {
        typeAhead(utf8);
        return true;
    }
    if (!focus_ || !focus_->interactable) return false;
    std::string next = focus_->text + std::string(utf8);
    // The limit applies to the joined text, so a long paste is cut to what still fits. If nothing
    // fits the text stays equal and no change is reported.
    if (focus_->characterLimit > 0)
        next = platform::text::unitPrefix(next, static_cast<size_t>(focus_->characterLimit));
    if (next != focus_->text) {
        focus_->text = std::move(next);
        changed();
    }
    return true;
}

bool InputRouter::backspace() {
    sync();
    if (!focus_) return false;
    // An empty field still consumes the key.
    if (!focus_->text.empty()) {
        popCodePoint(focus_->text);
        changed();
    }
    return true;
}

bool InputRouter::submit() {
    sync();
    if (!focus_) return false;
    endEdit();
    return true;
}

// Walks the fields inside the current scope and wraps to the first after the last; a lone field
// gets the focus back.
bool InputRouter::focusNext() {
    sync();
    if (!focus_ || !eng_.hasScene()) return false;
    engine::InputField* from = focus_;
    engine::InputField* first = nullptr;
    engine::InputField* next = nullptr;
    bool passed = false;
    const Widget* area = scope();
    for (Widget* w : eng_.scene().all()) {
        if (w->kind() != WidgetKind::InputField || w->isTemplate || !w->shown() || !w->interactable) continue;
        if (!within(w, area)) continue;
        auto* f = static_cast<engine::InputField*>(w);
        if (!first) first = f;
        if (passed && !next) next = f;
        if (f == from) passed = true;
    }
    // Must come before the new focus is set, because endEdit() clears `focus_`.
    endEdit();
    focus_ = next ? next : first;
    changed();
    return true;
}

bool InputRouter::cancel() {
    sync();
    if (!dropdown_) return false;
    closeDropdown();
    return true;
}

// The same letter again moves on to the next option that starts with it;
// further letters within the pause narrow the prefix.
void InputRouter::typeAhead(std::string_view utf8) {
    engine::Dropdown* d = dropdown_;
    if (!d || utf8.empty()) return;
    const auto now = eng_.clock().now();
    if (typed_.empty() || engine::secondsBetween(typedAt_, now) > kTypeAheadPause) typed_.clear();
    typedAt_ = now;
    typed_ += utf8;
    const bool sameLetter = std::all_of(typed_.begin(), typed_.end(),
                                        [&](char c) { return lowerAscii(c) == lowerAscii(typed_[0]); });
    // Repeats of one letter cycle; the prefix stays that letter.
    if (sameLetter) typed_.assign(utf8);
    const std::string_view prefix = typed_;
    // A letter that fits the current choice already moves on to the next.
    const bool again = sameLetter && d->value >= 0 && d->value < static_cast<int>(d->options.size()) &&
                       startsWithIgnoringCase(d->options[static_cast<size_t>(d->value)], prefix);
    const int n = static_cast<int>(d->options.size());
    // Starting one further on makes a repeat advance; otherwise the current choice is tested first
    // and kept if it fits.
    const int from = again ? d->value + 1 : d->value;
    for (int i = 0; i < n; ++i) {
        // Wraps past the end: value 4 of 5 with a repeat starts at index 0. The second modulo
        // keeps the index in range when the value is negative.
        const int index = ((from + i) % n + n) % n;
        if (!startsWithIgnoringCase(d->options[index], prefix)) continue;
        if (index != d->value) moveChoice(index - d->value);
        return;
    }
}

// Moves the open list's choice; the list stays open and the choice in view.
void InputRouter::moveChoice(int by) {
    engine::Dropdown* d = dropdown_;
    if (!d || d->options.empty()) return;
    // Stops at either end instead of wrapping; there the choice is unchanged and no event fires.
    const int index = std::clamp(d->value + by, 0, static_cast<int>(d->options.size()) - 1);
    if (index == d->value) return;
    d->value = index;
    // Reads `dropdown_` unchecked, so it runs before the event hands control to a handler.
    showChoice();
    engine::Event ev;
    ev.index = index;
    ev.row = rowIndexOf(*d);
    eng_.fire(*d, ev);
}

void InputRouter::showChoice() {
    OptionList o = optionList();
    const int index = dropdown_->value;
    if (index < o.first) dropdownFirst_ = index;
    // Scrolls just far enough: with 8 rows from 0, index 8 makes the first row 1.
    if (index >= o.first + o.visible) dropdownFirst_ = index - o.visible + 1;
    changed();
}

bool InputRouter::pressBack() {
    Widget* back = nullptr;
    scope()->visit([&](Widget& w) {
        if (w.kind() != WidgetKind::Button || !usable(w)) return;
        // Each match replaces the one before, so the last visited button is pressed.
        if (isBackLabel(static_cast<engine::Button&>(w).label) && visible(w)) back = &w;
    });
    if (!back) return false;
    activate(*back);
    return true;
}

// Presses the first usable, visible button that follows the last such input field in visiting
// order. Without a field nothing is pressed, so Enter does not trigger buttons on pages that have
// no form.
bool InputRouter::submitForm() {
    std::vector<Widget*> order;
    scope()->visit([&](Widget& w) { order.push_back(&w); });
    auto last = std::find_if(order.rbegin(), order.rend(), [&](Widget* w) {
        return w->kind() == WidgetKind::InputField && usable(*w) && visible(*w);
    });
    if (last == order.rend()) return false;
    // The base of a reverse iterator points one past its element, so the search begins right after
    // the field.
    for (auto it = last.base(); it != order.end(); ++it) {
        Widget& w = **it;
        if (w.kind() != WidgetKind::Button || !usable(w) || !visible(w)) continue;
        activate(w);
        return true;
    }
    return false;
}

bool InputRouter::key(UiKey k) {
    sync();
    switch (k) {
    case UiKey::Enter:
        // Only closes the list: moveChoice() has already stored the choice and fired its event.
        if (dropdown_) {
            closeDropdown();
            return true;
        }
        {
            // Noted first because endEdit() clears the focus. The key counts as used even if no
            // button follows.
            const bool editing = focus_ != nullptr;
            if (editing) endEdit();
            return submitForm() || editing;
        }
    case UiKey::Escape:
        if (dropdown_) {
            closeDropdown();
            return true;
        }
        // Escape commits the text as it stands; it does not restore the earlier value. Only a
        // further press leaves the page.
        if (focus_) {
            endEdit();
            return true;
        }
        return pressBack();
    // An open list swallows Tab and Backspace even when no field takes them.
    case UiKey::Tab: return focusNext() || dropdown_;
    case UiKey::Backspace: return backspace() || dropdown_;
    case UiKey::Up:
    case UiKey::Down:
        if (dropdown_) moveChoice(k == UiKey::Up ? -1 : 1);
        return takesKeys();
    case UiKey::Other: break;
    }
    return false;
}

} // namespace desktop
