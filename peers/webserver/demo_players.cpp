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

// An arcade game played as the app plays it: 60-second stages, a basket
// every `gap` seconds from `start` (3 points in the last quarter), the next
// stage only while the total has reached the stage's target (50, 125, 225),
// each stage slower than the one before. Its record and score.
std::string arcadeGame(float start, float gap, std::int64_t* score) {
    constexpr std::int64_t kTargets[] = {50, 125, 225};
    std::string record;
    *score = 0;
    for (int stage = 1; stage <= 4; ++stage) {
        for (float t = start; t < 59.5f; t += gap) {
            const int points = t >= 45.0f ? 3 : 2;
            record += std::to_string(stage) + "_" + platform::text::formatFloat7(t) + "_" +
                      std::to_string(points) + "@";
            *score += points;
        }
        if (stage > 3 || *score < kTargets[stage - 1]) break;
        gap *= 1.35f;
    }
    return record;
}

// A single-ball game: `baskets` baskets, each within the 3-second shot
// clock of the one before (times since play began, stage 0, 1 point).
std::string singleBallGame(float gap, int baskets, std::int64_t* score) {
    std::string record;
    float t = 0;
    for (int i = 0; i < baskets; ++i) {
        t += gap + 0.07f * static_cast<float>(i % 4);
        record += "0_" + platform::text::formatFloat7(t) + "_1@";
    }
    *score = baskets;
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
        // The best arcade game, the player's opponent record.
        std::int64_t best = 0;
        const std::string record = arcadeGame(1.2f + 0.1f * static_cast<float>(i % 5),
                                              1.6f + 0.15f * static_cast<float>(i % 7), &best);
        store.postBestArcade(gid, record, best, now - 3600, nullptr);
        // Both ladders, with lower games than the best so that a newcomer can
        // climb from the bottom: one arcade and one single-ball game each.
        std::int64_t ladder = 0;
        const std::string ladderGame = arcadeGame(2.0f + 0.2f * static_cast<float>(i % 4),
                                                  2.4f + 0.35f * static_cast<float>(i % 11), &ladder);
        store.postLadderEntry(gid, kScoreArcade, ladder, ladderGame, now - 7200 - 60 * i, nullptr);
        std::int64_t balls = 0;
        const std::string ballGame =
            singleBallGame(1.2f + 0.13f * static_cast<float>(i % 13), 6 + (i * 7) % 19, &balls);
        store.postLadderEntry(gid, kScoreSingleBall, balls, ballGame, now - 7200 - 60 * i, nullptr);
        // A single-ball best a little above the ladder game, for the rankings.
        store.postScore(gid, kScoreSingleBall, balls, balls + 3 + (i % 5), now - 5400 + i);
        // Seen over the last few days, a few of them just now.
        store.recordHeartbeat(gid, {}, now - (i % 4 == 0 ? 10 : 3600 * (i + 1)));
        ++added;
    }
    return added;
}

} // namespace webserver
