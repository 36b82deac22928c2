// The url-encoded form of a request body ("a=1&b=x%20y"), parsed strictly.
//
// Fields keep the order they came in. Accepted: pairs separated by "&", each
// "name=value" with a non-empty name; "+" is a space and "%XX" (two hex
// digits) one byte. Refused: an empty pair (leading, trailing or doubled
// "&"), a pair without "=", a bad escape, a raw control character, a name
// that comes twice, decoded text that is not valid UTF-8, and anything over
// the limits. An empty body is a form with no fields.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/utf8.h"

namespace webserver {

struct FormLimits {
    std::size_t maxBytes = 64 * 1024;
    std::size_t maxFields = 64;
    std::size_t maxNameBytes = 64;
};

enum class FormError { None, TooLarge, TooManyFields, Malformed, DuplicateName, InvalidUtf8 };

struct FormField {
    std::string name;
    std::string value;
};

class Form {
public:
    const std::vector<FormField>& fields() const { return fields_; }
    // The value of a field, or null when the form has no field of that name.
    const std::string* find(std::string_view name) const;
    void add(std::string name, std::string value) { fields_.push_back({std::move(name), std::move(value)}); }

private:
    std::vector<FormField> fields_;
};

std::optional<Form> parseForm(std::string_view body, const FormLimits& limits, FormError* error = nullptr);

} // namespace webserver
