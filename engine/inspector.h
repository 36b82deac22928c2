// Named fields ("vn_core.g_str_Menu_Cur") that the script runner and the
// debug console read and write. Fields are registered by address; the owner
// keeps them alive for the app's life.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

using FieldRef = std::variant<int32_t*, int64_t*, float*, double*, bool*, std::string*>;

class Inspector {
public:
    void add(std::string name, FieldRef field);
    bool has(std::string_view name) const;
    // The value as text: integers in decimal, floats with up to 7 significant
    // digits, flags as true or false, texts as they are.
    std::optional<std::string> get(std::string_view name) const;
    // Sets from text; false if the name is unknown or the text does not parse.
    bool set(std::string_view name, std::string_view value);
    // True when the field holds a number (comparisons are numeric then).
    bool isNumeric(std::string_view name) const;
    std::vector<std::string> names() const;

    static std::string formatFloat(double v);

private:
    std::unordered_map<std::string, FieldRef> fields_;
};

} // namespace engine
