#include "frontend/desktop/input_router.h"

#include <algorithm>
#include <cmath>

#include "frontend/desktop/view_layout.h"
#include "platform/text/text_units.h"

namespace desktop {

using engine::Widget;
using engine::WidgetKind;

namespace {

bool inside(const engine::Rect& r, float x, float y) {
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

engine::ListView* enclosingList(Widget* w) {
    for (; w; w = w->parent())
        if (w->kind() == WidgetKind::ListView) return static_cast<engine::ListView*>(w);
    return nullptr;
}

} // namespace

bool paintsBackground(const engine::Panel& p) {
    if (!p.sprite.empty()) return true;
    return p.color.a > 0 && !(p.color == engine::Color::white());
}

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

void popCodePoint(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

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
    if (focus_ && !focus_->shown()) {
        focus_ = nullptr;
        changed();
    }
    if (dropdown_ && (!dropdown_->shown() || dropdown_->options.empty())) closeDropdown();
    if (pressed_ && pressTarget_ && !pressTarget_->shown()) {
        if (dragList_) dragList_->isDragging = false;
        pressed_ = false;
        pressTarget_ = nullptr;
        dragList_ = nullptr;
        dragging_ = false;
    }
}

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

Widget* InputRouter::hit(float x, float y) const {
    if (!eng_.hasScene()) return nullptr;
    Widget& root = eng_.scene().root();
    return hitIn(root, 0, 0, x, y);
}

OptionList InputRouter::optionList() const {
    if (!dropdown_) return {};
    engine::Rect d = absoluteRect(*dropdown_);
    OptionList o;
    o.rowHeight = std::clamp(d.h, 40.0f, 80.0f);
    int n = static_cast<int>(dropdown_->options.size());
    o.visible = std::min(n, 8);
    float h = o.visible * o.rowHeight;
    float top = d.y + d.h;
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
        dropdownFirst_ = d.value - 3;
        changed();
        break;
    }
    case WidgetKind::Toggle: {
        auto& t = static_cast<engine::Toggle&>(w);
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
            startFirst_ = o.first;
            return;
        }
        // A press outside the open list only closes it.
        closeDropdown();
        pressed_ = false;
        return;
    }
    pressTarget_ = hit(x, y);
    if (focus_ && pressTarget_ != focus_) endEdit();
    dragList_ = enclosingList(pressTarget_);
    if (dragList_) startScroll_ = dragList_->scrollOffset();
}

void InputRouter::pointerMove(float x, float y) {
    if (!pressed_) return;
    float dy = y - pressY_;
    if (!dragging_ && std::hypot(x - pressX_, dy) >= kDragSlop) {
        if (pressInOptions_ || dragList_) dragging_ = true;
        if (dragList_) dragList_->isDragging = true;
    }
    if (!dragging_) return;
    if (pressInOptions_) {
        OptionList o = optionList();
        int moved = static_cast<int>(std::lround(-dy / std::max(1.0f, o.rowHeight)));
        if (startFirst_ + moved != dropdownFirst_) {
            dropdownFirst_ = startFirst_ + moved;
            changed();
        }
    } else if (dragList_) {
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
        OptionList o = optionList();
        if (inside(o.rect, x, y)) {
            dropdownFirst_ = o.first - static_cast<int>(std::lround(notches));
            changed();
        }
        return;
    }
    if (engine::ListView* list = enclosingList(hit(x, y)))
        list->SetScrollOffset(list->scrollOffset() - notches * kWheelStep);
}

bool InputRouter::textInput(std::string_view utf8) {
    sync();
    if (!focus_ || !focus_->interactable) return false;
    std::string next = focus_->text + std::string(utf8);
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

bool InputRouter::focusNext() {
    sync();
    if (!focus_ || !eng_.hasScene()) return false;
    engine::InputField* from = focus_;
    engine::InputField* first = nullptr;
    engine::InputField* next = nullptr;
    bool passed = false;
    for (Widget* w : eng_.scene().all()) {
        if (w->kind() != WidgetKind::InputField || w->isTemplate || !w->shown() || !w->interactable) continue;
        auto* f = static_cast<engine::InputField*>(w);
        if (!first) first = f;
        if (passed && !next) next = f;
        if (f == from) passed = true;
    }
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

} // namespace desktop
