// The store's rankings and ladders. Ranks come from the database: the list is
// read in the order of the `scores_board` index (kind, best descending, the
// time the best was reached, account id) with a LIMIT, and a player's rank is
// 1 + a count of the index range ahead of the player; nothing loads every
// player. The scope adds one fixed condition; its values are bound.
#include <climits>

#include "peers/webserver/store.h"

namespace webserver {
namespace {

// The condition of a scope over `s` (scores), without a join, so that the
// world's counts read the index alone; parameters
// ?10 (region or platform) and ?11 (the ids as a JSON array).
const char* scopeCondition(const RankScope& scope) {
    switch (scope.kind) {
    case RankScope::Kind::World: return "";
    case RankScope::Kind::Region: return " AND s.account_id IN (SELECT id FROM accounts WHERE region = ?10)";
    case RankScope::Kind::Friends:
        return " AND s.account_id IN (SELECT account_id FROM social_links WHERE network = ?10 AND social_id "
               "IN "
               "(SELECT value FROM json_each(?11)))";
    }
    return "";
}

void bindScope(Statement& st, const RankScope& scope) {
    if (scope.kind == RankScope::Kind::Region) st.bind(10, scope.region);
    if (scope.kind == RankScope::Kind::Friends)
        st.bind(10, scope.friends.platform).bind(11, scope.friends.idsJson());
}

} // namespace

std::optional<std::vector<RankEntry>> Store::ranking(std::string_view kind, const RankScope& scope,
                                                     std::int64_t limit) {
    std::lock_guard lock(mutex_);
    const std::string sql = std::string("SELECT a.gid, a.image_picked, s.high, s.high_time, a.username, "
                                        "a.last_heartbeat, a.region FROM scores s JOIN accounts a ON "
                                        "a.id = s.account_id WHERE s.kind = ?1 AND s.high > 0") +
                            scopeCondition(scope) +
                            " ORDER BY s.high DESC, s.high_time, s.account_id LIMIT ?2";
    Statement st = db_->prepare(sql);
    if (!st.valid()) return std::nullopt;
    st.bind(1, kind).bind(2, limit);
    bindScope(st, scope);
    return st.rows<RankEntry>([](const Statement& r) {
        RankEntry e;
        e.gid = r.text(0);
        e.imagePicked = r.int64(1);
        e.high = r.int64(2);
        e.highTime = r.int64(3);
        e.username = r.text(4);
        e.lastHeartbeat = r.int64(5);
        e.region = r.text(6);
        return e;
    });
}

std::optional<std::int64_t> Store::rankInScope(std::string_view gid, std::string_view kind,
                                               std::int64_t value, const RankScope& scope) {
    std::lock_guard lock(mutex_);
    // The player's own place in the order: the stored best (the app's copy
    // may be stale), when it reached it, and the account id.
    std::int64_t high = value, highTime = INT64_MAX, id = INT64_MAX;
    {
        Statement me =
            db_->prepare("SELECT s.high, s.high_time, s.account_id FROM scores s JOIN accounts a ON "
                         "a.id = s.account_id WHERE a.gid = ?1 AND s.kind = ?2");
        me.bind(1, gid).bind(2, kind);
        const auto step = me.step();
        if (step == Statement::Step::Error) return std::nullopt;
        if (step == Statement::Step::Row) {
            high = me.int64(0);
            highTime = me.int64(1);
            id = me.int64(2);
        }
    }
    const char* cond = scopeCondition(scope);
    // Two range counts on the index: higher bests, then the same best reached earlier.
    const std::string sql =
        std::string("SELECT (SELECT COUNT(*) FROM scores s WHERE s.kind = ?1 AND s.high > MAX(?2, 0)") +
        cond +
        ") + (SELECT COUNT(*) FROM scores s WHERE s.kind = ?1 AND ?2 > 0 "
        "AND s.high = ?2 AND (s.high_time < ?3 OR (s.high_time = ?3 AND s.account_id < ?4))" +
        cond + ")";
    Statement st = db_->prepare(sql);
    if (!st.valid()) return std::nullopt;
    st.bind(1, kind).bind(2, high).bind(3, highTime).bind(4, id);
    bindScope(st, scope);
    if (st.step() != Statement::Step::Row) return std::nullopt;
    return 1 + st.int64(0);
}

StoreResult Store::linkSocialId(std::string_view gid, std::string_view platform, std::string_view socialId) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    Statement st =
        db_->prepare("INSERT INTO social_links (network, social_id, account_id) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT (network, social_id) DO UPDATE SET account_id = excluded.account_id");
    st.bind(1, platform).bind(2, socialId).bind(3, *id);
    return st.run() ? StoreResult::Ok : StoreResult::Error;
}

std::optional<std::vector<LadderEntry>> Store::ladderStandings(std::string_view kind, std::int64_t limit) {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("SELECT a.gid, a.image_picked, a.username, l.record, l.score, l.time FROM "
                                "ladder_entries l JOIN accounts a ON a.id = l.account_id WHERE l.kind = ?1 "
                                "ORDER BY l.score DESC, l.time, l.account_id LIMIT ?2");
    st.bind(1, kind).bind(2, limit);
    return st.rows<LadderEntry>([](const Statement& r) {
        LadderEntry e;
        e.gid = r.text(0);
        e.imagePicked = r.int64(1);
        e.username = r.text(2);
        e.record = r.text(3);
        e.score = r.int64(4);
        e.time = r.int64(5);
        return e;
    });
}

StoreResult Store::enterLadder(std::string_view gid, std::string_view kind, std::int64_t score,
                               std::string_view record, std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    Statement st = db_->prepare(
        "INSERT INTO ladder_entries (kind, account_id, score, record, time) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (kind, account_id) DO UPDATE SET score = excluded.score, record = excluded.record, "
        "time = excluded.time");
    st.bind(1, kind).bind(2, *id).bind(3, score).bind(4, record).bind(5, now);
    return st.run() ? StoreResult::Ok : StoreResult::Error;
}

} // namespace webserver
