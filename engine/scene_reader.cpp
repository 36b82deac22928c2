// Scene file reader. The file is JSON:
//   { "audio": { "sfx": [ {"name": "...", "length": 0.3}, ... ], ... },
//     "widgets": [ { "type": "panel", "name": "...", "rect": [x, y, w, h],
//                    "color": "#RRGGBB" or "#RRGGBBAA", "active": true,
//                    "children": [ ... ] }, ... ] }
// Kind-specific keys: text/fontSize/align (text), sprite (image, panel,
// button), label (button, toggle), handler/arg/interactable (any),
// placeholder/password/limit/text (input), options/value (dropdown),
// isOn (toggle), rowHeight/template (list).
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <type_traits>

#include "engine/scene.h"
#include "platform/text/hex.h"

namespace engine {

using nlohmann::json;

namespace {

// Takes #RRGGBB or #RRGGBBAA and maps each byte to 0..1: "#FF8000" gives r 1, g 128/255 (about
// 0.502), b 0 and, with no alpha digits, a 1. The result is built in a local, so a bad digit
// leaves `c` unchanged.
bool parseColor(const std::string& s, Color& c) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    auto hex = [&](size_t i, float& out) {
        const int v = platform::text::hexByteValue(s[i], s[i + 1]);
        if (v < 0) return false;
        out = static_cast<float>(v) / 255.0f;
        return true;
    };
    Color r;
    if (!hex(1, r.r) || !hex(3, r.g) || !hex(5, r.b)) return false;
    r.a = 1;
    if (s.size() == 9 && !hex(7, r.a)) return false;
    c = r;
    return true;
}

// Returns null for a type outside this list, also for the empty text that a missing "type" leaves;
// readWidget() turns that into an error.
std::unique_ptr<Widget> makeWidget(const std::string& type, std::string name) {
    if (type == "panel") return std::make_unique<Panel>(std::move(name));
    if (type == "text") return std::make_unique<Text>(std::move(name));
    if (type == "image") return std::make_unique<Image>(std::move(name));
    if (type == "button") return std::make_unique<Button>(std::move(name));
    if (type == "input") return std::make_unique<InputField>(std::move(name));
    if (type == "dropdown") return std::make_unique<Dropdown>(std::move(name));
    if (type == "toggle") return std::make_unique<Toggle>(std::move(name));
    if (type == "list") return std::make_unique<ListView>(std::move(name));
    return nullptr;
}

// A missing key keeps the default; a present one must have the field's own
// type: JSON would otherwise turn 2.5 into 2 and 3000000000 into garbage.
template <class T> bool get(const json& j, const char* key, T& out) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
    } else if constexpr (std::is_integral_v<T>) {
        if (!it->is_number_integer()) return false;
        // The parser stores a non-negative integer as unsigned, so it is compared as uint64_t:
        // 3000000000 is above 2147483647, the largest 32-bit int, and is refused. Reading it as
        // int64_t first could turn a huge value negative.
        if (it->is_number_unsigned()) {
            if (it->template get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return false;
        } else {
            int64_t v = it->template get<int64_t>();
            if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                return false;
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        // Converting a double outside the field's range is undefined, and
        // infinity has no place in a scene.
        if (!it->is_number()) return false;
        // Checked as a double before narrowing: 1e39 is finite as a double but above the largest
        // float, about 3.4e38.
        const double v = it->template get<double>();
        if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
            return false;
    }
    try {
        // Texts and lists have no test above; for them a wrong type makes get<T>() throw, and the
        // handler turns that into false. `out` is assigned only after the conversion has
        // succeeded.
        out = it->template get<T>();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// Layout numbers are reference-screen units (720 x 1280). Anything far
// outside is a broken file, and a huge list height or a tiny row height
// would later become an endless row count.
constexpr double kMaxCoordinate = 100000;
constexpr double kMinRowHeight = 1;
constexpr int kMaxFontSize = 1000;

// A finite number from `lo` to `hi`.
bool numberIn(const json& v, double lo, double hi, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return false;
    out = static_cast<float>(d);
    return true;
}

// The stream prints whole limits without decimals, "from 0 to 100000", which std::to_string on a
// double would not.
std::string rangeText(double lo, double hi) {
    std::ostringstream s;
    s << "from " << lo << " to " << hi;
    return s.str();
}

} // namespace

// Reads a parsed document into `scene`, with one reader for a scene file and its includes. Its
// methods return false on the first problem and leave its text in `error`; the scene is then half
// filled, and loadScene() throws it away.
struct SceneReader {
    Scene& scene;
    std::string error;
    std::filesystem::path folder; // of the scene file, for "include"; empty for a text
    int depth = 0;

    // Keeps the first message and always returns false, so that callers can record and leave in
    // one statement.
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
        return false;
    }

    // Builds one widget, hangs it under `parent`, then calls itself for the children and a list's
    // row template. `path` is only for messages: under path "/menu" a widget "ok" is reported as
    // "/menu/ok".
    bool readWidget(const json& j, Widget& parent, const std::string& path, bool inTemplate) {
        if (!j.is_object()) return fail(path, "a widget must be an object");
        std::string type, name;
        if (!get(j, "type", type) || !get(j, "name", name))
            return fail(path, "\"type\" and \"name\" must be texts");
        if (name.empty()) return fail(path, "widget without a name");
        std::string where = path + "/" + name;
        auto w = makeWidget(type, name);
        if (!w) return fail(where, "unknown widget type \"" + type + "\"");

        if (auto it = j.find("rect"); it != j.end()) {
            if (!it->is_array() || it->size() != 4) return fail(where, "\"rect\" must be [x, y, w, h]");
            static constexpr const char* kParts[] = {"x", "y", "width", "height"};
            float parts[4] = {};
            for (size_t i = 0; i < 4; ++i) {
                // Positions may be negative, down to -100000; width and height start at 0.
                const double lo = i < 2 ? -kMaxCoordinate : 0;
                if (!(*it)[i].is_number()) return fail(where, "\"rect\" must hold numbers");
                if (!numberIn((*it)[i], lo, kMaxCoordinate, parts[i]))
                    return fail(where, std::string("\"rect\" ") + kParts[i] + " must be a number " +
                                           rangeText(lo, kMaxCoordinate));
            }
            w->rect = {parts[0], parts[1], parts[2], parts[3]};
        }
        std::string color;
        if (!get(j, "color", color)) return fail(where, "\"color\" must be a text");
        // A missing or empty colour keeps the one the widget was created with.
        if (!color.empty() && !parseColor(color, w->color))
            return fail(where, "bad colour \"" + color + "\"");
        bool active = true;
        if (!get(j, "active", active)) return fail(where, "\"active\" must be true or false");
        w->SetActive(active);
        if (!get(j, "handler", w->handler)) return fail(where, "\"handler\" must be a text");
        // The flag tells an explicit 0 from no "arg" at all, which handlerArg alone cannot.
        if (j.contains("arg")) {
            if (!get(j, "arg", w->handlerArg)) return fail(where, "\"arg\" must be an integer");
            w->hasHandlerArg = true;
        }
        if (!get(j, "interactable", w->interactable))
            return fail(where, "\"interactable\" must be true or false");
        w->isTemplate = inTemplate;

        // The first key of the wrong type is named in the error.
        const char* badKey = nullptr;
        // Once a key has failed, later calls do nothing, so badKey keeps the first one and the
        // switch needs no test after each field.
        auto field = [&](const char* key, auto& out) {
            if (badKey) return;
            if (!get(j, key, out)) badKey = key;
        };
        bool badFontSize = false;
        auto fontSize = [&](int& out) {
            field("fontSize", out);
            // Tests the value now in the field, so a default is held to the same range as one from
            // the file.
            badFontSize = out < 1 || out > kMaxFontSize;
        };
        switch (w->kind()) {
        case WidgetKind::Panel: field("sprite", static_cast<Panel&>(*w).sprite); break;
        case WidgetKind::Text: {
            auto& t = static_cast<Text&>(*w);
            std::string align;
            field("text", t.text);
            fontSize(t.fontSize);
            field("align", align);
            // A missing "align" or "left" keeps the widget's own alignment. Another text, such as
            // "middle", has the right type but is reported under the same key, unless an earlier
            // key already failed.
            if (align == "center")
                t.align = TextAlign::Center;
            else if (align == "right")
                t.align = TextAlign::Right;
            else if (!align.empty() && align != "left" && !badKey)
                badKey = "align";
            break;
        }
        case WidgetKind::Image: field("sprite", static_cast<Image&>(*w).sprite); break;
        case WidgetKind::Button: {
            auto& b = static_cast<Button&>(*w);
            field("label", b.label);
            field("sprite", b.sprite);
            field("fontSize", b.fontSize);
            break;
        }
        case WidgetKind::InputField: {
            auto& f = static_cast<InputField&>(*w);
            field("text", f.text);
            field("placeholder", f.placeholder);
            field("password", f.password);
            field("limit", f.characterLimit);
            fontSize(f.fontSize);
            break;
        }
        case WidgetKind::Dropdown: {
            auto& d = static_cast<Dropdown&>(*w);
            field("options", d.options);
            field("value", d.value);
            break;
        }
        case WidgetKind::Toggle: {
            auto& t = static_cast<Toggle&>(*w);
            field("isOn", t.isOn);
            field("label", t.label);
            break;
        }
        case WidgetKind::ListView: {
            auto& l = static_cast<ListView&>(*w);
            field("rowHeight", l.rowHeight);
            // Skipped after a bad key, so that the wrong type is reported and not a range. The
            // negated form would refuse NaN too.
            if (!badKey && !(l.rowHeight >= kMinRowHeight && l.rowHeight <= kMaxCoordinate))
                return fail(where,
                            "\"rowHeight\" must be a number " + rangeText(kMinRowHeight, kMaxCoordinate));
            break;
        }
        }
        if (badKey) return fail(where, std::string("\"") + badKey + "\" has the wrong type or value");
        if (badFontSize) return fail(where, "\"fontSize\" must be " + rangeText(1, kMaxFontSize));

        // The parent owns the widget from here on and `w` is empty, so the rest goes through
        // `added`.
        Widget* added = parent.addChild(std::move(w));
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) return fail(where, "\"children\" must be a list");
            for (auto& c : *it)
                if (!readWidget(c, *added, where, inTemplate)) return false;
        }
        if (added->kind() == WidgetKind::ListView) {
            auto it = j.find("template");
            if (it == j.end()) return fail(where, "a list needs a row \"template\"");
            // The template is read after the children, so it is the last child and back() finds
            // it. Passing true marks it and its descendants as template, which keeps them out of
            // the name index.
            if (!readWidget(*it, *added, where, true)) return false;
            added->children().back()->SetActive(false);
        }
        return true;
    }

    // Handles one file: audio, then widgets, then includes, which come back here through
    // recursion. The order matters for "parent", since an included file can attach to widgets read
    // before it. An included file needs its own "widgets" list too, even if empty.
    bool read(const json& doc) {
        if (!doc.is_object()) return fail("scene", "the file must hold an object");
        if (auto it = doc.find("audio"); it != doc.end()) {
            if (!it->is_object()) return fail("audio", "must be an object of clip lists");
            for (auto& [group, list] : it->items()) {
                if (!list.is_array()) return fail("audio/" + group, "must be a list");
                // operator[] finds the group an earlier file made, so clips of the same group add
                // up over the files.
                auto& out = scene.clips_[group];
                for (auto& c : list) {
                    AudioClipInfo info;
                    if (c.is_string())
                        info.name = c.get<std::string>();
                    else if (c.is_object() && get(c, "name", info.name) && get(c, "length", info.length)) {
                    } else
                        return fail("audio/" + group, "a clip must be a name or {name, length}");
                    out.push_back(std::move(info));
                }
            }
        }
        auto it = doc.find("widgets");
        if (it == doc.end() || !it->is_array()) return fail("scene", "needs a \"widgets\" list");
        for (auto& w : *it) {
            // A top-level widget may name the widget it belongs under, so
            // that a screen's widgets can live in a file of their own.
            Widget* parent = scene.root_.get();
            if (w.is_object() && w.contains("parent")) {
                std::string name;
                if (!get(w, "parent", name) || name.empty())
                    return fail("scene", "\"parent\" must be a name");
                // Searches the tree itself, since the name index is not built until reading is
                // over.
                parent = scene.root_->child(name);
                if (!parent) return fail("scene", "parent \"" + name + "\" is not in the scene (yet)");
            }
            if (!readWidget(w, *parent, parent == scene.root_.get() ? "" : "/" + parent->name(), false))
                return false;
        }
        // Further files of the same form, next to this one, read in order.
        if (auto inc = doc.find("include"); inc != doc.end()) {
            if (!inc->is_array()) return fail("scene", "\"include\" must be a list of file names");
            if (folder.empty()) return fail("scene", "\"include\" needs a scene file");
            // The scene file is at depth 0, so files down to depth 4 are read, but one at depth 4
            // may not include more. This also ends a file that includes itself.
            if (depth >= 4) return fail("scene", "includes nest too deep");
            for (auto& f : *inc) {
                if (!f.is_string()) return fail("scene", "\"include\" must be a list of file names");
                std::string name = f.get<std::string>();
                if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
                    return fail("scene", "include \"" + name + "\" must be a file beside the scene file");
                // `folder` does not change in nested includes, so their names too are relative to
                // the first file's folder.
                std::ifstream in(folder / name, std::ios::binary);
                if (!in) return fail(name, "cannot be read");
                std::ostringstream ss;
                ss << in.rdbuf();
                std::string text = ss.str();
                json sub = json::parse(text.begin(), text.end(), nullptr, false);
                if (sub.is_discarded()) return fail(name, "not valid JSON");
                ++depth;
                bool ok = read(sub);
                --depth;
                if (!ok) {
                    // Each level puts its file name in front, so a problem two includes down reads
                    // "a.json: b.json: ...".
                    error = name + ": " + error;
                    return false;
                }
            }
        }
        return true;
    }
};

