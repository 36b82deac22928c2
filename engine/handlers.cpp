/*
 * Keeps the handlers by name and compares them with the scene in both directions. Each mismatch
 * becomes one line of text, and an empty result means that both sides agree.
 */
#include "engine/handlers.h"

#include <set>

#include "engine/scene.h"

namespace engine {

void Handlers::add(std::string name, Handler fn) { map_[std::move(name)] = std::move(fn); }

const Handler* Handlers::find(std::string_view name) const {
    auto it = map_.find(std::string(name));
    return it == map_.end() ? nullptr : &it->second;
}

std::vector<std::string> Handlers::check(const Scene& scene) const {
    std::vector<std::string> errors;
    std::set<std::string> used;
    for (Widget* w : scene.all()) {
        if (w->handler.empty()) continue;
        used.insert(w->handler);
        if (!has(w->handler))
            errors.push_back("widget \"" + w->name() + "\" calls handler \"" + w->handler +
                             "\", which no component provides");
    }
    std::set<std::string> registered;
    for (auto& [name, fn] : map_)
        registered.insert(name);
    // Walking a sorted set instead of the hash map gives these messages a stable order.
    for (auto& name : registered)
        if (!used.count(name))
            errors.push_back("handler \"" + name + "\" is not called by any widget of the scene");
    return errors;
}

} // namespace engine
