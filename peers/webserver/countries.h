// Country names as the app's region list shows them, and their ISO 3166-1
// alpha-2 codes. The registration form sends the name; accounts keep both.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webserver {

struct Country {
    std::string name;
    std::string iso2;
};

class CountryTable {
public:
    void add(Country c);
    // The code of a country name (exact), or null.
    std::optional<std::string> codeOf(std::string_view name) const;
    std::size_t size() const { return countries_.size(); }

private:
    std::vector<Country> countries_;
};

// Reads the app's country resource: <DATA Name="..." ISO2="..."/> elements.
bool loadCountryXml(const std::string& path, CountryTable& into, std::string* error);

// The app's own country resource, built into the server as its default table.
std::string defaultCountryResource();

} // namespace webserver
