/*
 * Runs the text commands that drive and check the app, from a script or a console. run() reads
 * lines and hands each to runLine(), which splits it into words, finds the command by its first
 * word and reports a Status. Commands act through the engine's scene, inspector, services and
 * command table, and those that let time pass go through runFrames(). With a manual clock the
 * frames advance app time by a fixed step; without one they sleep in real time. Errors go to the
 * error stream through fail(), and results to the output stream.
 */
#include "frontend/headless/script_runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "app/hoop_app.h"
#include "engine/engine.h"
#include "platform/text/invariant_number.h"

namespace headless {

using engine::Widget;
using engine::WidgetKind;

// A run of spaces and tabs counts as one separator, and blanks at either end add no empty word, so
// each word returned has at least one character.
std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

namespace {

// The text after the first `words` words and the one blank that follows
// them: the last argument of type/set/expect, which may hold spaces or be empty.
std::string_view restAfter(std::string_view line, int words) {
    // For "type Name  hi" and 2 words, the scan stops right after "Name", one blank is dropped and
    // " hi" is returned with its own leading blank. For "type Name" the result is empty.
    size_t i = 0;
    for (int w = 0; w < words; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
    }
    if (i < line.size()) ++i; // the single separating blank
    return line.substr(std::min(i, line.size()));
}

// Booleans are turned away explicitly, so they are compared as text. Whole numbers are tried
// before decimals, and nullopt sends the caller to a text comparison.
std::optional<double> asNumber(std::string_view s) {
    if (s == "true" || s == "false") return std::nullopt;
    if (auto i = platform::text::parseInt64Strict(s)) return static_cast<double>(*i);
    if (auto f = platform::text::parseFloatInvariant(s)) return static_cast<double>(*f);
    return std::nullopt;
}

// Compares as numbers when the field holds a number (and the expected value
// reads as one), else as texts: a screen code "3.20" is not "3.2".
bool compare(std::string_view actual, std::string_view op, std::string_view expected, bool numeric,
             bool* badOp) {
    *badOp = false;
    // Both stay empty unless the field is numeric, and both must parse for the numeric branch to
    // run.
    std::optional<double> a, e;
    if (numeric) {
        a = asNumber(actual);
        e = asNumber(expected);
    }
    int c;
    if (a && e) {
        // Floats print with 7 significant digits; compare at that precision.
        double tol = 1e-6 * std::max(1.0, std::max(std::fabs(*a), std::fabs(*e)));
        // The tolerance grows with the larger value but never drops below 1e-6: 1234.5 and
        // 1234.501 differ by 0.001, within 0.0012, and count as equal. Values this close also fail
        // < and >.
        c = std::fabs(*a - *e) <= tol ? 0 : (*a < *e ? -1 : 1);
    } else {
        // Text order goes character by character, so "10" comes before "9" here.
        int r = actual.compare(expected);
        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    if (op == "==") return c == 0;
    if (op == "!=") return c != 0;
    if (op == "<") return c < 0;
    if (op == "<=") return c <= 0;
    if (op == ">") return c > 0;
    if (op == ">=") return c >= 0;
    *badOp = true;
    // The flag lets the caller report a malformed command, which false alone would turn into a
    // failed expectation.
    return false;
}

// Line breaks as the two characters \n, so that a text stays on one line.
std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '\n')
            out += "\\n";
        else
            out += ch;
    }
    return out;
}

// The reverse: \n in a script's text stands for a line break.
std::string withLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other character, or at the very end, is copied unchanged; the
        // length test keeps the look-ahead inside the text.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// #RRGGBBAA, each channel rounded to 8 bits.
std::string hexColor(const engine::Color& c) {
    auto byte = [](float v) {
        // Clamped first, so a value out of range cannot spill over two digits: 0.5 gives 127.5,
        // which rounds to 128 and prints as 80.
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Room for the #, eight digits and the terminator.
    char out[10];
    std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return out;
}

// The colour an expect-color names: #RRGGBBAA, #RRGGBB (opaque) or one of
// the names the first form of the command took.
std::optional<engine::Color> parseColor(std::string_view s) {
    struct Named {
        const char* name;
        engine::Color color;
    };
    static const Named kNames[] = {{"yellow", engine::Color::yellow()}, {"black", engine::Color::black()},
                                   {"white", engine::Color::white()},   {"gray", engine::Color::gray()},
                                   {"red", engine::Color::red()},       {"green", engine::Color::green()}};
    for (const auto& n : kNames)
        if (s == n.name) return n.color;
    // Only 7 or 9 characters get through, so the loop below always finds whole pairs of digits and
    // fills three or four channels.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    // Alpha starts at 1 and is overwritten only by the fourth pair, which makes #RRGGBB opaque.
    float v[4] = {1, 1, 1, 1};
    // i steps over two hex digits at a time, and k is the channel they fill.
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        unsigned byte = 0;
        auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 2, byte, 16);
        // from_chars accepts a number that ends early, so "1G" would parse as 1; checking the end
        // pointer refuses it.
        if (ec != std::errc() || end != s.data() + i + 2) return std::nullopt;
        v[k] = static_cast<float>(byte) / 255.0f;
    }
    return engine::Color{v[0], v[1], v[2], v[3]};
}

