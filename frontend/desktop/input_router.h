// Turns pointer, wheel and keyboard input (in scene units, already taken out
// of the window system's events) into what the widgets do: buttons fire
// their handlers on a click, input fields take focus and text, dropdowns
// open their option list and choose (also by their first letters), toggles
// flip, list views scroll by dragging (raising their dragging flag) and by
// the wheel. A shown pop-up takes all of it: nothing outside it responds.
// Enter submits the form in view, Escape is the back button. Handlers run
// through Engine::fire, the same path the script runner's press, type and
// choose use. Call it on the main thread between frames. No SDL here.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace desktop {

// The open dropdown's option list, in scene units.
struct OptionList {
    engine::Rect rect;   // the whole list
    float rowHeight = 0; // one option
    int first = 0;       // index of the top option shown
    int visible = 0;     // options shown at once
};

// The keys the router gives a meaning of its own.
enum class UiKey { Enter, Escape, Tab, Backspace, Up, Down, Other };

class InputRouter {
public:
    explicit InputRouter(engine::Engine& eng) : eng_(eng) {}

    void pointerDown(float x, float y);
    void pointerMove(float x, float y);
    void pointerUp(float x, float y);
    // Wheel notches at a point; positive scrolls towards the top.
    void wheel(float x, float y, float notches);

    // Typed text: for the focused input field, or the open dropdown's
    // type-ahead; false when neither takes it.
    bool textInput(std::string_view utf8);
    bool backspace();
    // Enter: the focused field's editing ends and its handler runs.
    bool submit();
    // Tab: editing moves on to the next shown input field.
    bool focusNext();
    // Escape: closes an open option list; false when none was open.
    bool cancel();
    // A key press; true when the interface used it. Enter ends the edit
    // and presses the main button of the form in view (the first button
    // after its last input field); Escape closes an open list, ends an
    // edit, or presses the back button in view (of the top pop-up, else of
    // the page); Tab moves the focus; Up and Down move an open list's
    // choice.
    bool key(UiKey k);
    // A text field has the focus or a dropdown is open: every key is theirs.
    bool takesKeys() const { return focus_ || dropdown_; }

    // The pop-up shown on top, if any (see topPopup below).
    engine::Widget* popup() const;

    engine::InputField* focused() const { return focus_; }
    engine::Dropdown* openDropdown() const { return dropdown_; }
    OptionList optionList() const;
    // Changes whenever something the painter draws from here changes.
    unsigned revision() const { return revision_; }

    // Before drawing: forgets widgets that are gone (scene reload) or hidden.
    void sync();

    // The widget a pointer at (x, y) reaches: the topmost shown control,
    // list view or filled panel, in drawing order; null for none.
    engine::Widget* hit(float x, float y) const;

    // Distance in scene units a press must move to become a drag.
    static constexpr float kDragSlop = 12;
    static constexpr float kWheelStep = 60;
    // Typed letters within this many seconds make one type-ahead prefix.
    static constexpr double kTypeAheadPause = 1.0;

private:
    void activate(engine::Widget& w);
    void endEdit();
    void closeDropdown();
    void chooseOption(int index);
    void resetState();
    void typeAhead(std::string_view utf8);
    void moveChoice(int by);
    void showChoice();
    engine::Widget* scope() const;
    bool visible(engine::Widget& w) const;
    bool pressBack();
    bool submitForm();
    engine::Widget* hitIn(engine::Widget& w, float ox, float oy, float x, float y) const;
    void changed() { ++revision_; }

    engine::Engine& eng_;
    engine::Scene* scene_ = nullptr; // the scene the pointers below belong to
    engine::InputField* focus_ = nullptr;
    engine::Dropdown* dropdown_ = nullptr;
    int dropdownFirst_ = 0;
    std::string typed_; // the type-ahead prefix
    engine::DateTime typedAt_{};

    // The press in progress.
    bool pressed_ = false;
    engine::Widget* pressTarget_ = nullptr;
    engine::ListView* dragList_ = nullptr;
    bool dragging_ = false;
    bool pressInOptions_ = false;
    float pressX_ = 0, pressY_ = 0;
    float startScroll_ = 0;
    int startFirst_ = 0;

    unsigned revision_ = 0;
};

// The pop-up on top: a shown pop-up panel (isPopUp: inset from both sides
// of the frame; a page spans the whole width) that paints a background. The last one
// in drawing order is on top; null when none is shown.
engine::Widget* topPopup(engine::Scene& scene);
// True for a panel that paints something: a sprite, or a colour other than
// the untouched default white. A plain panel only groups its children.
bool paintsBackground(const engine::Panel& p);
// The row index of a widget that belongs to a list view's row, else -1.
int rowIndexOf(const engine::Widget& w);
// The text an input field shows: its text, masked for a password field.
std::string displayedText(const engine::InputField& f);
// Removes the last UTF-8 code point of the text.
void popCodePoint(std::string& s);

} // namespace desktop
