// The store's challenges and ladder: challenge sessions between two players,
// the opponents list, the won count, the ladder entries per game type with
// the ladder challenges' results, and social links for the friends lists.
#include <utility>

#include "peers/webserver/store.h"

namespace webserver {
namespace {

// Creates the tables behind the challenges and the log of ladder challenges. The first two
// statements index accounts and social_links, which this script does not create, so both tables
// must exist before it runs or the indexes fail. A challenges row starts with status 'wait',
// score_b 0 and answered 0, and answerChallenge moves it to 'fin'. The separate indexes on a_id
// and b_id serve challengesOf, which looks a player up on either side.
constexpr const char* kChallengeSchema = R"SQL(
CREATE INDEX IF NOT EXISTS accounts_heartbeat ON accounts (last_heartbeat);
CREATE INDEX IF NOT EXISTS social_links_account ON social_links (account_id, network);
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

// Enters `score` and its record on the ladder of `kind` for the account;
// an entry already there is replaced only by a higher score.
bool putLadderEntry(Database& db, std::int64_t accountId, std::string_view kind, std::int64_t score,
                    std::string_view record, std::int64_t now) {
    // Needs a unique key on (account_id, kind) for the conflict clause to match. An equal score
    // changes nothing, not even the time: with 500 stored at time 10, posting 500 at time 20
    // leaves the first row, which keeps its place among ties. Skipping the update is not an SQL
    // error, so a lower score is not reported as a failure.
    Statement put = db.prepare(
        "INSERT INTO ladder_entries (account_id, kind, score, record, time) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (account_id, kind) DO UPDATE SET score = excluded.score, record = excluded.record, "
        "time = excluded.time WHERE excluded.score > ladder_entries.score");
    put.bind(1, accountId).bind(2, kind).bind(3, score).bind(4, record).bind(5, now);
    return put.run();
}

// The aliases a, s and b come from the FROM clause that opponents() appends. COALESCE gives 0 or
// '' to accounts without a score, a record or a link. The links are read by subqueries rather than
// joins, so an account with several links on one network still gives a single row.
constexpr const char* kOpponentColumns =
    "SELECT a.gid, a.image_picked, COALESCE(s.high, 0), COALESCE(b.record, ''), a.username, "
    "a.last_heartbeat, "
    "COALESCE((SELECT social_id FROM social_links WHERE account_id = a.id AND network = 'FB'), ''), "
    "COALESCE((SELECT social_id FROM social_links WHERE account_id = a.id AND network = 'TT'), '') ";

// Reads by position, so any change in the order of kOpponentColumns must be made here too. Columns
// count from 0, while bind() parameters count from 1.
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

// Lists the other accounts, latest heartbeat first; a null `friends` means no restriction to
// friends. The left joins keep accounts that have no 'AC' score or game yet.
std::optional<std::vector<OpponentRow>> Store::opponents(std::string_view gid, const FriendsFilter* friends) {
    std::lock_guard lock(mutex_);
    std::string sql = std::string(kOpponentColumns) +
                      "FROM accounts a LEFT JOIN scores s ON s.account_id = a.id AND s.kind = 'AC' "
                      "LEFT JOIN best_games b ON b.account_id = a.id AND b.kind = 'AC' WHERE a.gid <> ?1 ";
    // The friends' ids are one bound JSON array: they never become SQL text.
    if (friends)
        sql += "AND a.id IN (SELECT account_id FROM social_links WHERE network = ?3 AND social_id IN "
               "(SELECT value FROM json_each(?4))) ";
    // The ordering goes on last because the optional friends condition must still be part of the
    // WHERE. Numbered parameters let ?2 stand after ?3 and ?4 in the text.
    Statement st = db_->prepare(sql + "ORDER BY a.last_heartbeat DESC LIMIT ?2");
    st.bind(1, gid).bind(2, static_cast<std::int64_t>(kOpponentsListed));
    // ?3 and ?4 exist only in the filtered statement, so they are bound under the same condition
    // that added them.
    if (friends) st.bind(3, friends->platform).bind(4, friends->idsJson());
    return st.rows<OpponentRow>(opponentRow);
}

// Opens a session in which the challenger's score is already known and the target's is still to
// come. The new id is written only on success, and `id` may be null.
StoreResult Store::openChallenge(const ChallengeOpen& c, std::int64_t now, std::int64_t* id) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto a = accountId(c.challengerGid, &error);
    // An empty account has two causes, told apart by the flag: a failed lookup gives Error, an
    // unknown gid gives NotFound.
    if (!a) return error ? StoreResult::Error : StoreResult::NotFound;
    const auto b = accountId(c.targetGid, &error);
    if (!b) return error ? StoreResult::Error : StoreResult::NotFound;
    // Without this a player could hold both sides of one challenge, answer it, and have it counted
    // by challengesWon.
    if (*a == *b) return StoreResult::Conflict;
    // The columns left out take their schema defaults: score_b 0, region_b '', status 'wait' and
    // answered 0. answerChallenge relies on that 'wait'.
    Statement st = db_->prepare("INSERT INTO challenges (a_id, b_id, score_a, name_a, name_b, info_a, "
                                "info_b, region_a, record_a, opened) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    st.bind(1, *a).bind(2, *b).bind(3, c.scoreA).bind(4, c.nameA).bind(5, c.nameB).bind(6, c.infoA);
    st.bind(7, c.infoB).bind(8, c.regionA).bind(9, c.record).bind(10, now);
    if (!st.run()) return StoreResult::Error;
    // The last insert id belongs to the connection, so it is read before the lock is released and
    // another method can insert.
    if (id) *id = db_->lastInsertId();
    return StoreResult::Ok;
}

// Lets the challenged player, and nobody else, finish a session once.
StoreResult Store::answerChallenge(std::string_view gid, std::int64_t challengeId, std::int64_t scoreB,
                                   std::string_view regionB, std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto b = accountId(gid, &error);
    if (!b) return error ? StoreResult::Error : StoreResult::NotFound;
    // Matching b_id as well as id makes someone else's challenge, or one's own sent challenge,
    // look the same as one that does not exist: NotFound.
    Statement find = db_->prepare("SELECT status FROM challenges WHERE id = ?1 AND b_id = ?2");
    find.bind(1, challengeId).bind(2, *b);
    auto step = find.step();
    if (step == Statement::Step::Error) return StoreResult::Error;
    if (step == Statement::Step::Done) return StoreResult::NotFound;
    if (find.text(0) != "wait") return StoreResult::Conflict;
    // The status is tested again in the UPDATE so that check and change are one step. If the row
    // was altered after the SELECT, no row matches, changes() is 0 and the caller gets Conflict
    // instead of overwriting the first answer.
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
    const auto me = accountId(gid, &error);
    // An unknown gid gives an empty list; nullopt is kept for a failed lookup.
    if (!me)
        return error ? std::nullopt : std::optional<std::vector<ChallengeRow>>(std::vector<ChallengeRow>{});
    // The second column is 1 when this player sent the challenge, and the CASE picks the other
    // side's gid. For account 7, a row with a=7, b=9 gives sent and the gid of 9; a row with a=4,
    // b=7 gives received and the gid of 4. Scores, names and infos stay in challenger and target
    // order and are not swapped for the reader. Each half of the UNION can use its own index, and
    // the descending id makes the limit drop the oldest.
    Statement st = db_->prepare(
        "SELECT c.id, c.a_id = ?1, CASE WHEN c.a_id = ?1 THEN bb.gid ELSE aa.gid END, c.status, c.score_a, "
        "c.score_b, c.name_a, c.name_b, c.info_a, c.info_b, c.record_a, c.opened, c.answered "
        "FROM challenges c JOIN accounts aa ON aa.id = c.a_id JOIN accounts bb ON bb.id = c.b_id "
        "WHERE c.id IN (SELECT id FROM challenges WHERE a_id = ?1 UNION SELECT id FROM challenges WHERE b_id "
        "= ?1) "
        "ORDER BY c.id DESC LIMIT ?2");
    st.bind(1, *me).bind(2, static_cast<std::int64_t>(kChallengesListed));
    return st.rows<ChallengeRow>([](const Statement& row) {
        ChallengeRow r;
        r.id = row.int64(0);
        r.sent = row.int64(1) != 0;
        r.otherGid = row.text(2);
        r.status = row.text(3);
        r.scoreA = row.int64(4);
        r.scoreB = row.int64(5);
        r.nameA = row.text(6);
        r.nameB = row.text(7);
        r.infoA = row.text(8);
        r.infoB = row.text(9);
        r.record = row.text(10);
        r.opened = row.int64(11);
        r.answered = row.int64(12);
        return r;
    });
}

// Counts finished challenges in which this player was the target and scored strictly more: 31
// against 30 counts, 30 against 30 does not. COUNT gives a row even for an unknown gid, which
// therefore yields 0, and nullopt means the query failed.
std::optional<std::int64_t> Store::challengesWon(std::string_view gid) {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("SELECT COUNT(*) FROM challenges c JOIN accounts a ON a.id = c.b_id "
                                "WHERE a.gid = ?1 AND c.status = 'fin' AND c.score_b > c.score_a");
    st.bind(1, gid);
    if (st.step() != Statement::Step::Row) return std::nullopt;
    return st.int64(0);
}

// Enters the score and ranks the stored entry, which may be an older, better one than the score
// just posted. `rank` may be null, and it is set before the commit, so it is meaningful only when
// the result is Ok.
StoreResult Store::postLadderEntry(std::string_view gid, std::string_view kind, std::int64_t score,
                                   std::string_view record, std::int64_t now, std::int64_t* rank) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    if (!putLadderEntry(*db_, *id, kind, score, record, now)) return StoreResult::Error;
    // The rank is one more than the number of better entries, where an earlier time wins a tie.
    // With 900, 700 at time 5 and this player's 700 at time 8, two entries are better and the rank
    // is 3. Entries equal in both score and time share a rank. The entry must be written first,
    // since without a `me` row the count would be 0 and the rank 1.
    Statement r =
        db_->prepare("SELECT 1 + COUNT(*) FROM ladder_entries o, ladder_entries me WHERE me.account_id = ?1 "
                     "AND me.kind = ?2 "
                     "AND o.kind = ?2 AND (o.score > me.score OR (o.score = me.score AND o.time < me.time))");
    r.bind(1, *id).bind(2, kind);
    if (r.step() != Statement::Step::Row) return StoreResult::Error;
    if (rank) *rank = r.int64(0);
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

// Records a ladder challenge against a target's standing score and enters the challenger's own
// score, both in one transaction. NotFound means an unknown gid on either side or a target with no
// entry of this kind.
StoreResult Store::postLadderChallenge(std::string_view gid, std::string_view kind, std::int64_t score,
                                       std::string_view record, std::string_view targetGid,
                                       std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    const auto target = accountId(targetGid, &error);
    if (!target) return error ? StoreResult::Error : StoreResult::NotFound;
    if (*id == *target) return StoreResult::Conflict;
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    Statement entry = db_->prepare("SELECT score FROM ladder_entries WHERE account_id = ?1 AND kind = ?2");
    entry.bind(1, *target).bind(2, kind);
    auto step = entry.step();
    if (step == Statement::Step::Error) return StoreResult::Error;
    if (step == Statement::Step::Done) return StoreResult::NotFound;
    // The log keeps the target's score as it was at this moment; later improvements do not alter
    // it.
    const std::int64_t targetScore = entry.int64(0);
    Statement log = db_->prepare("INSERT INTO ladder_challenges (challenger_id, target_id, kind, score, "
                                 "target_score, time) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    log.bind(1, *id).bind(2, *target).bind(3, kind).bind(4, score).bind(5, targetScore).bind(6, now);
    if (!log.run()) return StoreResult::Error;
    // The log row above is written for every accepted challenge, but the ladder takes only a
    // better score: with a best of 800, a challenge at 600 is logged as 600 and the ladder stays
    // at 800.
    if (!putLadderEntry(*db_, *id, kind, score, record, now)) return StoreResult::Error;
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

std::optional<std::pair<std::int64_t, std::int64_t>> Store::ladderScores(std::string_view gid) {
    std::lock_guard lock(mutex_);
    // Each CASE gives NULL for the other kinds, which MAX ignores, so one pass yields both scores,
    // 'AC' first and 'SB' second. A player with only an 'AC' entry of 1200 gets (1200, 0). An
    // aggregate without GROUP BY gives a row in every case, so an unknown gid gives (0, 0), not
    // nullopt.
    Statement st =
        db_->prepare("SELECT COALESCE(MAX(CASE WHEN l.kind = 'AC' THEN l.score END), 0), "
                     "COALESCE(MAX(CASE WHEN l.kind = 'SB' THEN l.score END), 0) "
                     "FROM accounts a LEFT JOIN ladder_entries l ON l.account_id = a.id WHERE a.gid = ?1");
    st.bind(1, gid);
    if (st.step() != Statement::Step::Row) return std::nullopt;
    return std::make_pair(st.int64(0), st.int64(1));
}

} // namespace webserver
