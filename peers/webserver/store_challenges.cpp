// The store's challenges and ladder: challenge sessions between two players,
// the opponents list, the won count, the ladder entries per game type with
// the ladder challenges' results, and social links for the friends lists.
#include <utility>

#include "peers/webserver/store.h"

namespace webserver {
namespace {

constexpr const char* kChallengeSchema = R"SQL(
CREATE INDEX IF NOT EXISTS accounts_heartbeat ON accounts (last_heartbeat);
CREATE TABLE IF NOT EXISTS challenges (
  id INTEGER PRIMARY KEY,
  a_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  b_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  score_a INTEGER NOT NULL,
  score_b INTEGER NOT NULL DEFAULT 0,
  name_a TEXT NOT NULL, name_b TEXT NOT NULL,
  info_a TEXT NOT NULL, info_b TEXT NOT NULL,
  region_a TEXT NOT NULL, region_b TEXT NOT NULL DEFAULT '',
  record_a TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'wait',
  opened INTEGER NOT NULL,
  answered INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS challenges_a ON challenges (a_id, id);
CREATE INDEX IF NOT EXISTS challenges_b ON challenges (b_id, id);
CREATE TABLE IF NOT EXISTS ladder_challenges (
  id INTEGER PRIMARY KEY,
  challenger_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  target_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  score INTEGER NOT NULL,
  target_score INTEGER NOT NULL,
  time INTEGER NOT NULL
);
)SQL";

class Tx {
public:
    explicit Tx(Database& db) : db_(db), open_(db.exec("BEGIN IMMEDIATE")) {}
    ~Tx() {
        if (open_) db_.exec("ROLLBACK");
    }
    bool ok() const { return open_; }
    bool commit() {
        if (!open_) return false;
        open_ = false;
        if (db_.exec("COMMIT")) return true;
        db_.exec("ROLLBACK");
        return false;
    }

private:
    Database& db_;
    bool open_;
};

std::optional<std::int64_t> idOf(Database& db, std::string_view gid, bool* error) {
    *error = false;
    Statement st = db.prepare("SELECT id FROM accounts WHERE gid = ?1");
    st.bind(1, gid);
    auto step = st.step();
    if (step == Statement::Step::Row) return st.int64(0);
    *error = step == Statement::Step::Error;
    return std::nullopt;
}

constexpr const char* kOpponentColumns =
    "SELECT a.gid, a.image_picked, COALESCE(s.high, 0), COALESCE(b.record, ''), a.username, "
    "a.last_heartbeat, "
    "COALESCE((SELECT social_id FROM social_links WHERE account_id = a.id AND network = 'FB'), ''), "
    "COALESCE((SELECT social_id FROM social_links WHERE account_id = a.id AND network = 'TT'), '') ";

OpponentRow opponentRow(const Statement& st) {
    OpponentRow o;
    o.gid = st.text(0);
    o.imagePicked = st.int64(1);
    o.bestArcade = st.int64(2);
    o.record = st.text(3);
    o.username = st.text(4);
    o.lastHeartbeat = st.int64(5);
    o.fbId = st.text(6);
    o.ttId = st.text(7);
    return o;
}

} // namespace

bool Store::createChallengeSchema() { return db_->exec(kChallengeSchema); }

std::optional<std::vector<OpponentRow>> Store::opponents(std::string_view gid, std::string_view platform,
                                                         const std::vector<std::string>& friendIds) {
    std::lock_guard lock(mutex_);
    std::vector<OpponentRow> out;
    const std::string joins = "FROM accounts a LEFT JOIN scores s ON s.account_id = a.id AND s.kind = 'AC' "
                              "LEFT JOIN best_games b ON b.account_id = a.id AND b.kind = 'AC' ";
    if (platform.empty()) {
        Statement st = db_->prepare(std::string(kOpponentColumns) + joins +
                                    "WHERE a.gid <> ?1 ORDER BY a.last_heartbeat DESC LIMIT ?2");
        st.bind(1, gid).bind(2, static_cast<std::int64_t>(kOpponentsListed));
        Statement::Step s;
        while ((s = st.step()) == Statement::Step::Row)
            out.push_back(opponentRow(st));
        if (s == Statement::Step::Error) return std::nullopt;
        return out;
    }
    // One bound lookup per friend id: the ids never become SQL text.
    Statement st = db_->prepare(std::string(kOpponentColumns) + joins +
                                "JOIN social_links l ON l.account_id = a.id WHERE l.network = ?1 AND "
                                "l.social_id = ?2 AND a.gid <> ?3");
    for (size_t i = 0; i < friendIds.size() && i < kMaxFriendIds && out.size() < kOpponentsListed; ++i) {
        st.bind(1, platform).bind(2, friendIds[i]).bind(3, gid);
        Statement::Step s;
        while ((s = st.step()) == Statement::Step::Row)
            out.push_back(opponentRow(st));
        if (s == Statement::Step::Error) return std::nullopt;
    }
    return out;
}

StoreResult Store::openChallenge(const ChallengeOpen& c, std::int64_t now, std::int64_t* id) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto a = idOf(*db_, c.challengerGid, &error);
    if (!a) return error ? StoreResult::Error : StoreResult::NotFound;
    const auto b = idOf(*db_, c.targetGid, &error);
    if (!b) return error ? StoreResult::Error : StoreResult::NotFound;
    if (*a == *b) return StoreResult::Conflict;
    Statement st = db_->prepare("INSERT INTO challenges (a_id, b_id, score_a, name_a, name_b, info_a, "
                                "info_b, region_a, record_a, opened) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    st.bind(1, *a).bind(2, *b).bind(3, c.scoreA).bind(4, c.nameA).bind(5, c.nameB).bind(6, c.infoA);
    st.bind(7, c.infoB).bind(8, c.regionA).bind(9, c.record).bind(10, now);
    if (!st.run()) return StoreResult::Error;
    if (id) *id = db_->lastInsertId();
    return StoreResult::Ok;
}

StoreResult Store::answerChallenge(std::string_view gid, std::int64_t challengeId, std::int64_t scoreB,
                                   std::string_view regionB, std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto b = idOf(*db_, gid, &error);
    if (!b) return error ? StoreResult::Error : StoreResult::NotFound;
    Statement find = db_->prepare("SELECT status FROM challenges WHERE id = ?1 AND b_id = ?2");
    find.bind(1, challengeId).bind(2, *b);
    auto step = find.step();
    if (step == Statement::Step::Error) return StoreResult::Error;
    if (step == Statement::Step::Done) return StoreResult::NotFound;
    if (find.text(0) != "wait") return StoreResult::Conflict;
    Statement st =
        db_->prepare("UPDATE challenges SET score_b = ?3, region_b = ?4, status = 'fin', answered = ?5 "
                     "WHERE id = ?1 AND b_id = ?2 AND status = 'wait'");
    st.bind(1, challengeId).bind(2, *b).bind(3, scoreB).bind(4, regionB).bind(5, now);
    if (!st.run()) return StoreResult::Error;
    return db_->changes() > 0 ? StoreResult::Ok : StoreResult::Conflict;
}

std::optional<std::vector<ChallengeRow>> Store::challengesOf(std::string_view gid) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto me = idOf(*db_, gid, &error);
    if (!me)
        return error ? std::nullopt : std::optional<std::vector<ChallengeRow>>(std::vector<ChallengeRow>{});
    Statement st = db_->prepare(
        "SELECT c.id, c.a_id = ?1, CASE WHEN c.a_id = ?1 THEN bb.gid ELSE aa.gid END, c.status, c.score_a, "
        "c.score_b, c.name_a, c.name_b, c.info_a, c.info_b, c.record_a, c.opened, c.answered "
        "FROM challenges c JOIN accounts aa ON aa.id = c.a_id JOIN accounts bb ON bb.id = c.b_id "
        "WHERE c.id IN (SELECT id FROM challenges WHERE a_id = ?1 UNION SELECT id FROM challenges WHERE b_id "
        "= ?1) "
        "ORDER BY c.id DESC LIMIT ?2");
    st.bind(1, *me).bind(2, static_cast<std::int64_t>(kChallengesListed));
    std::vector<ChallengeRow> out;
    Statement::Step s;
    while ((s = st.step()) == Statement::Step::Row) {
        ChallengeRow r;
        r.id = st.int64(0);
        r.sent = st.int64(1) != 0;
        r.otherGid = st.text(2);
        r.status = st.text(3);
        r.scoreA = st.int64(4);
        r.scoreB = st.int64(5);
        r.nameA = st.text(6);
        r.nameB = st.text(7);
        r.infoA = st.text(8);
        r.infoB = st.text(9);
        r.record = st.text(10);
        r.opened = st.int64(11);
        r.answered = st.int64(12);
        out.push_back(std::move(r));
    }
    if (s == Statement::Step::Error) return std::nullopt;
    return out;
}

