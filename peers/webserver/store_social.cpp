// The store's accounts bound to a social platform's account: the Twitter
// logon finds the account linked to a Twitter id in `social_links`, or
// creates one bound to it (no password: the name logon never reaches it).
#include "peers/webserver/store.h"

namespace webserver {

std::optional<Account> Store::accountBySocialId(std::string_view network, std::string_view socialId,
                                                bool* error) {
    std::lock_guard lock(mutex_);
    // One statement per network, so the network is never request text.
    const char* where = network == "TT"
                            ? "WHERE id = (SELECT account_id FROM social_links WHERE network = 'TT' AND "
                              "social_id = ?1)"
                            : "WHERE id = (SELECT account_id FROM social_links WHERE network = 'FB' AND "
                              "social_id = ?1)";
    return loadAccount(where, socialId, error);
}

StoreResult Store::createSocialAccount(std::string_view gid, std::string_view network,
                                       std::string_view socialId, const Profile& p, std::int64_t now,
                                       std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    Transaction tx(*db_);
    if (!tx.ok()) return StoreResult::Error;
    Statement st = db_->prepare(
        "INSERT INTO accounts (gid, username, password_hash, email, country, region, gender, created, "
        "session_open) VALUES (?1, ?2, '', ?3, ?4, ?5, ?6, ?7, 1)");
    st.bind(1, gid).bind(2, p.username).bind(3, p.email).bind(4, p.country).bind(5, p.region);
    st.bind(6, p.gender).bind(7, now);
    if (!st.run()) return db_->lastErrorWasConstraint() ? StoreResult::Conflict : StoreResult::Error;
    const std::int64_t id = db_->lastInsertId();
    for (std::string_view kind : {kScoreSingleBall, kScoreArcade, kScoreChallenge}) {
        Statement s = db_->prepare("INSERT INTO scores (account_id, kind) VALUES (?1, ?2)");
        s.bind(1, id).bind(2, kind);
        if (!s.run()) return StoreResult::Error;
    }
    // Plain INSERT: a social id another request bound meanwhile is a Conflict.
    Statement link =
        db_->prepare("INSERT INTO social_links (network, social_id, account_id) VALUES (?1, ?2, ?3)");
    link.bind(1, network).bind(2, socialId).bind(3, id);
    if (!link.run()) return db_->lastErrorWasConstraint() ? StoreResult::Conflict : StoreResult::Error;
    if (!addSession(id, tokenHash, now)) return StoreResult::Error;
    return tx.commit() ? StoreResult::Ok : StoreResult::Error;
}

} // namespace webserver
