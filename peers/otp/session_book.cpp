/*
 * Keeps the open sessions and the times at which numbers were verified. open() creates a session
 * with its password, send() or sendLast() ties a number to it and releases the password, and
 * check() accepts the right hash once and records the number. The book's public methods lock
 * mutex_; expired(), prune() and sendLocked() do not, and rely on the caller holding it. Verified
 * times have their own map, so they outlast the session they came from.
 */
#include "peers/otp/session_book.h"

#include <algorithm>
#include <cctype>
#include <openssl/crypto.h>

#include "peers/otp/random_text.h"
#include "platform/crypto/sha256.h"

namespace otp {

// Drops one leading plus sign and then wants 4 to 15 ASCII digits, so "+4412345" and "4412345"
// become the same number. Spaces and dashes are refused, not removed.
std::optional<std::string> normaliseNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.size() < 4 || text.size() > 15) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::string(text);
}

std::string_view describe(CheckResult r) {
    switch (r) {
    case CheckResult::Verified: return "verified";
    case CheckResult::Wrong: return "wrong password";
    case CheckResult::NotSent: return "no number has sent the message yet";
    case CheckResult::Expired: return "session expired";
    case CheckResult::Exhausted: return "too many wrong passwords";
    case CheckResult::AlreadyVerified: return "session already verified";
    case CheckResult::Unknown: break;
    }
    return "unknown session";
}

std::string_view describe(SendResult r) {
    switch (r) {
    case SendResult::Sent: return "sent";
    case SendResult::BadNumber: return "not a mobile number";
    case SendResult::OtherNumber: return "this request was sent from another number";
    case SendResult::Expired: return "this request has expired";
    case SendResult::Closed: return "this request is closed";
    case SendResult::Unknown: break;
    }
    return "no such request";
}

SessionBook::SessionBook(const peers::Clock& clock, std::string hashPrefix, SessionRules rules)
    : clock_(clock), prefix_(std::move(hashPrefix)), rules_(rules) {}

// The limit itself counts as expired: a session is usable only while its age is below the
// lifetime.
bool SessionBook::expired(const Session& s) const { return clock_.now() - s.openedAt >= rules_.lifetime; }

// Called only by open(). Until then an expired session stays in the map and is reported as
// Expired; afterwards its id is Unknown.
void SessionBook::prune() {
    const auto now = clock_.now();
    std::erase_if(sessions_, [&](const auto& kv) { return now - kv.second.openedAt >= rules_.lifetime; });
    std::erase_if(verifiedAt_, [&](const auto& kv) { return now - kv.second >= rules_.verifiedWindow; });
}

std::optional<OpenedSession> SessionBook::open() {
    std::lock_guard lock(mutex_);
    prune();
    // Pruning comes first so that expired sessions do not count towards the limit. Verified and
    // exhausted ones do count until their lifetime ends.
    if (sessions_.size() >= rules_.maxSessions) return std::nullopt;
    OpenedSession out;
    do {
        out.id = randomHex(16);
    } while (sessions_.count(out.id));
    out.reference = randomDigits(6);
    out.message = "Please verify my number. Request no. " + out.reference;
    Session s;
    s.reference = out.reference;
    s.password = randomDigits(6);
    s.message = out.message;
    s.openedAt = clock_.now();
    sessions_.emplace(out.id, std::move(s));
    lastId_ = out.id;
    return out;
}

std::optional<SessionView> SessionBook::view(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return std::nullopt;
    const Session& s = it->second;
    // The last field, `live`, is true only while the session can still be sent and checked.
    return SessionView{s.reference, s.message, s.number, !expired(s) && !s.verified && !s.exhausted};
}

SendOutcome SessionBook::sendLocked(const std::string& id, std::string_view number) {
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return {SendResult::Unknown, {}, {}};
    Session& s = it->second;
    if (expired(s)) return {SendResult::Expired, s.reference, {}};
    if (s.verified || s.exhausted) return {SendResult::Closed, s.reference, {}};
    const auto normalised = normaliseNumber(number);
    if (!normalised) return {SendResult::BadNumber, s.reference, {}};
    // The first number sent binds the session. Sending again from that number returns the same
    // password; another number is turned away.
    if (!s.number.empty() && s.number != *normalised) return {SendResult::OtherNumber, s.reference, {}};
    s.number = *normalised;
    return {SendResult::Sent, s.reference, s.password};
}

SendOutcome SessionBook::send(const std::string& id, std::string_view number) {
    std::lock_guard lock(mutex_);
    return sendLocked(id, number);
}

SendOutcome SessionBook::sendLast(std::string_view number) {
    std::lock_guard lock(mutex_);
    return sendLocked(lastId_, number);
}

CheckOutcome SessionBook::check(const std::string& id, std::string_view hashed) {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    if (it == sessions_.end()) return {CheckResult::Unknown, {}};
    Session& s = it->second;
    if (expired(s)) return {CheckResult::Expired, {}};
    if (s.exhausted) return {CheckResult::Exhausted, {}};
    if (s.verified) return {CheckResult::AlreadyVerified, {}};

    std::string given(hashed);
    std::transform(given.begin(), given.end(), given.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The client must hash prefix, session id and password joined in this order. Its hex digits
    // may be upper case, since they were lowered above.
    const std::string expected = platform::crypto::sha256Hex(prefix_ + id + s.password);
    // Without a number the check cannot succeed, even with the right hash, because there would be
    // nothing to record as verified.
    const bool match = !s.number.empty() && !expected.empty() && given.size() == expected.size() &&
                       CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
    if (!match) {
        // Checks made before a number was sent count as well. With a limit of 3, the first three
        // failures return Wrong or NotSent, and the fourth closes the session for good.
        if (++s.wrongChecks > rules_.wrongChecksAllowed) s.exhausted = true;
        if (s.exhausted) return {CheckResult::Exhausted, {}};
        return {s.number.empty() ? CheckResult::NotSent : CheckResult::Wrong, {}};
    }
    s.verified = true;
    // Verifying the same number again in a later session overwrites the time, so the window starts
    // anew.
    verifiedAt_[s.number] = clock_.now();
    return {CheckResult::Verified, s.number};
}

std::optional<std::chrono::milliseconds> SessionBook::verifiedAgo(std::string_view number) const {
    std::lock_guard lock(mutex_);
    const auto it = verifiedAt_.find(number);
    if (it == verifiedAt_.end()) return std::nullopt;
    const auto ago = clock_.now() - it->second;
    // Entries are removed only when open() prunes, so an old one can still be found here and has
    // to be tested against the window.
    if (ago >= rules_.verifiedWindow) return std::nullopt;
    return ago;
}

} // namespace otp