std::optional<std::int64_t> Store::challengesWon(std::string_view gid) {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("SELECT COUNT(*) FROM challenges c JOIN accounts a ON a.id = c.b_id "
                                "WHERE a.gid = ?1 AND c.status = 'fin' AND c.score_b > c.score_a");
    st.bind(1, gid);
    if (st.step() != Statement::Step::Row) return std::nullopt;
    return st.int64(0);
}

StoreResult Store::postLadderEntry(std::string_view gid, std::string_view kind, std::int64_t score,
                                   std::string_view record, std::int64_t now, std::int64_t* rank) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = idOf(*db_, gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    Tx tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    Statement put = db_->prepare(
        "INSERT INTO ladder_entries (account_id, kind, score, record, time) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (account_id, kind) DO UPDATE SET score = excluded.score, record = excluded.record, "
        "time = excluded.time WHERE excluded.score > ladder_entries.score");
    put.bind(1, *id).bind(2, kind).bind(3, score).bind(4, record).bind(5, now);
    if (!put.run()) return StoreResult::Error;
    Statement r =
        db_->prepare("SELECT 1 + COUNT(*) FROM ladder_entries o, ladder_entries me WHERE me.account_id = ?1 "
                     "AND me.kind = ?2 "
                     "AND o.kind = ?2 AND (o.score > me.score OR (o.score = me.score AND o.time < me.time))");
    r.bind(1, *id).bind(2, kind);
    if (r.step() != Statement::Step::Row) return StoreResult::Error;
    if (rank) *rank = r.int64(0);
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::postLadderChallenge(std::string_view gid, std::string_view kind, std::int64_t score,
                                       std::string_view record, std::string_view targetGid,
                                       std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = idOf(*db_, gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    const auto target = idOf(*db_, targetGid, &error);
    if (!target) return error ? StoreResult::Error : StoreResult::NotFound;
    if (*id == *target) return StoreResult::Conflict;
    Tx tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    Statement entry = db_->prepare("SELECT score FROM ladder_entries WHERE account_id = ?1 AND kind = ?2");
    entry.bind(1, *target).bind(2, kind);
    auto step = entry.step();
    if (step == Statement::Step::Error) return StoreResult::Error;
    if (step == Statement::Step::Done) return StoreResult::NotFound;
    const std::int64_t targetScore = entry.int64(0);
    Statement log = db_->prepare("INSERT INTO ladder_challenges (challenger_id, target_id, kind, score, "
                                 "target_score, time) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    log.bind(1, *id).bind(2, *target).bind(3, kind).bind(4, score).bind(5, targetScore).bind(6, now);
    if (!log.run()) return StoreResult::Error;
    Statement put = db_->prepare(
        "INSERT INTO ladder_entries (account_id, kind, score, record, time) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (account_id, kind) DO UPDATE SET score = excluded.score, record = excluded.record, "
        "time = excluded.time WHERE excluded.score > ladder_entries.score");
    put.bind(1, *id).bind(2, kind).bind(3, score).bind(4, record).bind(5, now);
    if (!put.run()) return StoreResult::Error;
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

std::optional<std::pair<std::int64_t, std::int64_t>> Store::ladderScores(std::string_view gid) {
    std::lock_guard lock(mutex_);
    Statement st =
        db_->prepare("SELECT COALESCE(MAX(CASE WHEN l.kind = 'AC' THEN l.score END), 0), "
                     "COALESCE(MAX(CASE WHEN l.kind = 'SB' THEN l.score END), 0) "
                     "FROM accounts a LEFT JOIN ladder_entries l ON l.account_id = a.id WHERE a.gid = ?1");
    st.bind(1, gid);
    if (st.step() != Statement::Step::Row) return std::nullopt;
    return std::make_pair(st.int64(0), st.int64(1));
}

} // namespace webserver
