/*
 * Reads a JSON settings file over the values the caller's AppConfig already holds. loadAppConfig
 * opens and parses the file, then passes each key through read, which gathers type errors into one
 * text, so a single run reports all the badly typed keys. A failed load can still leave the good
 * keys stored.
 */
#include "app/app_config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

template <class T> void read(const nlohmann::json& j, const char* key, T& out, std::string& problems) {
    auto it = j.find(key);
    if (it == j.end()) return;
    try {
        // get throws before the assignment, so out keeps its value on a wrong type. Numbers
        // convert: 8782.5 read into an int gives 8782.
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        problems += std::string(problems.empty() ? "" : "; ") + "\"" + key + "\" has the wrong type";
    }
}

} // namespace

bool loadAppConfig(const std::filesystem::path& file, AppConfig& c, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "config file " + file.string() + " cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // turns into the error text.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    // An array or a plain number is valid JSON too, but the settings are looked up by key.
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = "config file " + file.string() + " is not a JSON object";
        return false;
    }
    std::string problems;
    read(j, "serverBaseProd", c.serverBaseProd, problems);
    read(j, "serverBaseDev", c.serverBaseDev, problems);
    read(j, "embeddedDb", c.embeddedDb, problems);
    read(j, "demoPlayers", c.demoPlayers, problems);
    read(j, "workMode", c.workMode, problems);
    read(j, "requestKey", c.requestKey, problems);
    read(j, "makerUrl", c.makerUrl, problems);
    read(j, "shopUrl", c.shopUrl, problems);
    read(j, "storeUrl", c.storeUrl, problems);
    read(j, "appStoreUrl", c.appStoreUrl, problems);
    read(j, "otpBase", c.otpBase, problems);
    read(j, "otpAppId", c.otpAppId, problems);
    read(j, "otpSecretKey", c.otpSecretKey, problems);
    read(j, "otpHashPrefix", c.otpHashPrefix, problems);
    read(j, "pushBase", c.pushBase, problems);
    read(j, "pushAppId", c.pushAppId, problems);
    read(j, "pushRestKey", c.pushRestKey, problems);
    read(j, "socialTwitterKey", c.socialTwitterKey, problems);
    read(j, "socialTwitterSecret", c.socialTwitterSecret, problems);
    read(j, "socialBase", c.socialBase, problems);
    read(j, "socialFacebookAppId", c.socialFacebookAppId, problems);
    read(j, "facebookPictureBase", c.facebookPictureBase, problems);
    read(j, "twitterPictureBase", c.twitterPictureBase, problems);
    read(j, "roomsHost", c.roomsHost, problems);
    read(j, "roomsPort", c.roomsPort, problems);
    read(j, "aiAllow", c.aiAllow, problems);
    read(j, "version", c.version, problems);
    read(j, "hoop", c.hoop, problems);
    read(j, "deviceIp", c.deviceIp, problems);
    // Checked after the last key, so the false result does not undo values already written to c.
    if (!problems.empty()) {
        if (error) *error = "config file " + file.string() + ": " + problems;
        return false;
    }
    return true;
}
