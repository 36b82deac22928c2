/*
 * Turns the seed JSON into a Seed, whole or not at all. loadSeedFile reads the bytes of a file and
 * hands them to parseSeed, which fills the Seed member by member with the help of textMember and
 * timedTexts. The helpers report a wrong shape by throwing, and the one catch in parseSeed turns
 * that into a message and an empty result, so a half-filled Seed never reaches the caller.
 */
#include "peers/webserver/seed.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "peers/webserver/form.h"
#include "platform/text/utf8.h"

namespace webserver {
namespace {

using nlohmann::json;

// Throws json::exception with a readable message on a wrong shape.
std::string textMember(const json& obj, const char* name, bool required) {
    // Absent and null differ: an absent optional member gives an empty text, but a member that is
    // present must be a string, and a null makes get throw.
    if (!obj.contains(name)) {
        if (required) throw std::runtime_error(std::string("missing \"") + name + "\"");
        return {};
    }
    std::string s = obj.at(name).get<std::string>();
    if (!platform::text::isValidUtf8(s))
        throw std::runtime_error(std::string("\"") + name + "\" is not UTF-8");
    return s;
}

std::vector<TimedText> timedTexts(const json& doc, const char* name) {
    std::vector<TimedText> out;
    if (!doc.contains(name)) return out;
    // Entries keep the order of the file. One entry without "time" or "text" throws and so fails
    // the whole seed.
    for (const auto& item : doc.at(name))
        out.push_back({item.at("time").get<std::int64_t>(), textMember(item, "text", true)});
    return out;
}

} // namespace

std::optional<Seed> parseSeed(const std::string& text, std::string* error) {
    try {
        const json doc = json::parse(text);
        if (!doc.is_object()) throw std::runtime_error("the seed is not a JSON object");
        // Starts with the defaults of the struct, so an absent rankShowQty stays 20 and an absent
        // virtualRoomAllow stays 4.
        Seed seed;
        if (doc.contains("rankShowQty")) seed.rankShowQty = doc.at("rankShowQty").get<int>();
        if (doc.contains("virtualRoomAllow")) seed.virtualRoomAllow = doc.at("virtualRoomAllow").get<int>();
        seed.tips = timedTexts(doc, "tips");
        seed.announcements = timedTexts(doc, "announcements");
        if (doc.contains("virtualRooms"))
            for (const auto& r : doc.at("virtualRooms"))
                seed.virtualRooms.push_back(r.get<std::string>());
        if (doc.contains("aiAccounts"))
            for (const auto& a : doc.at("aiAccounts"))
                seed.aiAccounts.push_back({textMember(a, "username", true), textMember(a, "password", true),
                                           textMember(a, "country", false)});
        if (doc.contains("countries"))
            for (const auto& c : doc.at("countries"))
                seed.countries.push_back({textMember(c, "name", true), textMember(c, "iso2", true)});
        return seed;
    } catch (const std::exception& e) {
        // The caller may pass a null error and then learns of the failure from the empty result
        // alone.
        if (error) *error = std::string("seed: ") + e.what();
        return std::nullopt;
    }
}

std::optional<Seed> loadSeedFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "seed: cannot read " + path;
        return std::nullopt;
    }
    // An empty file is no special case: the parser refuses empty text, so it ends as an error and
    // not as a Seed of defaults.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseSeed(text, error);
}

} // namespace webserver
