/*
 * Fills a name-to-code table from XML and looks codes up by a linear, case-sensitive search.
 */
#include "peers/webserver/countries.h"

#include <pugixml.hpp>

namespace webserver {

// A repeated name takes the newer code and keeps its place, so names stay unique and a later load
// can override an earlier one.
void CountryTable::add(Country c) {
    for (auto& existing : countries_) {
        if (existing.name == c.name) {
            existing.iso2 = std::move(c.iso2);
            return;
        }
    }
    countries_.push_back(std::move(c));
}

std::optional<std::string> CountryTable::codeOf(std::string_view name) const {
    for (const auto& c : countries_)
        if (c.name == name) return c.iso2;
    return std::nullopt;
}

bool loadCountryXml(const std::string& path, CountryTable& into, std::string* error) {
    pugi::xml_document doc;
    const auto result = doc.load_file(path.c_str());
    if (!result) {
        if (error) *error = path + ": " + result.description();
        return false;
    }
    // Looks at direct children of the root, whatever the root is called. Entries lacking a name or
    // code are skipped without an error.
    for (auto node : doc.document_element().children("DATA")) {
        const std::string name = node.attribute("Name").as_string();
        const std::string code = node.attribute("ISO2").as_string();
        if (!name.empty() && !code.empty()) into.add({name, code});
    }
    return true;
}

std::string defaultCountryResource() {
    return std::string(HOOP_WEBSERVER_RESOURCE_DIR) + "/xml/dat_countries.xml";
}

} // namespace webserver
