/*
 * Implements the widget tree and the recycling list built on it. Parents own their children
 * through unique_ptr, and addChild sets the back pointer that shown() climbs. Cloning joins a
 * per-class cloneSelf with the shared base fields and then recurses; the list uses it to make rows
 * from its template. Changes to the list's count or scroll offset end in layout(), which reassigns
 * the pooled rows to data indexes and calls the binder for each row in use.
 */
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

namespace engine {

const char* kindName(WidgetKind k) {
    switch (k) {
    case WidgetKind::Panel: return "panel";
    case WidgetKind::Text: return "text";
    case WidgetKind::Image: return "image";
    case WidgetKind::Button: return "button";
    case WidgetKind::InputField: return "input";
    case WidgetKind::Dropdown: return "dropdown";
    case WidgetKind::Toggle: return "toggle";
    case WidgetKind::ListView: return "list";
    }
    return "?";
}

bool Widget::shown() const {
    for (const Widget* w = this; w; w = w->parent_)
        if (!w->active_) return false;
    return true;
}

Widget* Widget::addChild(std::unique_ptr<Widget> w) {
    w->parent_ = this;
    children_.push_back(std::move(w));
    return children_.back().get();
}

namespace {
// Tests each child before searching below it; the root itself is never a match.
Widget* findByName(Widget& root, std::string_view name) {
    for (auto& c : root.children()) {
        if (c->name() == name) return c.get();
        if (Widget* w = findByName(*c, name)) return w;
    }
    return nullptr;
}
} // namespace

// Each path part is searched for at any depth below the previous match, without backtracking: for
// "Row/TitleText", if the first Row has no TitleText the result is null, even when a later Row has
// one. An empty path also gives null.
Widget* Widget::child(std::string_view path) {
    Widget* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        cur = findByName(*cur, part);
        if (!cur) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : cur;
}

// Name and kind come from the constructor, and the parent from addChild. A new base field must be
// added here, and a subclass field in its cloneSelf, or clones silently keep the default.
void Widget::copyBaseTo(Widget& w) const {
    w.rect = rect;
    w.color = color;
    w.handler = handler;
    w.handlerArg = handlerArg;
    w.hasHandlerArg = hasHandlerArg;
    w.interactable = interactable;
    w.isTemplate = isTemplate;
    w.active_ = active_;
}

std::unique_ptr<Widget> Widget::cloneTree() const {
    auto copy = cloneSelf();
    copyBaseTo(*copy);
    for (auto& c : children_)
        copy->addChild(c->cloneTree());
    return copy;
}

void Widget::visit(const std::function<void(Widget&)>& fn) {
    fn(*this);
    for (auto& c : children_)
        c->visit(fn);
}

std::unique_ptr<Widget> Panel::cloneSelf() const {
    auto w = std::make_unique<Panel>(name());
    w->sprite = sprite;
    return w;
}
std::unique_ptr<Widget> Text::cloneSelf() const {
    auto w = std::make_unique<Text>(name());
    w->text = text;
    w->fontSize = fontSize;
    w->align = align;
    return w;
}
std::unique_ptr<Widget> Image::cloneSelf() const {
    auto w = std::make_unique<Image>(name());
    w->sprite = sprite;
    w->texture = texture;
    return w;
}
std::unique_ptr<Widget> Button::cloneSelf() const {
    auto w = std::make_unique<Button>(name());
    w->label = label;
    w->sprite = sprite;
    w->texture = texture;
    w->fontSize = fontSize;
    w->labelColor = labelColor;
    return w;
}
std::unique_ptr<Widget> InputField::cloneSelf() const {
    auto w = std::make_unique<InputField>(name());
    w->text = text;
    w->placeholder = placeholder;
    w->password = password;
    w->characterLimit = characterLimit;
    w->fontSize = fontSize;
    return w;
}
std::unique_ptr<Widget> Dropdown::cloneSelf() const {
    auto w = std::make_unique<Dropdown>(name());
    w->options = options;
    w->value = value;
    return w;
}
std::unique_ptr<Widget> Toggle::cloneSelf() const {
    auto w = std::make_unique<Toggle>(name());
    w->isOn = isOn;
    w->label = label;
    return w;
}
std::unique_ptr<Widget> ListView::cloneSelf() const {
    auto w = std::make_unique<ListView>(name());
    w->rowHeight = rowHeight;
    return w;
}

Widget* ListView::rowTemplate() const {
    for (auto& c : children())
        if (c->isTemplate) return c.get();
    return nullptr;
}

int ListView::visibleCapacity() const {
    float h = rowHeight > 0 ? rowHeight : 1;
    // The extra row covers a partly scrolled view: height 250 with rows of 100 gives 3 + 1 = 4,
    // and at offset 90 rows 0 to 3 all show.
    return std::max(1, static_cast<int>(std::ceil(rect.h / h)) + 1);
}

int ListView::firstVisible() const {
    float h = rowHeight > 0 ? rowHeight : 1;
    return std::max(0, static_cast<int>(scroll_ / h));
}

void ListView::layout() {
    visible_.clear();
    Widget* tmpl = rowTemplate();
    if (!tmpl || count_ == 0) {
        for (auto& r : pool_)
            r->SetActive(false);
        return;
    }
    int first = firstVisible();
    int n = std::min(visibleCapacity(), count_ - first);
    while (static_cast<int>(pool_.size()) < n) {
        auto row = tmpl->cloneTree();
        // cloneTree copies the template flag and the active state, so both are reset for a live
        // row.
        row->visit([](Widget& w) { w.isTemplate = false; });
        row->SetActive(true);
        // Rows live in pool_, not in children_, so the parent is set by hand; shown() needs it to
        // follow the list's own state. child() and visit() on the list don't reach these rows.
        row->parent_ = this;
        pool_.push_back(std::move(row));
    }
    for (size_t i = 0; i < pool_.size(); ++i) {
        bool used = static_cast<int>(i) < n;
        pool_[i]->SetActive(used);
        if (!used) continue;
        // Pool slot i holds row first + i, so one widget serves different indexes as the list
        // scrolls. The binder must therefore overwrite whatever an earlier index left in it.
        int index = first + static_cast<int>(i);
        // Relative to the list's top: at offset 250 with rows of 100, row 2 sits at -50 and row 3
        // at 50.
        pool_[i]->rect.y = index * rowHeight - scroll_;
        visible_.push_back({index, pool_[i].get()});
        if (bind_) bind_(*pool_[i], index);
    }
}

void ListView::Insert(int n) { InsertAt(count_, n); }

void ListView::InsertAt(int index, int n) {
    (void)index;
    if (n <= 0) return;
    count_ += n;
    layout();
}

void ListView::RemoveAll() {
    count_ = 0;
    scroll_ = 0;
    layout();
}

void ListView::Rebind() { layout(); }

void ListView::ScrollToTop() { SetScrollOffset(0); }

void ListView::SetScrollOffset(float offset) {
    // Rows shorter than the view would give a negative limit, and std::clamp needs its low bound
    // not above the high one.
    float maxScroll = std::max(0.0f, count_ * rowHeight - rect.h);
    scroll_ = std::clamp(offset, 0.0f, maxScroll);
    layout();
}

void ListView::ScrollTo(int index) {
    if (index < 0 || index >= count_) return;
    float top = index * rowHeight;
    // A row already fully in view causes no scrolling and no new layout. Otherwise it goes to the
    // top, as far as the clamp allows: row 9 of 10, at height 100 in a view of 250, asks for 900
    // and gets 750.
    if (top < scroll_ || top + rowHeight > scroll_ + rect.h) SetScrollOffset(top);
}

Widget* ListView::RowFor(int index) {
    if (index < 0 || index >= count_) return nullptr;
    ScrollTo(index);
    // Looks in the result of the latest layout, so it finds nothing when the list has no row
    // template.
    for (auto& v : visible_)
        if (v.index == index) return v.row;
    return nullptr;
}

} // namespace engine
