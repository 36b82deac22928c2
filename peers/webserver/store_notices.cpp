// The store's notices (seeded and published tips and announcements), the
// players' seen markers and the player messages kept for the push delivery.
#include <algorithm>

#include "peers/webserver/default_tips.h"
#include "peers/webserver/store.h"

namespace webserver {
namespace {

// Added beside the tables of store.cpp. Published items live apart from the
// seeded ones, which each seed load replaces whole.
constexpr const char* kNoticeSchema = R"SQL(
CREATE TABLE IF NOT EXISTS published_notices (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,
  time INTEGER NOT NULL,
  text TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY,
  sender_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  receiver_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  for_sender INTEGER NOT NULL,
  text TEXT NOT NULL,
  time INTEGER NOT NULL,
  delivered INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS published_clock (kind TEXT PRIMARY KEY, last_time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS messages_undelivered ON messages (delivered, id);
)SQL";

// The text kept in the kind columns, which publishedNotices() maps back. It is singular, unlike
// the names of the seeded tables "tips" and "announcements".
const char* kindName(NoticeKind k) { return k == NoticeKind::Tip ? "tip" : "announcement"; }

} // namespace

bool Store::createNoticeSchema(bool newDatabase) {
    if (!db_->exec(kNoticeSchema)) return false;
    // The default tips go in only with a new database. They are ordinary published items that can
    // be removed, and inserting them at every start would bring removed ones back and duplicate
    // the rest.
    if (!newDatabase) return true;
    for (auto text : defaultTips()) {
        Statement st =
            db_->prepare("INSERT INTO published_notices (kind, time, text) VALUES ('tip', ?1, ?2)");
        if (!st.bind(1, kDefaultTipsTime).bind(2, text).run()) return false;
    }
    return true;
}

std::optional<std::vector<TimedText>> Store::notices(NoticeKind kind) {
    std::lock_guard lock(mutex_);
    // A table name cannot be a bound parameter, so it is joined into the SQL; it is one of two
    // fixed words and never caller text.
    const std::string seeded = kind == NoticeKind::Tip ? "tips" : "announcements";
    // Ids from the two tables are not comparable, so `src` decides before id when times are equal:
    // a seeded item with time 100 and id 5 comes before a published one with time 100 and id 2.
    Statement st = db_->prepare("SELECT time, text FROM (SELECT 0 AS src, id, time, text FROM " + seeded +
                                " UNION ALL SELECT 1, id, time, text FROM published_notices WHERE kind = ?1) "
                                "ORDER BY time, src, id");
    st.bind(1, kindName(kind));
    return st.rows<TimedText>([](const Statement& r) { return TimedText{r.int64(0), r.text(1)}; });
}

// Returns the new item's id, or nullopt on failure. The stored time can be later than `now`,
// because it must exceed every earlier time of its kind.
std::optional<std::int64_t> Store::publishNotice(NoticeKind kind, std::string_view text, std::int64_t now) {
    std::lock_guard lock(mutex_);
    const std::string seeded = kind == NoticeKind::Tip ? "tips" : "announcements";
    // The newest time ever given counts too, so an item published after a
    // removal is still newer than what players saw before it.
    Statement newest = db_->prepare("SELECT max(t) FROM (SELECT max(time) AS t FROM " + seeded +
                                    " UNION ALL SELECT max(time) FROM published_notices WHERE kind = ?1"
                                    " UNION ALL SELECT last_time FROM published_clock WHERE kind = ?1)");
    newest.bind(1, kindName(kind));
    if (newest.step() != Statement::Step::Row) return std::nullopt;
    // With a newest time of 1000, a `now` of 1000 or 900 gives 1001, while 2000 is used as it is.
    // This keeps times rising when two items come in the same second or the clock goes back. With
    // no earlier items max(t) is NULL, which SQLite reads as 0.
    const std::int64_t time = std::max(now, newest.int64(0) + 1);
    Statement st = db_->prepare("INSERT INTO published_notices (kind, time, text) VALUES (?1, ?2, ?3)");
    if (!st.bind(1, kindName(kind)).bind(2, time).bind(3, text).run()) return std::nullopt;
    // Read before the clock statement, whose first insert for a kind would replace the
    // connection's last insert id.
    const std::int64_t id = db_->lastInsertId();
    // This row outlives the notices: the remove methods do not touch published_clock, so the
    // newest time is still known after its item is gone.
    Statement clock = db_->prepare("INSERT INTO published_clock (kind, last_time) VALUES (?1, ?2) "
                                   "ON CONFLICT (kind) DO UPDATE SET last_time = excluded.last_time");
    if (!clock.bind(1, kindName(kind)).bind(2, time).run()) return std::nullopt;
    return id;
}

std::optional<std::vector<PublishedNotice>> Store::publishedNotices() {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("SELECT id, kind, time, text FROM published_notices ORDER BY id");
    return st.rows<PublishedNotice>([](const Statement& r) {
        return PublishedNotice{r.int64(0), r.text(1) == "tip" ? NoticeKind::Tip : NoticeKind::Announcement,
                               r.int64(2), r.text(3)};
    });
}

StoreResult Store::removeNotice(std::int64_t id) {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("DELETE FROM published_notices WHERE id = ?1");
    st.bind(1, id);
    if (!st.run()) return StoreResult::Error;
    return db_->changes() > 0 ? StoreResult::Ok : StoreResult::NotFound;
}

// Returns Ok even when there was nothing to delete, unlike removeNotice, which reports NotFound
// for an id with no row.
StoreResult Store::removeAllNotices() {
    std::lock_guard lock(mutex_);
    Statement st = db_->prepare("DELETE FROM published_notices");
    return st.run() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::setSeenMarker(std::string_view gid, NoticeKind kind, std::int64_t value) {
    std::lock_guard lock(mutex_);
    // The marker is overwritten as given, even with a lower value. SQLite counts a matched row as
    // changed even if its value stays the same, so repeating a marker returns Ok and NotFound
    // means that no account has the gid.
    Statement st = db_->prepare(kind == NoticeKind::Tip ? "UPDATE accounts SET tips_sec = ?2 WHERE gid = ?1"
                                                        : "UPDATE accounts SET ann_sec = ?2 WHERE gid = ?1");
    st.bind(1, gid).bind(2, value);
    if (!st.run()) return StoreResult::Error;
    return db_->changes() > 0 ? StoreResult::Ok : StoreResult::NotFound;
}

StoreResult Store::storeMessage(std::string_view senderGid, std::string_view receiverGid,
                                std::string_view text, std::string_view senderText, std::int64_t now) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto sender = accountId(senderGid, &error);
    // Checked after each lookup, so a database failure is reported as Error and not mistaken for
    // an unknown player.
    if (error) return StoreResult::Error;
    const auto receiver = accountId(receiverGid, &error);
    if (error) return StoreResult::Error;
    if (!sender || !receiver) return StoreResult::NotFound;
    // One statement, so both copies are stored or neither.
    Statement st = db_->prepare("INSERT INTO messages (sender_id, receiver_id, for_sender, text, time) "
                                "VALUES (?1, ?2, 0, ?3, ?5), (?1, ?1, 1, ?4, ?5)");
    // For sender 3 and receiver 8 this stores (3, 8, for_sender 0, text) and (3, 3, for_sender 1,
    // senderText). The sender's copy names the sender as receiver, so the delivery queries, which
    // join on receiver_id, address it without a special case.
    st.bind(1, *sender).bind(2, *receiver).bind(3, text).bind(4, senderText).bind(5, now);
    return st.run() ? StoreResult::Ok : StoreResult::Error;
}

// Lists everything not yet marked delivered, including empty texts and refused messages, which
// pendingDeliveries() leaves out.
std::optional<std::vector<StoredMessage>> Store::undeliveredMessages() {
    std::lock_guard lock(mutex_);
    Statement st =
        db_->prepare("SELECT m.id, s.gid, r.gid, m.text, m.time, m.for_sender FROM messages m "
                     "JOIN accounts s ON s.id = m.sender_id JOIN accounts r ON r.id = m.receiver_id "
                     "WHERE m.delivered = 0 ORDER BY m.id");
    return st.rows<StoredMessage>([](const Statement& r) {
        return StoredMessage{r.int64(0), r.text(1), r.text(2), r.text(3), r.int64(4), r.int64(5) != 0};
    });
}

StoreResult Store::markMessageDelivered(std::int64_t id, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // The delivered column holds the delivery time, with 0 meaning not delivered. The condition
    // keeps the first time, so a second call returns NotFound, just as an unknown id does.
    Statement st = db_->prepare("UPDATE messages SET delivered = ?2 WHERE id = ?1 AND delivered = 0");
    // A `now` of 0 or less is raised to 1; otherwise the row could keep the value that means
    // undelivered and be picked up again.
    st.bind(1, id).bind(2, std::max<std::int64_t>(now, 1));
    if (!st.run()) return StoreResult::Error;
    return db_->changes() > 0 ? StoreResult::Ok : StoreResult::NotFound;
}

} // namespace webserver
