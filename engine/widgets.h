// The widget tree of a scene: panels, texts, images, buttons, input fields,
// dropdowns, toggles and recycling list views. Widgets are plain objects the
// components hold pointers to; the frontends draw them and feed events in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class WidgetKind : uint8_t { Panel, Text, Image, Button, InputField, Dropdown, Toggle, ListView };

const char* kindName(WidgetKind k);

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
};

// Layout rectangle in reference-screen units (720 x 1280, origin top left),
// relative to the parent widget.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

enum class TextAlign : uint8_t { Left, Center, Right };

class Widget {
public:
    Widget(WidgetKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    WidgetKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    Widget* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }

    // Shown means active itself and in every ancestor.
    bool activeSelf() const { return active_; }
    void SetActive(bool on) { active_ = on; }
    bool shown() const;

    Rect rect;
    Color color = Color::white();
    std::string handler; // handler name called by this widget's event, empty for none
    int handlerArg = 0;  // fixed argument the scene passes with the event
    bool hasHandlerArg = false;
    bool interactable = true;
    bool isTemplate = false; // part of a list view's row template

    // Finds a descendant by a slash-separated path of names ("Row/TitleText");
    // a single name matches the first descendant of that name, depth first.
    Widget* child(std::string_view path);
    template <class T> T* childAs(std::string_view path) { return dynamic_cast<T*>(child(path)); }

    Widget* addChild(std::unique_ptr<Widget> w);
    std::unique_ptr<Widget> cloneTree() const;

    // Visits this widget and every descendant, depth first in child order.
    void visit(const std::function<void(Widget&)>& fn);

protected:
    virtual std::unique_ptr<Widget> cloneSelf() const = 0;
    void copyBaseTo(Widget& w) const;
    friend class ListView;

private:
    WidgetKind kind_;
    std::string name_;
    Widget* parent_ = nullptr;
    bool active_ = true;
    std::vector<std::unique_ptr<Widget>> children_;
};

class Panel : public Widget {
public:
    explicit Panel(std::string name) : Widget(WidgetKind::Panel, std::move(name)) {}
    std::string sprite; // optional background picture

protected:
    std::unique_ptr<Widget> cloneSelf() const override;
};

class Text : public Widget {
public:
    explicit Text(std::string name) : Widget(WidgetKind::Text, std::move(name)) {}
    std::string text;
    int fontSize = 28;
    TextAlign align = TextAlign::Left;

protected:
    std::unique_ptr<Widget> cloneSelf() const override;
};

class Image : public Widget {
public:
    explicit Image(std::string name) : Widget(WidgetKind::Image, std::move(name)) {}
    std::string sprite; // resource name of the picture shown, empty for a plain colour
    // A picture set at run time (a downloaded or picked photo) overrides the sprite name.
    std::shared_ptr<const void> texture;

protected:
    std::unique_ptr<Widget> cloneSelf() const override;
};

class Button : public Widget {
public:
    explicit Button(std::string name) : Widget(WidgetKind::Button, std::move(name)) {}
    std::string label;  // text drawn on the button
    std::string sprite; // picture of the button face
    // A picture set at run time (a thumbnail) overrides the sprite name; it
    // lives as long as the button shows it.
    std::shared_ptr<const void> texture;
    int fontSize = 0; // the label's size; 0 fits it to the button
    Color labelColor = Color::white();

protected:
    std::unique_ptr<Widget> cloneSelf() const override;
};

class InputField : public Widget {
public:
    explicit InputField(std::string name) : Widget(WidgetKind::InputField, std::move(name)) {}
    std::string text;
    std::string placeholder;
    bool password = false;
    int characterLimit = 0; // 0: no limit
    int fontSize = 28;

protected:
    std::unique_ptr<Widget> cloneSelf() const override;
};

class Dropdown : public Widget {
public:
    explicit Dropdown(std::string name) : Widget(WidgetKind::Dropdown, std::move(name)) {}
    std::vector<std::string> options;
    int value = 0;
    void AddOptions(const std::vector<std::string>& more) {
        options.insert(options.end(), more.begin(), more.end());
    }
    void ClearOptions() {
        options.clear();
        value = 0;
    }

protected:
    std::unique_ptr<Widget> cloneSelf() const override;
};

class Toggle : public Widget {
public:
    explicit Toggle(std::string name) : Widget(WidgetKind::Toggle, std::move(name)) {}
    bool isOn = false;
    std::string label;

protected:
    std::unique_ptr<Widget> cloneSelf() const override;
};

// A recycling list view. The rows are copies of a template subtree, kept only
// for the rows in view and rebound as the view scrolls; the adapter that owns
// the data tells the count and fills a row for an index.
class ListView : public Widget {
public:
    explicit ListView(std::string name) : Widget(WidgetKind::ListView, std::move(name)) {}

    using BindFn = std::function<void(Widget& row, int index)>;
    void SetBinder(BindFn fn) { bind_ = std::move(fn); }

    float rowHeight = 100;
    bool isDragging = false; // the user is dragging the list

    int count() const { return count_; }
    // Adds `n` rows at the end (the adapter has already added their data).
    void Insert(int n = 1);
    void InsertAt(int index, int n = 1);
    void RemoveAll();
    // Refills every row in view from the adapter.
    void Rebind();
    void ScrollToTop();
    void ScrollTo(int index);
    float scrollOffset() const { return scroll_; }
    void SetScrollOffset(float offset);

    // Row widget for a data index, bound and brought into view; null when out of range.
    Widget* RowFor(int index);
    // Rows currently in view with their data indexes.
    struct VisibleRow {
        int index;
        Widget* row;
    };
    const std::vector<VisibleRow>& visibleRows() const { return visible_; }
    Widget* rowTemplate() const;

protected:
    std::unique_ptr<Widget> cloneSelf() const override;

private:
    void layout();
    int firstVisible() const;
    int visibleCapacity() const;

    BindFn bind_;
    int count_ = 0;
    float scroll_ = 0;
    std::vector<std::unique_ptr<Widget>> pool_; // recycled row widgets
    std::vector<VisibleRow> visible_;
};

} // namespace engine
