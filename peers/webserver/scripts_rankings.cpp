// Ranking scripts: the best players of a game kind world-wide, in one
// country or among the player's social friends, the player's own place in
// the same selection, and the ladder standings with each entry's record.
// Rankings are public (the app shows them of every player), so none of
// these needs the player's session.
#include <algorithm>
#include <chrono>

#include "peers/webserver/friends_filter.h"
#include "peers/webserver/scripts.h"

namespace webserver {
namespace {

constexpr std::int64_t kMaxRankRows = 100;
constexpr std::int64_t kLadderRows = 100;

// "AC_High" / "SB_High" with their time field; nullopt for anything else.
std::optional<std::string_view> scoreKind(const std::string& selType, const std::string& selTypeTime) {
    if (selType == "AC_High" && selTypeTime == "AC_HighTime") return kScoreArcade;
    if (selType == "SB_High" && selTypeTime == "SB_HighTime") return kScoreSingleBall;
    return std::nullopt;
}

// The friends of a filter of `platform`; nullopt when it is no filter.
std::optional<RankScope> friendsScope(std::string_view platform, const std::string& base64) {
    auto filter = readFriendsFilter(platform, base64);
    if (!filter) return std::nullopt;
    RankScope scope;
    scope.kind = RankScope::Kind::Friends;
    scope.friends = std::move(*filter);
    return scope;
}

// The scope of a list request's "Region" (and "SelWhat" for friends).
std::optional<RankScope> listScope(const std::string& region, const std::string& selWhat) {
    if (region == "none") return RankScope{};
    if (const auto platform = friendsPlatform(region)) return friendsScope(*platform, selWhat);
    if (region.empty() || !isPlainText(region)) return std::nullopt;
    RankScope scope;
    scope.kind = RankScope::Kind::Region;
    scope.region = region;
    return scope;
}

// Server seconds as the date text the ladder rows carry ("5 Jan 2021").
std::string dateText(std::int64_t serverSecs) {
    using namespace std::chrono;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const year_month_day d{floor<days>(sys_seconds{seconds{serverSecs + kServerEpochUnix}})};
    return std::to_string(static_cast<unsigned>(d.day())) + " " +
           kMonths[static_cast<unsigned>(d.month()) - 1] + " " + std::to_string(static_cast<int>(d.year()));
}

// Records: player id, Facebook id, Twitter id, picture flag, best, time of
// the best, name, last heartbeat, region.
Outcome getRank(Backend& b, const Request& r) {
    const auto kind = scoreKind(r["SelType"], r["SelTypeTime"]);
    const auto qty = r.integer("ShowQty");
    if (!kind || !qty) return failure(400, "malformed field");
    const auto scope = listScope(r["Region"], r["SelWhat"]);
    if (!scope) return failure(400, "malformed region");
    const auto rows = b.store.ranking(*kind, *scope, std::clamp<std::int64_t>(*qty, 0, kMaxRankRows));
    if (!rows) return failure(500, "server problem");
    Reply reply{"GETRANK_OK", {}};
    for (const auto& e : *rows)
        reply.add(Record()
                      .text(e.gid)
                      .text("na")
                      .text("na")
                      .number(e.imagePicked)
                      .number(e.high)
                      .number(e.highTime)
                      .text(e.username)
                      .number(e.lastHeartbeat)
                      .text(e.region));
    return success(reply);
}

Outcome rankReply(Backend& b, const Request& r, const std::optional<RankScope>& scope) {
    const auto kind = scoreKind(r["SelType"], r["SelTypeTime"]);
    const auto value = r.integer("TypeValue");
    if (!kind || !value) return failure(400, "malformed field");
    if (!scope) return failure(400, "malformed region");
    const auto rank = b.store.rankInScope(r["GID"], *kind, *value, *scope);
    if (!rank) return failure(500, "server problem");
    return success(Reply{"GETPLAYERRANK_OK", {}}.add(Record().number(*rank)));
}

Outcome getPlayerRank(Backend& b, const Request& r) { return rankReply(b, r, RankScope{}); }

Outcome getPlayerRankCountry(Backend& b, const Request& r) {
    // A region of "none" is the world.
    return rankReply(b, r, listScope(r["Region"], ""));
}

Outcome getPlayerRankFriends(Backend& b, const Request& r) {
    // The request names no region: its ids are Twitter's, the one platform
    // with friends in the app (the Facebook filter names nobody).
    return rankReply(b, r, friendsScope("TT", r["SocialData"]));
}

// Records: player id, Facebook id, Twitter id, picture flag, name, the
// entry's record, score, place, date of the entry.
Outcome getRankLadder(Backend& b, const Request& r) {
    const std::string& type = r["SelType"];
    if (type != "ARCADE" && type != "SINGLEBALL") return failure(400, "malformed field");
    const auto rows =
        b.store.ladderStandings(type == "ARCADE" ? kScoreArcade : kScoreSingleBall, kLadderRows);
    if (!rows) return failure(500, "server problem");
    Reply reply{"GETRANKLD_OK", {}};
    std::int64_t place = 0;
    for (const auto& e : *rows)
        reply.add(Record()
                      .text(e.gid)
                      .text("na")
                      .text("na")
                      .number(e.imagePicked)
                      .text(e.username)
                      .text(e.record)
                      .number(e.score)
                      .number(++place)
                      .text(dateText(e.time)));
    return success(reply);
}

} // namespace

void addRankingScripts(ScriptTable& t) {
    t.add("getrank_T3.php", {{{"GID", kIdBytes},
                              {"Region", 16},
                              {"SelType", 16},
                              {"SelTypeTime", 16},
                              {"ShowQty", kIntBytes},
                              {"hash", kHashBytes},
                              {"SelWhat", kFriendsFilterBytes}},
                             {"GID"},
                             getRank});
    t.add("get_player_rank_T2.php", {{{"GID", kIdBytes},
                                      {"SelType", 16},
                                      {"TypeValue", kIntBytes},
                                      {"SelTypeTime", 16},
                                      {"hash", kHashBytes}},
                                     {"GID"},
                                     getPlayerRank});
    t.add("get_player_rank_country.php", {{{"GID", kIdBytes},
                                           {"SelType", 16},
                                           {"TypeValue", kIntBytes},
                                           {"Region", 16},
                                           {"SelTypeTime", 16},
                                           {"hash", kHashBytes}},
                                          {"GID"},
                                          getPlayerRankCountry});
    t.add("get_player_rank_friends.php", {{{"GID", kIdBytes},
                                           {"SelType", 16},
                                           {"TypeValue", kIntBytes},
                                           {"SocialData", kFriendsFilterBytes},
                                           {"SelTypeTime", 16},
                                           {"hash", kHashBytes}},
                                          {"GID"},
                                          getPlayerRankFriends});
    t.add("getrank_ladder.php",
          {{{"GID", kIdBytes}, {"SelType", 16}, {"hash", kHashBytes}}, {"GID"}, getRankLadder});
}

} // namespace webserver
