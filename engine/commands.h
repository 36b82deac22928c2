// Script commands that components add to the headless runner and the debug
// console ("hoop shot", "hoopstate", ...). A command writes its output lines
// to `out` and returns 0 when it worked, 1 when an expectation failed, and 2
// for a malformed line or an impossible action (with a message on `err`).
#pragma once

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct CommandContext {
    std::ostream& out;
    std::ostream& err;
    const std::vector<std::string>& args; // words after the command name
    std::string_view rest;                // the rest of the line after the command name
};

using Command = std::function<int(CommandContext&)>;

class Commands {
public:
    void add(std::string name, Command fn) { map_[std::move(name)] = std::move(fn); }
    const Command* find(std::string_view name) const {
        auto it = map_.find(std::string(name));
        return it == map_.end() ? nullptr : &it->second;
    }
    // The commands' names in order (the console's help).
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, fn] : map_)
            out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Operations without arguments that scripts may call by name
    // ("call vn_core.Game_Save").
    void addOperation(std::string name, std::function<void()> fn) { ops_[std::move(name)] = std::move(fn); }
    const std::function<void()>* findOperation(std::string_view name) const {
        auto it = ops_.find(std::string(name));
        return it == ops_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Command> map_;
    std::unordered_map<std::string, std::function<void()>> ops_;
};

} // namespace engine