// The picture a widget shows: the sprite's resource name, a marker for a
// picture set at run time, empty for none; nullopt for a kind without one.
std::string runTimePicture(const std::shared_ptr<const void>& texture) {
    // The pointer has lost its type, so the cast holds only for a texture that really is an
    // engine::Sprite. Callers check that it is not null first.
    const auto* s = static_cast<const engine::Sprite*>(texture.get());
    return "<run-time picture " + std::to_string(s->width) + "x" + std::to_string(s->height) + ">";
}

// A picture set at run time wins over the sprite name. An empty string means the widget could show
// a picture but has none, while nullopt means its kind has no picture.
std::optional<std::string> widgetPicture(Widget& w) {
    switch (w.kind()) {
    case WidgetKind::Image: {
        auto& img = static_cast<engine::Image&>(w);
        return img.texture ? runTimePicture(img.texture) : img.sprite;
    }
    case WidgetKind::Panel: return static_cast<engine::Panel&>(w).sprite;
    case WidgetKind::Button: {
        auto& b = static_cast<engine::Button&>(w);
        return b.texture ? runTimePicture(b.texture) : b.sprite;
    }
    default: return std::nullopt;
    }
}

std::string widgetText(Widget& w) {
    switch (w.kind()) {
    case WidgetKind::Text: return static_cast<engine::Text&>(w).text;
    case WidgetKind::InputField: return static_cast<engine::InputField&>(w).text;
    case WidgetKind::Button: return static_cast<engine::Button&>(w).label;
    case WidgetKind::Toggle: return static_cast<engine::Toggle&>(w).label;
    case WidgetKind::Dropdown: {
        auto& d = static_cast<engine::Dropdown&>(w);
        // A selection outside the options, such as -1 or any index into an empty list, reads as
        // empty text.
        return d.value >= 0 && d.value < static_cast<int>(d.options.size()) ? d.options[d.value] : "";
    }
    default: return "";
    }
}

// A list view by its widget name, null when there is none of that kind.
engine::ListView* findList(engine::Scene& scene, std::string_view name) {
    Widget* w = scene.find(std::string(name));
    return w && w->kind() == WidgetKind::ListView ? static_cast<engine::ListView*>(w) : nullptr;
}

// The text a row child shows for `rows`: a text's text, a button's label,
// an image's picture name; nullopt for other kinds.
std::optional<std::string> rowChildText(Widget& w) {
    // A button is represented by its label here, even when it also has a picture. Containers and
    // other kinds give nullopt, so the rows command leaves them out.
    switch (w.kind()) {
    case WidgetKind::Text:
    case WidgetKind::Button: return widgetText(w);
    case WidgetKind::Image: return widgetPicture(w);
    default: return std::nullopt;
    }
}

} // namespace

const char* helpText() {
    return "frames N                      run N frames\n"
           "wait S                        run frames until S more seconds of app time have passed\n"
           "press NAME [ROW]              press a button by widget or handler name; ROW picks a list row\n"
           "press LIST.CHILD ROW          press the button CHILD of row ROW of the list LIST\n"
           "rows LIST                     prints LIST.count=N and LIST[i].CHILD=\"TEXT\" for every row\n"
           "type NAME TEXT                set an input field (TEXT is the rest of the line)\n"
           "choose NAME INDEX             set a dropdown; its change handler runs\n"
           "toggle NAME on|off            set a toggle; its change handler runs\n"
           "key K                         key K goes down for one frame\n"
           "get Class.field               prints Class.field=VALUE\n"
           "set Class.field VALUE         sets a field\n"
           "call Class.Operation          runs a named operation\n"
           "text NAME                     prints NAME=\"TEXT\" (a line break as \\n)\n"
           "shown NAME                    prints NAME=true|false\n"
           "color NAME                    prints NAME=#RRGGBBAA (the text or picture colour)\n"
           "image NAME                    prints NAME=\"PICTURE\" (the sprite's resource name)\n"
           "screen                        prints screen=CODE panels=NAME,...\n"
           "log                           prints the debug log lines written since the last log\n"
           "expect Class.field OP VALUE   OP is == != < <= > >=; number fields compare as numbers\n"
           "expect-text NAME TEXT         the widget shows TEXT (\\n for a line break)\n"
           "expect-shown NAME true|false  the widget is (not) shown\n"
           "expect-color NAME COLOR       #RRGGBBAA, #RRGGBB or yellow|black|white|gray|red|green\n"
           "wait-until S Class.field OP VALUE  frames until the comparison holds, at most S seconds\n"
           "help                          this table\n"
           "quit                          ends the script or the console\n";
}

