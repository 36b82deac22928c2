/*
 * Keeps accounts, sessions, scores, best games, achievements, pictures and seeded texts in one
 * SQLite database. open() creates or upgrades the tables before handing out the Store, so the
 * other methods can rely on the schema. Each public instance method here takes mutex_ for its
 * whole run, directly or through timedTexts(), while loadAccount(), accountId() and addSession()
 * expect the caller to hold it. Callers name a player by gid, and writes to tables keyed by
 * account_id first resolve it to the numeric id. Writes that touch several tables run in a
 * Transaction that counts only once commit() succeeds. Single updates are judged by the number of
 * rows they matched.
 */
#include "peers/webserver/store.h"

namespace webserver {
namespace {

// Runs on each open, so every statement must tolerate existing objects. IF NOT EXISTS leaves an
// existing table as it is: a column added only here never reaches an older database and needs its
// own step in createSchema(). The UNIQUE and PRIMARY KEY constraints carry behaviour, since they
// produce the Conflict results and are the targets of the ON CONFLICT clauses below. NOCASE makes
// "Bob" and "bob" the same user name, both for uniqueness and for lookup. The defaults of training
// and presence repeat kDefaultTraining and kPresenceOut and have to change with them.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  gid TEXT NOT NULL UNIQUE,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  email TEXT NOT NULL DEFAULT '',
  country TEXT NOT NULL DEFAULT '',
  region TEXT NOT NULL DEFAULT '',
  gender TEXT NOT NULL DEFAULT '',
  birthday TEXT NOT NULL DEFAULT '',
  image_picked INTEGER NOT NULL DEFAULT 0,
  tips_sec INTEGER NOT NULL DEFAULT 0,
  ann_sec INTEGER NOT NULL DEFAULT 0,
  hardware_notice INTEGER NOT NULL DEFAULT 0,
  push_id TEXT NOT NULL DEFAULT 'none',
  ach_data TEXT NOT NULL DEFAULT '',
  training TEXT NOT NULL DEFAULT '1_0_0_0_0_0_0_0_0_0_',
  is_ai INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL,
  last_heartbeat INTEGER NOT NULL DEFAULT 0,
  presence TEXT NOT NULL DEFAULT 'Out',
  session_open INTEGER NOT NULL DEFAULT 0,
  ai_running INTEGER NOT NULL DEFAULT 0,
  ai_id TEXT NOT NULL DEFAULT '',
  room_server INTEGER NOT NULL DEFAULT 0,
  room_id TEXT NOT NULL DEFAULT '',
  room_status TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS scores (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  last INTEGER NOT NULL DEFAULT 0,
  high INTEGER NOT NULL DEFAULT 0,
  high_time INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, kind)
);
CREATE INDEX IF NOT EXISTS scores_rank ON scores (kind, high, high_time);
CREATE TABLE IF NOT EXISTS best_games (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  record TEXT NOT NULL,
  score INTEGER NOT NULL,
  time INTEGER NOT NULL,
  PRIMARY KEY (account_id, kind)
);
CREATE TABLE IF NOT EXISTS achievements (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  type0 INTEGER NOT NULL,
  type1 INTEGER NOT NULL,
  pass INTEGER NOT NULL,
  earned INTEGER NOT NULL,
  updated INTEGER NOT NULL,
  UNIQUE (account_id, type0, type1)
);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  last_use INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions (account_id);
CREATE INDEX IF NOT EXISTS scores_board ON scores (kind, high DESC, high_time, account_id);
CREATE INDEX IF NOT EXISTS accounts_region ON accounts (region);
CREATE TABLE IF NOT EXISTS social_links (
  network TEXT NOT NULL,
  social_id TEXT NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  PRIMARY KEY (network, social_id)
);
CREATE TABLE IF NOT EXISTS ladder_entries (
  kind TEXT NOT NULL,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  score INTEGER NOT NULL,
  record TEXT NOT NULL,
  time INTEGER NOT NULL,
  PRIMARY KEY (kind, account_id)
);
CREATE INDEX IF NOT EXISTS ladder_board ON ladder_entries (kind, score DESC, time, account_id);
CREATE TABLE IF NOT EXISTS tips (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS announcements (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS virtual_rooms (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS mobile_numbers (
  msisdn TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE

);
CREATE TABLE IF NOT EXISTS pictures (
  name TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  png BLOB NOT NULL,
  updated INTEGER NOT NULL
);
)SQL";

// loadAccount() reads these columns by position, 0 for id up to 15 for training, so a new column
// belongs at the end or all later indexes shift. The trailing space lets a WHERE clause be
// appended directly.
constexpr const char* kAccountColumns =
    "SELECT id, gid, username, password_hash, email, country, region, gender, birthday, image_picked, "
    "tips_sec, "
    "ann_sec, hardware_notice, last_heartbeat, presence, training FROM accounts ";

// Must follow the statement at once, because changes() reports on the latest write of the
// connection. `ran` is tested first, since after a failed statement that count would belong to an
// earlier one. SQLite counts matched rows even when the new values equal the old, so rewriting the
// same value is still Ok.
StoreResult doneOrMissing(Database& db, bool ran) {
    if (!ran) return StoreResult::Error;
    return db.changes() > 0 ? StoreResult::Ok : StoreResult::NotFound;
}

// The score rows a new account starts with, one per game kind.
bool addScoreRows(Database& db, std::int64_t accountId) {
    // The score methods only UPDATE these rows and never insert them. Without them postScore()
    // would answer NotFound for an existing account. The last and high values start at 0 through
    // the column defaults.
    for (std::string_view kind : {kScoreSingleBall, kScoreArcade, kScoreChallenge}) {
        Statement s = db.prepare("INSERT INTO scores (account_id, kind) VALUES (?1, ?2)");
        s.bind(1, accountId).bind(2, kind);
        if (!s.run()) return false;
    }
    return true;
}

// Runs an update of the account `gid` (?1) that sets one text value (?2).
StoreResult updateAccount(Database& db, const char* sql, std::string_view gid, std::string_view value) {
    // `sql` has to use exactly ?1 and ?2 in these roles. The caller holds the store's lock.
    Statement st = db.prepare(sql);
    st.bind(1, gid).bind(2, value);
    return doneOrMissing(db, st.run());
}

} // namespace

std::unique_ptr<Store> Store::open(const std::string& path, std::string* error) {
    auto db = Database::open(path, error);
    if (!db) return nullptr;
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Store> store(new Store(std::move(db)));
    // No lock is needed here, as no other thread can know the store yet. The error text is taken
    // from the connection while the store still owns it.
    if (!store->createSchema()) {
        if (error) *error = "cannot create the tables: " + store->db_->lastError();
        return nullptr;
    }
    return store;
}

bool Store::createSchema() {
    // Has to be found out before kSchema runs, because that creates the accounts table and would
    // make every database look old. The answer is passed to createNoticeSchema(), which gives only
    // a new database the default tips.
    bool newDatabase = false;
    {
        // The inner block ends the query's statement before the tables are created, so no open
        // read stands in the way of the schema change.
        Statement known =
            db_->prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'accounts'");
        const auto step = known.step();
        if (step == Statement::Step::Error) return false;
        newDatabase = step == Statement::Step::Done;
    }
    if (!db_->exec(kSchema) || !createNoticeSchema(newDatabase) || !createChallengeSchema() ||
        !createDeliverySchema())
        return false;
    // A database made before sessions were kept: an account that is present
    // counts as logged on.
    Statement::Step step;
    {
        // CREATE TABLE IF NOT EXISTS does not add columns to an existing table, so the column
        // itself is looked up. A database just created from kSchema has it already.
        Statement cols =
            db_->prepare("SELECT 1 FROM pragma_table_info('accounts') WHERE name = 'session_open'");
        step = cols.step();
    }
    if (step == Statement::Step::Error) return false;
    // The usual way out. An upgrade step placed after this line would be skipped for each database
    // that already has session_open.
    if (step == Statement::Step::Row) return true;
    // Column and values must arrive together. If only the ALTER were kept, the next open would
    // find the column, return early and leave the present accounts with a closed session, and
    // their heartbeats would be ignored.
    Transaction tx(*db_);
    return tx.ok() && db_->exec("ALTER TABLE accounts ADD COLUMN session_open INTEGER NOT NULL DEFAULT 0") &&
           db_->exec("UPDATE accounts SET session_open = 1 WHERE presence = 'In'") && tx.commit();
}

// `where` becomes part of the SQL text, so it must be a fixed string from this code with ?1 as its
// only parameter; the outside value goes in through `key`. The account is read first, then its
// scores by id. The caller holds the lock.
std::optional<Account> Store::loadAccount(const char* where, std::string_view key, bool* error) {
    if (error) *error = false;
    const std::string sql = std::string(kAccountColumns) + where;
    Statement st = db_->prepare(sql);
    st.bind(1, key);
    const auto step = st.step();
    // Done means that no account matches and leaves `error` false; only a failed step sets it. The
    // lookups go by unique columns, so one row is enough.
    if (step != Statement::Step::Row) {
        if (step == Statement::Step::Error && error) *error = true;
        return std::nullopt;
    }
    Account a;
    a.id = st.int64(0);
    a.gid = st.text(1);
    a.username = st.text(2);
    a.passwordHash = st.text(3);
    a.email = st.text(4);
    a.country = st.text(5);
    a.region = st.text(6);
    a.gender = st.text(7);
    a.birthday = st.text(8);
    a.imagePicked = st.int64(9);
    a.tipsSec = st.int64(10);
    a.annSec = st.int64(11);
    a.hardwareNotice = st.int64(12);
    a.lastHeartbeat = st.int64(13);
    a.presence = st.text(14);
    a.training = st.text(15);

    // A kind without a row keeps the 0/0 of a fresh ScorePair, and a row of an unknown kind is
    // passed over.
    Statement scores = db_->prepare("SELECT kind, last, high FROM scores WHERE account_id = ?1");
    scores.bind(1, a.id);
    Statement::Step s;
    while ((s = scores.step()) == Statement::Step::Row) {
        const std::string kind = scores.text(0);
        ScorePair pair{scores.int64(1), scores.int64(2)};
        if (kind == kScoreSingleBall)
            a.singleBall = pair;
        else if (kind == kScoreArcade)
            a.arcade = pair;
        else if (kind == kScoreChallenge)
            a.challenge = pair;
    }
    // The loop ends on Done as well as on Error. After an error the account is dropped, so that
    // scores not read are not taken for real zeros.
    if (s == Statement::Step::Error) {
        if (error) *error = true;
        return std::nullopt;
    }
    return a;
}

std::optional<Account> Store::accountByName(std::string_view username, bool* error) {
    std::lock_guard lock(mutex_);
    return loadAccount("WHERE username = ?1", username, error);
}

std::optional<Account> Store::accountByGid(std::string_view gid, bool* error) {
    std::lock_guard lock(mutex_);
    return loadAccount("WHERE gid = ?1", gid, error);
}

// Takes no lock: the callers already hold mutex_, and a std::mutex must not be locked twice by one
// thread. A null result needs `error` to tell an unknown gid from a database failure.
std::optional<std::int64_t> Store::accountId(std::string_view gid, bool* error) {
    if (error) *error = false;
    Statement st = db_->prepare("SELECT id FROM accounts WHERE gid = ?1");
    st.bind(1, gid);
    const auto step = st.step();
    if (step == Statement::Step::Row) return st.int64(0);
    if (step == Statement::Step::Error && error) *error = true;
    return std::nullopt;
}

// Clears out the idle sessions of all accounts, then adds the new one. With now = 1000000 the
// limit is 1000000 - 86400 = 913600: a session last used at 913600 goes, one used at 913601 stays.
// useSession() draws the line at the same second. The callers run this inside their transaction,
// so a failed insert also leaves the removals uncommitted.
bool Store::addSession(std::int64_t accountId, std::string_view tokenHash, std::int64_t now) {
    Statement expired = db_->prepare("DELETE FROM sessions WHERE last_use <= ?1");
    expired.bind(1, now - kSessionIdleSeconds);
    Statement st =
        db_->prepare("INSERT INTO sessions (token_hash, account_id, last_use) VALUES (?1, ?2, ?3)");
    st.bind(1, tokenHash).bind(2, accountId).bind(3, now);
    return expired.run() && st.run();
}

StoreResult Store::createAccount(std::string_view gid, const Profile& p, std::int64_t now,
                                 std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    // Account, score rows and session form one unit. Each early return below leaves before
    // commit(), so no account is committed without its score rows.
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    Statement st = db_->prepare(
        "INSERT INTO accounts (gid, username, password_hash, email, country, region, gender, birthday, "
        "image_picked, created, session_open) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1)");
    st.bind(1, gid).bind(2, p.username).bind(3, p.passwordHash).bind(4, p.email).bind(5, p.country);
    st.bind(6, p.region).bind(7, p.gender).bind(8, p.birthday).bind(9, p.imagePicked).bind(10, now);
    // Ids and names are not checked beforehand; the UNIQUE constraints on gid and username decide,
    // and a violation is reported as Conflict.
    if (!st.run()) return db_->lastErrorWasConstraint() ? StoreResult::Conflict : StoreResult::Error;
    // Read before addScoreRows(), whose own inserts would change the last insert id.
    const std::int64_t id = db_->lastInsertId();
    if (!addScoreRows(*db_, id)) return StoreResult::Error;
    // Without a token the account still counts as logged on through session_open, but no row is
    // written that useSession() could find.
    if (!tokenHash.empty() && !addSession(id, tokenHash, now)) return StoreResult::Error;
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

std::optional<Account> Store::accountByMobile(std::string_view msisdn, bool* error) {
    std::lock_guard lock(mutex_);
    // For an unknown number the subquery gives NULL, and `id = NULL` matches no row, so the result
    // is null without an error.
    return loadAccount("WHERE id = (SELECT account_id FROM mobile_numbers WHERE msisdn = ?1)", msisdn, error);
}

StoreResult Store::createMobileAccount(std::string_view gid, std::string_view msisdn,
                                       std::string_view username, std::int64_t now,
                                       std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    // No password: the account is reached through its number only.
    Statement st = db_->prepare("INSERT INTO accounts (gid, username, password_hash, created, session_open) "
                                "VALUES (?1, ?2, '', ?3, 1)");
    st.bind(1, gid).bind(2, username).bind(3, now);
    if (!st.run()) return db_->lastErrorWasConstraint() ? StoreResult::Conflict : StoreResult::Error;
    // Needed for the score rows, the number and the session, and must be taken before any of those
    // inserts replaces it.
    const std::int64_t id = db_->lastInsertId();
    if (!addScoreRows(*db_, id)) return StoreResult::Error;
    Statement bind = db_->prepare("INSERT INTO mobile_numbers (msisdn, account_id) VALUES (?1, ?2)");
    bind.bind(1, msisdn).bind(2, id);
    // The number is the primary key of its table, so a number already in use is a Conflict here.
    // The account inserted above is then not committed either.
    if (!bind.run()) return db_->lastErrorWasConstraint() ? StoreResult::Conflict : StoreResult::Error;
    if (!addSession(id, tokenHash, now)) return StoreResult::Error;
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::updateMobileProfile(std::string_view gid, const Profile& p) {
    std::lock_guard lock(mutex_);
    // The passwordHash and email of `p` are ignored. The subquery limits the update to accounts
    // bound to a number, so an existing account without one gives NotFound, just like an unknown
    // gid.
    Statement st = db_->prepare(
        "UPDATE accounts SET username = ?2, country = ?3, region = ?4, gender = ?5, birthday = ?6, "
        "image_picked = ?7 WHERE gid = ?1 AND id IN (SELECT account_id FROM mobile_numbers)");
    st.bind(1, gid).bind(2, p.username).bind(3, p.country).bind(4, p.region).bind(5, p.gender);
    st.bind(6, p.birthday).bind(7, p.imagePicked);
    if (!st.run()) return db_->lastErrorWasConstraint() ? StoreResult::Conflict : StoreResult::Error;
    return db_->changes() > 0 ? StoreResult::Ok : StoreResult::NotFound;
}

StoreResult Store::updateProfile(std::string_view gid, const Profile& p) {
    std::lock_guard lock(mutex_);
    // Overwrites all the listed fields, empty ones included, so the caller must pass a complete
    // profile and not only the changes. Keeping the own user name is no conflict, as the row is
    // compared with other rows only.
    Statement st = db_->prepare(
        "UPDATE accounts SET username = ?2, password_hash = ?3, email = ?4, country = ?5, region = ?6, "
        "gender = ?7, birthday = ?8, image_picked = ?9 WHERE gid = ?1");
    st.bind(1, gid).bind(2, p.username).bind(3, p.passwordHash).bind(4, p.email).bind(5, p.country);
    st.bind(6, p.region).bind(7, p.gender).bind(8, p.birthday).bind(9, p.imagePicked);
    if (!st.run()) return db_->lastErrorWasConstraint() ? StoreResult::Conflict : StoreResult::Error;
    return db_->changes() > 0 ? StoreResult::Ok : StoreResult::NotFound;
}

StoreResult Store::openSession(std::string_view gid, std::string_view tokenHash, std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    // Resolved first, because the session row refers to the numeric id and an unknown gid needs no
    // transaction.
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    // session_open is one flag for the account, which lets heartbeats through, while the sessions
    // table holds one row per logon. Both are set in the same transaction.
    Statement st = db_->prepare("UPDATE accounts SET session_open = 1 WHERE id = ?1");
    st.bind(1, *id);
    if (!st.run() || !addSession(*id, tokenHash, now)) return StoreResult::Error;
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::useSession(std::string_view gid, std::string_view tokenHash, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // Check and renewal are a single statement: a row is matched only if token, account and age
    // all fit, and the match count becomes the result. MAX keeps last_use from moving back when
    // `now` is earlier than the stored time. An expired session is not revived, even if its row
    // has not been removed yet.
    Statement st =
        db_->prepare("UPDATE sessions SET last_use = MAX(last_use, ?3) WHERE token_hash = ?1 "
                     "AND last_use > ?4 AND account_id = (SELECT id FROM accounts WHERE gid = ?2)");
    st.bind(1, tokenHash).bind(2, gid).bind(3, now).bind(4, now - kSessionIdleSeconds);
    return doneOrMissing(*db_, st.run());
}

StoreResult Store::recordHeartbeat(std::string_view gid, const Heartbeat& b, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // The test for session_open sits in the WHERE clause, so a closed session leaves presence,
    // values and heartbeat time all untouched.
    Statement st = db_->prepare(
        "UPDATE accounts SET last_heartbeat = ?2, presence = ?3, ach_data = ?4, ai_running = ?5, ai_id = ?6, "
        "room_server = ?7, room_id = ?8, room_status = ?9 WHERE gid = ?1 AND session_open = 1");
    st.bind(1, gid).bind(2, now).bind(3, kPresenceIn).bind(4, b.achData).bind(5, b.aiRunning).bind(6, b.aiId);
    st.bind(7, b.roomServer).bind(8, b.roomId).bind(9, b.roomStatus);
    if (!st.run()) return StoreResult::Error;
    if (db_->changes() > 0) return StoreResult::Ok;
    // Nothing changed: an unknown player, or a heartbeat that was on its way
    // when the player logged out, which must not make the account present
    // again.
    bool error = false;
    if (accountId(gid, &error)) return StoreResult::Ok;
    return error ? StoreResult::Error : StoreResult::NotFound;
}

StoreResult Store::logout(std::string_view gid, std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    // Closing session_open is what makes recordHeartbeat() ignore late heartbeats. An unknown gid
    // returns NotFound before any session is deleted.
    const StoreResult res = updateAccount(
        *db_, "UPDATE accounts SET presence = ?2, room_status = '', session_open = 0 WHERE gid = ?1", gid,
        kPresenceOut);
    if (res != StoreResult::Ok) return res;
    if (!tokenHash.empty()) {
        // A token that matches no row is no error; the logout still succeeds.
        Statement st = db_->prepare("DELETE FROM sessions WHERE token_hash = ?1");
        if (!st.bind(1, tokenHash).run()) return StoreResult::Error;
    }
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::setPushId(std::string_view gid, std::string_view pushId) {
    std::lock_guard lock(mutex_);
    return updateAccount(*db_, "UPDATE accounts SET push_id = ?2 WHERE gid = ?1", gid, pushId);
}

StoreResult Store::postScore(std::string_view gid, std::string_view kind, std::int64_t last,
                             std::int64_t high, std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    // SQLite evaluates all right-hand sides against the old row, so the CASE still sees the
    // previous high. Stored high 500 from time 10, then a post of last 300 and high 700 at time
    // 20, gives last 300, high 700, high_time 20. Posting 700 again at time 30 keeps 20, because
    // only a strictly higher score moves the time, and that time breaks ties in the ranking.
    Statement st = db_->prepare(
        "UPDATE scores SET last = ?3, high_time = CASE WHEN ?4 > high THEN ?5 ELSE high_time END, "
        "high = MAX(high, ?4) WHERE account_id = ?1 AND kind = ?2");
    st.bind(1, *id).bind(2, kind).bind(3, last).bind(4, high).bind(5, now);
    return doneOrMissing(*db_, st.run());
}

StoreResult Store::postBestArcade(std::string_view gid, std::string_view record, std::int64_t score,
                                  std::int64_t now, bool* replaced) {
    std::lock_guard lock(mutex_);
    if (replaced) *replaced = false;
    bool error = false;
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;

    Statement old = db_->prepare("SELECT score FROM best_games WHERE account_id = ?1 AND kind = ?2");
    old.bind(1, *id).bind(2, kScoreArcade);
    const auto step = old.step();
    if (step == Statement::Step::Error) return StoreResult::Error;
    // Done means no game is stored yet; the test order ensures that the column is read only when
    // there is a row. An equal score keeps the older record.
    const bool better = step == Statement::Step::Done || score > old.int64(0);
    if (better) {
        // The conflict clause turns the insert into a replacement when the account already has a
        // best game, so both cases need only one statement.
        Statement put = db_->prepare(
            "INSERT INTO best_games (account_id, kind, record, score, time) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT (account_id, kind) DO UPDATE SET record = excluded.record, score = excluded.score, "
            "time = excluded.time");
        put.bind(1, *id).bind(2, kScoreArcade).bind(3, record).bind(4, score).bind(5, now);
        if (!put.run()) return StoreResult::Error;
    }
    // Runs whether or not the record was replaced, since the score is the last one played in any
    // case. The best here can lie above the stored game's score, because postScore() raises it
    // without a record: with a stored game of 500 and a high of 700, a score of 600 replaces the
    // game but leaves the high at 700.
    Statement sc = db_->prepare(
        "UPDATE scores SET last = ?3, high_time = CASE WHEN ?3 > high THEN ?4 ELSE high_time END, "
        "high = MAX(high, ?3) WHERE account_id = ?1 AND kind = ?2");
    sc.bind(1, *id).bind(2, kScoreArcade).bind(3, score).bind(4, now);
    if (!sc.run()) return StoreResult::Error;
    if (!tx.commit()) return StoreResult::Error;
    // Set only after the commit, so a failure never reports a replaced game.
    if (replaced) *replaced = better;
    return StoreResult::Ok;
}

std::optional<std::string> Store::bestArcadeRecord(std::string_view gid) {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("SELECT b.record FROM best_games b JOIN accounts a ON a.id = b.account_id "
                                "WHERE a.gid = ?1 AND b.kind = ?2");
    st.bind(1, gid).bind(2, kScoreArcade);
    if (st.step() != Statement::Step::Row) return std::nullopt;
    return st.text(0);
}

std::optional<std::int64_t> Store::worldRank(std::int64_t accountId, std::string_view kind) {
    std::lock_guard lock(mutex_);
    // The LEFT JOIN keeps the player's row even when nobody is ahead; COUNT then skips the NULL
    // and the rank is 1. With bests of 900, 700 reached at time 10 and 700 reached at time 20, the
    // last player has two ahead and ranks 3. Equal score and equal time share a rank. An account
    // without a score row also gets 0, because MAX over no rows is NULL and the CASE falls to
    // ELSE.
    Statement st =
        db_->prepare("SELECT CASE WHEN MAX(m.high) > 0 THEN 1 + COUNT(o.account_id) ELSE 0 END "
                     "FROM (SELECT high, high_time FROM scores WHERE account_id = ?1 AND kind = ?2) m "
                     "LEFT JOIN scores o ON o.kind = ?2 AND (o.high > m.high OR (o.high = m.high "
                     "AND o.high_time < m.high_time))");
    st.bind(1, accountId).bind(2, kind);
    if (st.step() != Statement::Step::Row) return std::nullopt;
    return st.int64(0);
}

StoreResult Store::setTraining(std::string_view gid, std::string_view training) {
    std::lock_guard lock(mutex_);
    return updateAccount(*db_, "UPDATE accounts SET training = ?2 WHERE gid = ?1", gid, training);
}

StoreResult Store::postAchievement(std::string_view gid, std::int64_t type0, std::int64_t type1,
                                   std::int64_t pass, bool update, std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    // Both forms insert a first post with earned and updated equal. On a repeat, the update form
    // changes pass and updated but keeps earned and the row id, so the order in achievements()
    // stays that of the first posts. The other form leaves the row alone, and that too is Ok.
    Statement st = db_->prepare(
        update ? "INSERT INTO achievements (account_id, type0, type1, pass, earned, updated) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?5) "
                 "ON CONFLICT (account_id, type0, type1) DO UPDATE SET pass = excluded.pass, updated = "
                 "excluded.updated"
               : "INSERT INTO achievements (account_id, type0, type1, pass, earned, updated) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT (account_id, type0, type1) DO NOTHING");
    st.bind(1, *id).bind(2, type0).bind(3, type1).bind(4, pass).bind(5, now);
    return st.run() ? StoreResult::Ok : StoreResult::Error;
}

std::optional<std::vector<AchievementRow>> Store::achievements(std::string_view gid, std::int64_t family) {
    std::lock_guard lock(mutex_);
    // A `family` of 0 or less makes the first half of the OR true and switches the filter off. An
    // unknown gid simply matches no rows.
    Statement st = db_->prepare(
        "SELECT h.type0, h.type1, h.pass, h.earned, h.updated FROM achievements h JOIN accounts a "
        "ON a.id = h.account_id WHERE a.gid = ?1 AND (?2 <= 0 OR h.type0 = ?2) ORDER BY h.id");
    st.bind(1, gid).bind(2, family);
    return st.rows<AchievementRow>([](const Statement& r) {
        return AchievementRow{r.int64(0), r.int64(1), r.int64(2), r.int64(3), r.int64(4)};
    });
}

std::optional<std::string> Store::achievementValues(std::string_view gid) {
    std::lock_guard lock(mutex_);
    // The text from the last accepted heartbeat, or the empty default before the first one. Null
    // covers both an unknown gid and a failed read.
    Statement st = db_->prepare("SELECT ach_data FROM accounts WHERE gid = ?1");
    st.bind(1, gid);
    if (st.step() != Statement::Step::Row) return std::nullopt;
    return st.text(0);
}

bool Store::replaceSeedContent(const std::vector<TimedText>& tips,
                               const std::vector<TimedText>& announcements,
                               const std::vector<std::string>& virtualRooms) {
    std::lock_guard lock(mutex_);
    // Deleting and refilling in one transaction means that a failure part way does not commit a
    // half-filled set.
    Transaction tx(*db_);
    if (!tx.ok() || !db_->exec("DELETE FROM tips") || !db_->exec("DELETE FROM announcements") ||
        !db_->exec("DELETE FROM virtual_rooms"))
        return false;
    // Rows get rising ids in list order, and the readers sort by id, so the texts come back in the
    // order they were given.
    for (const auto& t : tips) {
        Statement st = db_->prepare("INSERT INTO tips (time, text) VALUES (?1, ?2)");
        if (!st.bind(1, t.time).bind(2, t.text).run()) return false;
    }
    for (const auto& a : announcements) {
        Statement st = db_->prepare("INSERT INTO announcements (time, text) VALUES (?1, ?2)");
        if (!st.bind(1, a.time).bind(2, a.text).run()) return false;
    }
    for (const auto& r : virtualRooms) {
        Statement st = db_->prepare("INSERT INTO virtual_rooms (name) VALUES (?1)");
        if (!st.bind(1, r).run()) return false;
    }
    return tx.commit();
}

// Takes the lock itself, so tips() and announcements() must not hold it when they call. `sql` has
// to select the time first and the text second.
std::vector<TimedText> Store::timedTexts(const char* sql) {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare(sql);
    std::vector<TimedText> out;
    while (st.step() == Statement::Step::Row)
        out.push_back({st.int64(0), st.text(1)});
    return out;
}

std::vector<TimedText> Store::tips() { return timedTexts("SELECT time, text FROM tips ORDER BY id"); }
std::vector<TimedText> Store::announcements() {
    return timedTexts("SELECT time, text FROM announcements ORDER BY id");
}

std::vector<std::string> Store::virtualRooms() {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("SELECT name FROM virtual_rooms ORDER BY id");
    std::vector<std::string> out;
    while (st.step() == Statement::Step::Row)
        out.push_back(st.text(0));
    return out;
}

bool Store::markAi(std::string_view gid) {
    std::lock_guard lock(mutex_);
    // The result tells only whether the statement ran: a gid that matches no account also returns
    // true.
    Statement st = db_->prepare("UPDATE accounts SET is_ai = 1 WHERE gid = ?1");
    st.bind(1, gid);
    return st.run();
}

StoreResult Store::putPicture(std::string_view gid, std::string_view name, std::string_view png,
                              std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto id = accountId(gid, &error);
    if (!id) return error ? StoreResult::Error : StoreResult::NotFound;
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    // The file name is the key, so a second picture under the same name replaces the first. The
    // picture and the account's image_picked flag are committed together, so the flag is not set
    // without a stored file.
    Statement put =
        db_->prepare("INSERT INTO pictures (name, account_id, png, updated) VALUES (?1, ?2, ?3, ?4) "
                     "ON CONFLICT(name) DO UPDATE SET account_id = ?2, png = ?3, updated = ?4");
    put.bind(1, name).bind(2, *id).bindBlob(3, png).bind(4, now);
    Statement flag = db_->prepare("UPDATE accounts SET image_picked = 1 WHERE id = ?1");
    flag.bind(1, *id);
    if (!put.run() || !flag.run()) return StoreResult::Error;
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

std::optional<std::string> Store::picture(std::string_view name, bool* error) {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("SELECT png FROM pictures WHERE name = ?1");
    st.bind(1, name);
    // Unlike loadAccount(), this writes `error` only on a failure and never resets it, so the
    // caller has to start with false.
    switch (st.step()) {
    case Statement::Step::Row: return st.blob(0);
    case Statement::Step::Done: return std::nullopt;
    case Statement::Step::Error: break;
    }
    if (error) *error = true;
    return std::nullopt;
}

} // namespace webserver
