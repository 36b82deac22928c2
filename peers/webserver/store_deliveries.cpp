// The store's side of the push delivery: which messages can go out now, the
// push ids and messages the service refused (kept, so that neither is tried
// again, nor read again by every pass), and the database's own tag that
// makes each message's idempotency key unique.
#include <array>
#include <openssl/rand.h>

#include "peers/webserver/store.h"
#include "platform/text/hex.h"

namespace webserver {
namespace {

// A push id is refused together with its account, so a new push id on the same account is not
// affected. The primary keys also make a repeated refusal a duplicate that the inserts below can
// ignore.
constexpr const char* kDeliverySchema = R"SQL(
CREATE TABLE IF NOT EXISTS server_tags (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS refused_push_ids (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  push_id TEXT NOT NULL,
  PRIMARY KEY (account_id, push_id)
);
CREATE TABLE IF NOT EXISTS refused_messages (
  message_id INTEGER PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE,
  reason TEXT NOT NULL
);
)SQL";

} // namespace

bool Store::createDeliverySchema() { return db_->exec(kDeliverySchema); }

// Pages by id: passing the last id seen as `afterId` continues after it. With messages 3, 4 and 9
// pending, afterId 4 gives only 9. Filtering is done in the query, so skipped messages do not use
// up `max`.
std::optional<std::vector<PendingDelivery>> Store::pendingDeliveries(std::int64_t afterId, std::size_t max) {
    std::lock_guard lock(mutex_);
    // The refusal is compared with the account's current push id. Messages held back for a
    // refused, empty or 'none' push id stay undelivered and appear here once the account has a
    // usable one.
    Statement st = db_->prepare("SELECT m.id, r.gid, r.push_id, m.text FROM messages m "
                                "JOIN accounts r ON r.id = m.receiver_id "
                                "WHERE m.delivered = 0 AND m.id > ?1 AND m.text <> '' "
                                "AND r.push_id <> 'none' AND r.push_id <> '' "
                                "AND NOT EXISTS (SELECT 1 FROM refused_push_ids x "
                                "WHERE x.account_id = r.id AND x.push_id = r.push_id) "
                                "AND NOT EXISTS (SELECT 1 FROM refused_messages y WHERE y.message_id = m.id) "
                                "ORDER BY m.id LIMIT ?2");
    st.bind(1, afterId).bind(2, static_cast<std::int64_t>(max));
    return st.rows<PendingDelivery>([](const Statement& r) {
        return PendingDelivery{r.int64(0), r.text(1), r.text(2), r.text(3)};
    });
}

StoreResult Store::refusePushId(std::string_view gid, std::string_view pushId) {
    std::lock_guard lock(mutex_);
    bool error = false;
    const auto account = accountId(gid, &error);
    if (error) return StoreResult::Error;
    if (!account) return StoreResult::NotFound;
    // Refusing the same pair again inserts nothing and still returns Ok.
    Statement st =
        db_->prepare("INSERT OR IGNORE INTO refused_push_ids (account_id, push_id) VALUES (?1, ?2)");
    return st.bind(1, *account).bind(2, pushId).run() ? StoreResult::Ok : StoreResult::Error;
}

StoreResult Store::refuseMessage(std::int64_t id, std::string_view reason) {
    std::lock_guard lock(mutex_);
    // OR IGNORE keeps the reason given first when a message is refused twice.
    Statement st =
        db_->prepare("INSERT OR IGNORE INTO refused_messages (message_id, reason) VALUES (?1, ?2)");
    return st.bind(1, id).bind(2, reason).run() ? StoreResult::Ok : StoreResult::Error;
}

// Returns the stored tag, creating it on first use, so the value stays the same across restarts.
// An empty string means failure, and a caller must not take it for a tag.
std::string Store::deliveryTag() {
    std::lock_guard lock(mutex_);
    {
        // The block ends this statement's life before the INSERT below runs.
        Statement known = db_->prepare("SELECT value FROM server_tags WHERE name = 'delivery'");
        if (known.step() == Statement::Step::Row) return known.text(0);
    }
    // Eight random bytes give a tag of 16 hex digits. RAND_bytes returns 1 on success; on any
    // other result nothing is stored, and a later call can try again.
    std::array<unsigned char, 8> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) return {};
    const std::string tag = platform::text::hexEncode(std::span<const unsigned char>(raw.data(), raw.size()));
    // If another connection has stored a tag since the first read, OR IGNORE leaves that one in
    // place. The value is then read back rather than returning `tag`, so both sides use the same
    // one.
    Statement add = db_->prepare("INSERT OR IGNORE INTO server_tags (name, value) VALUES ('delivery', ?1)");
    if (!add.bind(1, tag).run()) return {};
    Statement stored = db_->prepare("SELECT value FROM server_tags WHERE name = 'delivery'");
    return stored.step() == Statement::Step::Row ? stored.text(0) : std::string();
}

} // namespace webserver