ScriptRunner::ScriptRunner(HoopApp& app, engine::ManualClock* manual, std::ostream& out, std::ostream& err,
                           RunnerOptions options)
    : app_(app), manual_(manual), out_(out), err_(err), options_(options) {}

Status ScriptRunner::fail(Status s, int line, const std::string& message) {
    if (line > 0) err_ << "line " << line << ": ";
    err_ << message << "\n";
    return s;
}

// May run fewer than n frames: a quit request or a stop is checked before each one, including the
// first.
void ScriptRunner::runFrames(int n) {
    auto& eng = app_.engine();
    for (int i = 0; i < n && !eng.services().quitRequested() && !stopped(); ++i) {
        if (manual_) {
            // Let real time pass for the app's own I/O, so a loopback peer's
            // reply lands in the frame it would on a fast network.
            auto begin = std::chrono::steady_clock::now();
            while (eng.ioInFlight()) {
                double waited =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                // The limit is measured in real time, since the manual clock stands still here.
                // Once it is reached, the frame runs with the I/O still pending.
                if (waited >= options_.ioWaitLimit) break;
                // Waits in slices of at most 10 ms, so the loop soon sees that the I/O is done;
                // the last slice is shortened to what is left of the limit.
                eng.waitForIo(std::min(0.01, options_.ioWaitLimit - waited));
            }
            // The clock moves only after the I/O wait and just before the frame, so each frame
            // sees exactly one step however long the wait took.
            manual_->advance(options_.frameSeconds);
        } else {
            // A target rate of zero or below counts as 1, which avoids a division by zero. At 60
            // the sleep is 16666 microseconds.
            int fps = std::max(1, eng.time().targetFrameRate);
            std::this_thread::sleep_for(std::chrono::microseconds(1000000 / fps));
        }
        app_.frame();
    }
}

// A widget's own name wins over a handler name, provided the kind fits; a negative kind accepts
// any widget.
Widget* ScriptRunner::findByNameOrHandler(const std::string& name, int kind) {
    auto& scene = app_.engine().scene();
    Widget* w = scene.find(name);
    if (w && (kind < 0 || static_cast<int>(w->kind()) == kind)) return w;
    // By the handler bound to it: the first shown one, else the first.
    Widget* first = nullptr;
    for (Widget* c : scene.all()) {
        // Row templates carry the same handlers as the rows made from them but are not on screen
        // themselves, so they are passed over.
        if (c->isTemplate || c->handler != name) continue;
        if (kind >= 0 && static_cast<int>(c->kind()) != kind) continue;
        if (c->shown()) return c;
        if (!first) first = c;
    }
    // With no match by handler this falls back to the widget of that name but of another kind, or
    // null. Callers must therefore check the kind again, which is how press can answer "is not a
    // button".
    return first ? first : w;
}

// Without a row this is a plain search by name or handler. With one, the name is looked up inside
// that row of the first list whose template contains it.
Widget* ScriptRunner::findPressable(const std::string& name, int row, std::string* why) {
    auto& scene = app_.engine().scene();
    if (row < 0) {
        Widget* w = findByNameOrHandler(name, static_cast<int>(WidgetKind::Button));
        if (!w) {
            *why = "no button or handler \"" + name + "\"";
            return nullptr;
        }
        return w;
    }
    // A button of a list row: find the list whose row template holds it.
    for (Widget* c : scene.all()) {
        if (c->kind() != WidgetKind::ListView) continue;
        auto* list = static_cast<engine::ListView*>(c);
        Widget* tmpl = list->rowTemplate();
        if (!tmpl) continue;
        // The template is searched rather than the rows, so the right list is found even when it
        // has no rows, and the error can then name it. The template's root counts too, for rows
        // that are themselves buttons.
        bool inTemplate = tmpl->name() == name || tmpl->child(name);
        if (!inTemplate) {
            tmpl->visit([&](Widget& t) {
                if (t.handler == name) inTemplate = true;
            });
        }
        if (!inTemplate) continue;
        // The first matching list settles the outcome: if it lacks the row, later lists that hold
        // the same name are not tried.
        Widget* r = list->RowFor(row);
        if (!r) {
            *why = "list \"" + list->name() + "\" has no row " + std::to_string(row);
            return nullptr;
        }
        // Same order as the template test: the row itself, then a child by name, then the first
        // widget with that handler.
        if (r->name() == name) return r;
        if (Widget* b = r->child(name)) return b;
        Widget* byHandler = nullptr;
        r->visit([&](Widget& t) {
            if (!byHandler && t.handler == name) byHandler = &t;
        });
        return byHandler;
    }
    *why = "no list row holds \"" + name + "\"";
    return nullptr;
}