// The root is an unnamed panel that holds the top-level widgets; reindex() starts below it, so
// find() and panels() do not return it.
Scene::Scene() : root_(std::make_unique<Panel>("")) {}

namespace {
std::unique_ptr<Scene> loadScene(std::string_view text, const std::filesystem::path& folder,
                                 std::string* error);
}

std::unique_ptr<Scene> Scene::loadText(std::string_view text, std::string* error) {
    return loadScene(text, {}, error);
}

namespace {
// Shared by loadText() and loadFile(): parse, read, index, then check the names. A failure returns
// null, and the unique_ptr frees the partly built scene.
std::unique_ptr<Scene> loadScene(std::string_view text, const std::filesystem::path& folder,
                                 std::string* error) {
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        if (error) *error = "scene: not valid JSON";
        return nullptr;
    }
    auto scene = std::make_unique<Scene>();
    SceneReader reader{*scene, {}, folder, 0};
    if (!reader.read(doc)) {
        if (error) *error = "scene " + reader.error;
        return nullptr;
    }
    // Must come before the check below, which walks the list that this fills.
    scene->reindex();
    // Names outside row templates must be unique: components bind by name.
    std::set<std::string> seen;
    for (Widget* w : scene->all()) {
        if (w->isTemplate) continue;
        // reindex() keeps the first of two equal names without a complaint, so a duplicate would
        // leave the second widget out of reach of find().
        if (!seen.insert(w->name()).second) {
            if (error) *error = "scene: widget name \"" + w->name() + "\" is used twice";
            return nullptr;
        }
    }
    return scene;
}
} // namespace

std::unique_ptr<Scene> Scene::loadFile(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "scene file " + file.string() + " cannot be read";
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string e;
    auto scene = loadScene(ss.str(), file.parent_path(), &e);
    // `error` is written only on failure and may be null; the file's path goes in front of the
    // reader's message.
    if (!scene && error) *error = file.string() + ": " + e;
    return scene;
}

// Refills the three lookups by walking the tree. They hold raw pointers into it, so they must be
// rebuilt after widgets are added or removed.
void Scene::reindex() {
    byName_.clear();
    panels_.clear();
    all_.clear();
    for (auto& c : root_->children())
        c->visit([this](Widget& w) {
            all_.push_back(&w);
            // Templates are in all_ but not in the name index or the panel list.
            if (w.isTemplate) return;
            byName_.emplace(w.name(), &w);
            if (w.kind() == WidgetKind::Panel) panels_.push_back(static_cast<Panel*>(&w));
        });
}

Widget* Scene::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const std::vector<AudioClipInfo>& Scene::clips(std::string_view group) const {
    // A shared empty list lets an unknown group return a reference that stays valid.
    static const std::vector<AudioClipInfo> none;
    auto it = clips_.find(std::string(group));
    return it == clips_.end() ? none : it->second;
}

} // namespace engine
