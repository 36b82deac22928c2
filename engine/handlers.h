// Handlers by name: components register the operations that widgets call, and
// the scene names them. Both directions are checked at start-up.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Widget;
class Scene;

// What a widget event carries: the widget, the fixed argument the scene gave
// it, and the new value of a dropdown (index), toggle (on) or input field (text).
struct Event {
    Widget* sender = nullptr;
    int arg = 0;
    int index = 0;
    bool on = false;
    std::string text;
    int row = -1; // row of a list view the widget belongs to, -1 otherwise
};

using Handler = std::function<void(const Event&)>;

class Handlers {
public:
    void add(std::string name, Handler fn);
    const Handler* find(std::string_view name) const;
    bool has(std::string_view name) const { return find(name) != nullptr; }
    // Problems between the scene and the registered handlers, one line each:
    // a handler the scene names that no component registered, and a
    // registered handler that no widget of the scene calls.
    std::vector<std::string> check(const Scene& scene) const;
    void clear() { map_.clear(); }

private:
    std::unordered_map<std::string, Handler> map_;
};

} // namespace engine