// Handles one line, with n as its number for messages. Built-in commands are tested in turn, and
// each block returns, so a name that gets past them all is looked up among the components'
// commands. Arguments are checked before anything is changed.
Status ScriptRunner::runLine(std::string_view line, int n) {
    // Strips the carriage return that a script with Windows line ends leaves behind; otherwise it
    // would become part of the last argument.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    auto words = splitWords(line);
    // Blank lines and lines starting with # do nothing and count as successful.
    if (words.empty() || words[0][0] == '#') return Status::Ok;
    auto& eng = app_.engine();
    auto& insp = eng.inspector();
    const std::string& cmd = words[0];
    // Counts the arguments only, so words[argc] is the last one.
    auto argc = words.size() - 1;
    auto malformed = [&](const std::string& usage) { return fail(Status::Malformed, n, "usage: " + usage); };

    if (cmd == "frames") {
        // A wrong argument count also ends up as nullopt, so one test below covers a missing,
        // extra or unreadable number.
        auto v = argc == 1 ? platform::text::parseIntStrict(words[1]) : std::nullopt;
        if (!v || *v < 0) return malformed("frames N");
        runFrames(*v);
        return Status::Ok;
    }
    if (cmd == "wait") {
        auto s = argc == 1 ? platform::text::parseFloatInvariant(words[1]) : std::nullopt;
        if (!s || *s < 0) return malformed("wait SECONDS");
        auto start = eng.clock().now();
        // Time is read from the app's clock after each frame, so the wait ends on the first frame
        // at or past the target. The 1e-9 absorbs rounding: with steps of 0.02, a wait of 1 takes
        // 50 frames and not a 51st because the sum came out a hair short.
        while (engine::secondsBetween(start, eng.clock().now()) + 1e-9 < *s &&
               !eng.services().quitRequested() && !stopped())
            runFrames(1);
        return Status::Ok;
    }
    if (cmd == "rows") {
        if (argc != 1) return malformed("rows LIST");
        engine::ListView* list = findList(eng.scene(), words[1]);
        if (!list) return fail(Status::Malformed, n, "no list \"" + words[1] + "\"");
        out_ << words[1] << ".count=" << list->count() << "\n";
        // Walking the rows brings each into view; the list's scroll comes back after.
        float scroll = list->scrollOffset();
        for (int i = 0; i < list->count(); ++i) {
            Widget* r = list->RowFor(i);
            if (!r) continue;
            std::string prefix = words[1] + "[" + std::to_string(i) + "].";
            r->visit([&](Widget& c) {
                // The visit includes the row itself, which is not one of its children.
                if (&c == r) return;
                auto text = rowChildText(c);
                if (!text) return;
                out_ << prefix << c.name() << "=\"" << oneLine(*text) << "\"\n";
                // Hidden within its row (the list itself may be off screen).
                bool hidden = false;
                // Checks the child and its ancestors up to the row, leaving the row and everything
                // above it out.
                for (Widget* a = &c; a && a != r; a = a->parent())
                    hidden = hidden || !a->activeSelf();
                if (hidden) out_ << prefix << c.name() << ".shown=false\n";
            });
        }
        list->SetScrollOffset(scroll);
        return Status::Ok;
    }
    // Taken only when the part before the first dot names a list. Otherwise the line falls through
    // to the general press below, so a name that merely contains a dot still works there.
    if (cmd == "press" && argc == 2 && words[1].find('.') != std::string::npos &&
        findList(eng.scene(), std::string_view(words[1]).substr(0, words[1].find('.')))) {
        // press LIST.CHILD ROW: that child of that list's row.
        const char* usage = "press LIST.CHILD ROW";
        // Splits at the first dot, so "Scores.Play" gives the list "Scores" and the child "Play";
        // any later dot stays in the child's name.
        auto dot = words[1].find('.');
        std::string listName = words[1].substr(0, dot), childName = words[1].substr(dot + 1);
        auto r = platform::text::parseIntStrict(words[2]);
        if (!r || *r < 0 || childName.empty()) return malformed(usage);
        engine::ListView* list = findList(eng.scene(), listName);
        // The list cannot be null here, as the condition of this block has already found it under
        // the same name.
        Widget* row = list->RowFor(*r);
        if (!row)
            return fail(Status::Malformed, n,
                        "list \"" + listName + "\" has no row " + std::to_string(*r) + " (it has " +
                            std::to_string(list->count()) + ")");
        Widget* w = row->child(childName);
        if (!w)
            return fail(Status::Malformed, n,
                        "row " + std::to_string(*r) + " of \"" + listName + "\" has no \"" + childName +
                            "\"");
        if (w->kind() != WidgetKind::Button)
            return fail(Status::Malformed, n, "\"" + words[1] + "\" is not a button");
        // A hidden or disabled button is refused, so a script cannot do what a person at the
        // screen could not.
        if (!w->shown())
            return fail(Status::Malformed, n,
                        "cannot press \"" + words[1] + "\" of row " + words[2] + ": it is not shown");
        if (!w->interactable)
            return fail(Status::Malformed, n,
                        "cannot press \"" + words[1] + "\" of row " + words[2] + ": it is not interactable");
        engine::Event ev;
        // The handler is shared by all rows and learns from this which one was pressed.
        ev.row = *r;
        if (!eng.fire(*w, ev)) return fail(Status::Malformed, n, "\"" + words[1] + "\" has no handler");
        return Status::Ok;
    }
    if (cmd == "press") {
        if (argc < 1 || argc > 2) return malformed("press NAME [ROW]");
        // -1 means no row was given. It selects the plain search in findPressable() and reaches
        // the handler unchanged in the event.
        int row = -1;
        if (argc == 2) {
            auto r = platform::text::parseIntStrict(words[2]);
            if (!r || *r < 0) return malformed("press NAME [ROW]");
            row = *r;
        }
        std::string why;
        Widget* w = findPressable(words[1], row, &why);
        if (!w) return fail(Status::Malformed, n, "cannot press: " + why);
        // The search can return a widget of another kind that bears this name, so the kind is
        // tested before pressing.
        if (w->kind() != WidgetKind::Button)
            return fail(Status::Malformed, n, "\"" + words[1] + "\" is not a button");
        if (!w->shown())
            return fail(Status::Malformed, n, "cannot press \"" + w->name() + "\": it is not shown");
        if (!w->interactable)
            return fail(Status::Malformed, n, "cannot press \"" + w->name() + "\": it is not interactable");
        engine::Event ev;
        ev.row = row;
        // Here a missing handler is an error, since a press without one has no effect; type,
        // choose and toggle ignore it because they have already changed the widget.
        if (!eng.fire(*w, ev)) return fail(Status::Malformed, n, "\"" + w->name() + "\" has no handler");
        return Status::Ok;
    }
    if (cmd == "type") {
        if (argc < 1) return malformed("type NAME TEXT");
        auto* f = dynamic_cast<engine::InputField*>(
            findByNameOrHandler(words[1], static_cast<int>(WidgetKind::InputField)));
        if (!f) return fail(Status::Malformed, n, "no input field \"" + words[1] + "\"");
        if (!f->shown())
            return fail(Status::Malformed, n, "cannot type into \"" + f->name() + "\": it is not shown");
        // Everything after the single blank is kept, inner and trailing spaces included. "type
        // NAME" alone clears the field.
        f->text = std::string(restAfter(line, 2));
        engine::Event ev;
        // The field is updated before the handler fires, so the handler finds the same text in the
        // event and in the widget.
        ev.text = f->text;
        eng.fire(*f, ev);
        return Status::Ok;
    }
    if (cmd == "choose") {
        auto idx = argc == 2 ? platform::text::parseIntStrict(words[2]) : std::nullopt;
        if (!idx) return malformed("choose NAME INDEX");
        auto* d = dynamic_cast<engine::Dropdown*>(
            findByNameOrHandler(words[1], static_cast<int>(WidgetKind::Dropdown)));
        if (!d) return fail(Status::Malformed, n, "no dropdown \"" + words[1] + "\"");
        // Checked before the assignment, so value stays a valid index: with 3 options, 0 to 2 are
        // accepted, and an empty dropdown accepts none.
        if (*idx < 0 || *idx >= static_cast<int>(d->options.size()))
            return fail(Status::Malformed, n,
                        "dropdown \"" + d->name() + "\" has " + std::to_string(d->options.size()) +
                            " options");
        if (!d->shown() || !d->interactable)
            return fail(Status::Malformed, n,
                        "cannot choose in \"" + d->name() + "\": it is not shown or not interactable");
        // The new selection is stored first and the handler fired after it, even when the index
        // equals the current one.
        d->value = *idx;
        engine::Event ev;
        ev.index = *idx;
        eng.fire(*d, ev);
        return Status::Ok;
    }
    if (cmd == "toggle") {
        if (argc != 2 || (words[2] != "on" && words[2] != "off")) return malformed("toggle NAME on|off");
        auto* t = dynamic_cast<engine::Toggle*>(
            findByNameOrHandler(words[1], static_cast<int>(WidgetKind::Toggle)));
        if (!t) return fail(Status::Malformed, n, "no toggle \"" + words[1] + "\"");
        if (!t->shown() || !t->interactable)
            return fail(Status::Malformed, n,
                        "cannot toggle \"" + t->name() + "\": it is not shown or not interactable");
        // Sets the state named rather than flipping it, so "on" twice leaves the toggle on, though
        // its handler runs both times.
        t->isOn = words[2] == "on";
        engine::Event ev;
        ev.on = t->isOn;
        eng.fire(*t, ev);
        return Status::Ok;
    }
    if (cmd == "key") {
        if (argc != 1) return malformed("key K");
        // The press is registered before the frame runs, so that this frame is the one to see it.
        eng.services().pressKey(words[1]);
        runFrames(1);
        return Status::Ok;
    }
    if (cmd == "get") {
        if (argc != 1) return malformed("get Class.field");
        auto v = insp.get(words[1]);
        if (!v) return fail(Status::Malformed, n, "unknown field " + words[1]);
        out_ << words[1] << "=" << *v << "\n";
        return Status::Ok;
    }
    if (cmd == "set") {
        if (argc < 1) return malformed("set Class.field VALUE");
        // Tested apart from the assignment, because a failed set() alone could not tell an unknown
        // field from a value that does not fit.
        if (!insp.has(words[1])) return fail(Status::Malformed, n, "unknown field " + words[1]);
        // The rest of the line is the value, so it may contain spaces, and "set Class.field"
        // passes an empty one.
        std::string_view value = restAfter(line, 2);
        if (!insp.set(words[1], value))
            return fail(Status::Malformed, n, "\"" + std::string(value) + "\" does not fit " + words[1]);
        return Status::Ok;
    }
    if (cmd == "text") {
        if (argc != 1) return malformed("text NAME");
        Widget* w = eng.scene().find(words[1]);
        if (!w) return fail(Status::Malformed, n, "no widget \"" + words[1] + "\"");
        // Flattened to one line, so each result takes exactly one line of output. A widget kind
        // that has no text prints as empty.
        out_ << words[1] << "=\"" << oneLine(widgetText(*w)) << "\"\n";
        return Status::Ok;
    }
    if (cmd == "color") {
        if (argc != 1) return malformed("color NAME");
        Widget* w = eng.scene().find(words[1]);
        if (!w) return fail(Status::Malformed, n, "no widget \"" + words[1] + "\"");
        out_ << words[1] << "=" << hexColor(w->color) << "\n";
        return Status::Ok;
    }
    if (cmd == "expect-color") {
        const char* usage = "expect-color NAME #RRGGBBAA|#RRGGBB|yellow|black|white|gray|red|green";
        auto want = argc == 2 ? parseColor(words[2]) : std::nullopt;
        // A wrong argument count and an unreadable colour both arrive here as an empty result.
        // This is settled before the widget is looked up, so a bad colour is reported first.
        if (!want) return malformed(usage);
        Widget* w = eng.scene().find(words[1]);
        if (!w) return fail(Status::Malformed, n, "no widget \"" + words[1] + "\"");
        // A hex colour is what `color` prints, to the 8-bit step; a named one
        // matches within a fraction of a step, as it always did.
        bool same = words[2][0] == '#' ? hexColor(w->color) == hexColor(*want) : [&] {
            // 0.002 is about half of one 8-bit step, which is 1/255 or roughly 0.0039.
            auto near = [](float x, float y) { return std::fabs(x - y) < 0.002f; };
            const auto& c = w->color;
            return near(c.r, want->r) && near(c.g, want->g) && near(c.b, want->b) && near(c.a, want->a);
        }();
        if (!same)
            return fail(Status::ExpectationFailed, n,
                        "expected " + words[1] + " in " + words[2] + ", actual " + hexColor(w->color));
        return Status::Ok;
    }
    if (cmd == "image") {
        if (argc != 1) return malformed("image NAME");
        Widget* w = eng.scene().find(words[1]);
        if (!w) return fail(Status::Malformed, n, "no widget \"" + words[1] + "\"");
        auto pic = widgetPicture(*w);
        // Only a kind that cannot show a picture is an error; an image with none set prints an
        // empty name.
        if (!pic)
            return fail(Status::Malformed, n,
                        "\"" + words[1] + "\" is a " + engine::kindName(w->kind()) +
                            ", which shows no picture");
        out_ << words[1] << "=\"" << *pic << "\"\n";
        return Status::Ok;
    }
    if (cmd == "help") {
        if (argc != 0) return malformed("help");
        out_ << helpText();
        // The components' own commands, but for those a built-in one shadows.
        std::string table = std::string("\n") + helpText();
        // The table gets a leading line break so that its first entry can match too. Searching for
        // a line break, the name and a space finds a command only at the start of a line, not a
        // word inside a description.
        std::string more;
        for (const auto& c : eng.commands().names())
            if (table.find("\n" + c + " ") == std::string::npos) more += " " + c;
        if (!more.empty()) out_ << "commands of the app's components:" << more << "\n";
        return Status::Ok;
    }
    if (cmd == "quit") {
        if (argc != 0) return malformed("quit");
        // Only sets a flag, which run() reads once this line is done; the command itself succeeds.
        quit_ = true;
        return Status::Ok;
    }
    if (cmd == "shown") {
        if (argc != 1) return malformed("shown NAME");
        Widget* w = eng.scene().find(words[1]);
        if (!w) return fail(Status::Malformed, n, "no widget \"" + words[1] + "\"");
        out_ << words[1] << "=" << (w->shown() ? "true" : "false") << "\n";
        return Status::Ok;
    }
    if (cmd == "screen") {
        if (argc != 0) return malformed("screen");
        // The screen code is read from a field by its full name; if the inspector does not know
        // it, the code prints as empty instead of failing.
        out_ << "screen=" << insp.get("vn_core.g_str_Menu_Cur").value_or("") << " panels=";
        bool first = true;
        for (auto* p : eng.scene().panels()) {
            if (!p->shown()) continue;
            // The comma goes before each name except the first, so hidden panels leave no stray
            // separators. With none shown, the list after "panels=" is empty.
            out_ << (first ? "" : ",") << p->name();
            first = false;
        }
        out_ << "\n";
        return Status::Ok;
    }
    if (cmd == "log") {
        if (argc != 0) return malformed("log");
        for (auto& l : eng.log().takeNew())
            out_ << l << "\n";
        return Status::Ok;
    }
    if (cmd == "expect") {
        // Only the field and the operator are required: "expect Class.field ==" checks that a text
        // field is empty.
        if (argc < 2) return malformed("expect Class.field OP VALUE");
        auto v = insp.get(words[1]);
        if (!v) return fail(Status::Malformed, n, "unknown field " + words[1]);
        // Skips the command, the field and the operator, so the expected value may contain spaces.
        std::string_view expected = restAfter(line, 3);
        bool badOp = false;
        bool ok = compare(*v, words[2], expected, insp.isNumeric(words[1]), &badOp);
        // Must come before the result is looked at, as compare() also returns false for an
        // operator it does not know.
        if (badOp) return malformed("expect Class.field ==|!=|<|<=|>|>= VALUE");
        if (!ok)
            return fail(Status::ExpectationFailed, n,
                        "expected " + words[1] + " " + words[2] + " " + std::string(expected) + ", actual " +
                            *v);
        return Status::Ok;
    }
    if (cmd == "wait-until") {
        // wait-until SECONDS Class.field OP VALUE: frames until the comparison
        // holds, failing once SECONDS of app time passed without it.
        const char* usage = "wait-until SECONDS Class.field ==|!=|<|<=|>|>= VALUE";
        if (argc < 3) return malformed(usage);
        auto limit = platform::text::parseFloatInvariant(words[1]);
        if (!limit || *limit < 0) return malformed(usage);
        // An unknown field is reported at once as malformed, rather than after waiting out the
        // whole limit.
        if (!insp.get(words[2])) return fail(Status::Malformed, n, "unknown field " + words[2]);
        // One word more to skip than in expect, because of the seconds.
        std::string_view expected = restAfter(line, 4);
        auto start = eng.clock().now();
        for (;;) {
            // The field is read afresh on each pass, since the frame just run may have changed it.
            auto v = insp.get(words[2]);
            bool badOp = false;
            bool ok = v && compare(*v, words[3], expected, insp.isNumeric(words[2]), &badOp);
            if (badOp) return malformed(usage);
            // Tested before the time limit, so a comparison that already holds costs no frames, a
            // limit of 0 still gets one check, and so does the state after the last frame.
            if (ok) return Status::Ok;
            // A quit or a stop ends the wait as a failed expectation too; runFrames() would return
            // without advancing the clock, and the loop would never end.
            if (engine::secondsBetween(start, eng.clock().now()) + 1e-9 >= *limit ||
                eng.services().quitRequested() || stopped())
                return fail(Status::ExpectationFailed, n,
                            "expected " + words[2] + " " + words[3] + " " + std::string(expected) +
                                " within " + words[1] + " s, actual " + (v ? *v : std::string("?")));
            runFrames(1);
        }
    }
    if (cmd == "expect-text") {
        if (argc < 1) return malformed("expect-text NAME TEXT");
        Widget* w = eng.scene().find(words[1]);
        if (!w) return fail(Status::Malformed, n, "no widget \"" + words[1] + "\"");
        std::string_view expected = restAfter(line, 2);
        std::string actual = widgetText(*w);
        // The script's \n pairs become real line breaks for the comparison, while the message
        // turns the widget's breaks back into \n, so expected and actual read alike.
        if (actual != withLineBreaks(expected))
            return fail(Status::ExpectationFailed, n,
                        "expected " + words[1] + "=\"" + std::string(expected) + "\", actual \"" +
                            oneLine(actual) + "\"");
        return Status::Ok;
    }
    if (cmd == "expect-shown") {
        if (argc != 2 || (words[2] != "true" && words[2] != "false"))
            return malformed("expect-shown NAME true|false");
        Widget* w = eng.scene().find(words[1]);
        if (!w) return fail(Status::Malformed, n, "no widget \"" + words[1] + "\"");
        bool want = words[2] == "true";
        // Compares shown(), not just the widget's own flag, and treats a widget that does not
        // exist as malformed, even when false was expected.
        if (w->shown() != want)
            return fail(Status::ExpectationFailed, n,
                        "expected " + words[1] + " shown=" + words[2] + ", actual " +
                            (w->shown() ? "true" : "false"));
        return Status::Ok;
    }
    if (cmd == "call") {
        if (argc != 1) return malformed("call Class.Operation");
        // Named operations take no arguments and return no status, so the command succeeds
        // whenever the name is known.
        const auto* op = eng.commands().findOperation(words[1]);
        if (!op) return fail(Status::Malformed, n, "unknown operation " + words[1]);
        (*op)();
        return Status::Ok;
    }
    // Commands that components add (the hoop, the peers, ...).
    if (const engine::Command* c = eng.commands().find(cmd)) {
        std::vector<std::string> args(words.begin() + 1, words.end());
        // The command gets its arguments twice: split into words, and as the raw rest of the line
        // for text in which blanks matter. It prints through the same two streams as the built-in
        // ones.
        engine::CommandContext ctx{out_, err_, args, restAfter(line, 1)};
        // Return codes: 0 is success, 1 a failed expectation, and anything else counts as
        // malformed. Nothing is added to the error stream here, so the command prints its own
        // message.
        int r = (*c)(ctx);
        if (r == 1) return Status::ExpectationFailed;
        if (r != 0) return Status::Malformed;
        return Status::Ok;
    }
    return fail(Status::Malformed, n, "unknown command \"" + cmd + "\"");
}

// Reads until the input ends, quit is given, the app asks to quit or the runner is stopped. Blank
// and comment lines are counted, so the numbers in messages match the script.
Status ScriptRunner::run(std::istream& in, bool interactive) {
    std::string line;
    int n = 0;
    Status worst = Status::Ok;
    if (interactive) out_ << "> " << std::flush;
    while (!stopped() && std::getline(in, line)) {
        ++n;
        Status s = runLine(line, interactive ? 0 : n);
        if (s != Status::Ok) {
            // Keeps the first failure; later ones are still printed but do not change the result.
            if (worst == Status::Ok) worst = s;
            // Applies to the console as well: with this option set, the failing status is returned
            // at once, past the rule at the end of the function.
            if (options_.stopOnError) return s;
        }
        // Checked before the next prompt, so none is printed after the session has ended.
        if (quit_ || stopped() || app_.engine().services().quitRequested()) break;
        if (interactive) out_ << "> " << std::flush;
    }
    // Mistakes typed at a console do not make the session fail, while a script returns its first
    // failure.
    return interactive ? Status::Ok : worst;
}

} // namespace headless
