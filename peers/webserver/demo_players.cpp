#include "peers/webserver/demo_players.h"

#include <string>

#include "peers/webserver/store.h"
#include "platform/text/invariant_number.h"

namespace webserver {
namespace {

struct DemoPlayer {
    const char* name;
    const char* country;
    const char* region;
};

constexpr DemoPlayer kPlayers[] = {
    {"Aiko", "Japan", "JP"},           {"Mateo", "Spain", "ES"},
    {"Priya", "India", "IN"},          {"Lukas", "Germany", "DE"},
    {"Chloe", "France", "FR"},         {"Kwame", "Ghana", "GH"},
    {"Sofia", "Italy", "IT"},          {"Minjun", "Korea, Republic of", "KR"},
    {"Olivia", "United States", "US"}, {"Thiago", "Brazil", "BR"},
    {"Freya", "Sweden", "SE"},         {"Wei", "Singapore", "SG"},
    {"Amara", "Nigeria", "NG"},        {"Noah", "Canada", "CA"},
    {"Isla", "Australia", "AU"},       {"Ivan", "Poland", "PL"},
    {"Layla", "Egypt", "EG"},          {"Diego", "Mexico", "MX"},
    {"Mei", "Taiwan", "TW"},           {"Finn", "Ireland", "IE"},
};
constexpr int kNames = static_cast<int>(sizeof kPlayers / sizeof kPlayers[0]);

// A plausible arcade game: a basket every few seconds through stage 1 (the
// last quarter's worth 3), and for the better players into stage 2.
std::string demoRecord(int i, std::int64_t* score) {
    std::string record;
    *score = 0;
    const int stages = i % 3 == 0 ? 2 : 1;
    const float gap = 1.6f + 0.15f * static_cast<float>(i % 7);
    for (int stage = 1; stage <= stages; ++stage) {
        for (float t = 1.2f + 0.1f * static_cast<float>(i % 5); t < 59.5f; t += gap) {
            const int points = t >= 45.0f ? 3 : 2;
            record += std::to_string(stage) + "_" + platform::text::formatFloat7(t) + "_" +
                      std::to_string(points) + "@";
            *score += points;
        }
    }
    return record;
}

} // namespace

int addDemoPlayers(Store& store, int count, std::int64_t now) {
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const DemoPlayer& p = kPlayers[i % kNames];
        std::string name = p.name;
        if (i >= kNames) name += std::to_string(i / kNames + 1);
        if (store.accountByName(name)) continue;
        Profile profile;
        profile.username = name;
        profile.passwordHash = "demo-player"; // no password hashes to this
        profile.email = name + "@demo.invalid";
        profile.country = p.country;
        profile.region = p.region;
        const std::string gid = "de70" + std::to_string(1000000000000 + i);
        if (store.createAccount(gid, profile, now - 86400, "demo-session-" + std::to_string(i)) !=
            StoreResult::Ok)
            continue;
        std::int64_t score = 0;
        const std::string record = demoRecord(i, &score);
        store.postBestArcade(gid, record, score, now - 3600, nullptr);
        // Seen over the last few days, a few of them just now.
        store.recordHeartbeat(gid, {}, now - (i % 4 == 0 ? 10 : 3600 * (i + 1)));
        ++added;
    }
    return added;
}

} // namespace webserver
