/*
 * Keeps, per device, a queue whose sequence numbers and queueing times both rise from front to
 * back, so acknowledging and ageing only ever remove from the front. Numbers come from a
 * per-device counter that never goes back, even when the queue empties. Reading leaves the queue
 * as it is; a poll therefore acknowledges first and reads second.
 */
#include "peers/push/device_book.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace push {
namespace {

// Gives two digits per byte, high half first; throws rather than return predictable text when the
// generator fails.
std::string randomHex(std::size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes from the system");
    std::string out;
    for (unsigned char b : raw) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

// A version-4 UUID, the shape push player ids usually have.
std::string randomUuid() {
    std::string h = randomHex(16);
    h[12] = '4';
    // The variant digit must be 8, 9, a or b. The remainder is taken from the character code: 'c'
    // is 99, 99 % 4 is 3, which gives 'b'.
    h[16] = "89ab"[h[16] % 4];
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

} // namespace

DeviceBook::DeviceBook(const peers::Clock& clock, BookLimits limits) : clock_(clock), limits_(limits) {}

std::optional<Registration> DeviceBook::add() {
    if (devices_.size() >= limits_.maxDevices) return std::nullopt;
    Registration r;
    // A repeated id would overwrite the token of a device already registered, so draw until it is
    // new.
    do {
        r.playerId = randomUuid();
    } while (devices_.count(r.playerId));
    r.pushToken = randomHex(32);
    devices_[r.playerId].token = r.pushToken;
    return r;
}

bool DeviceBook::known(const std::string& playerId) const { return devices_.count(playerId) != 0; }

bool DeviceBook::tokenMatches(const std::string& playerId, const std::string& token) const {
    const auto it = devices_.find(playerId);
    // CRYPTO_memcmp reads the same length from both sides, so sizes must agree first; its time
    // doesn't depend on where the bytes differ.
    return it != devices_.end() && token.size() == it->second.token.size() &&
           CRYPTO_memcmp(token.data(), it->second.token.data(), token.size()) == 0;
}

void DeviceBook::dropOld(Device& d) const {
    const auto now = clock_.now();
    while (!d.pending.empty() && now - d.pending.front().queuedAt >= limits_.retention)
        d.pending.pop_front();
}

AckResult DeviceBook::acknowledge(const std::string& playerId, std::uint64_t after) {
    const auto it = devices_.find(playerId);
    if (it == devices_.end()) return AckResult::UnknownDevice;
    Device& d = it->second;
    // Refused before anything is dropped. With 3, 4 and 5 pending, `after` 4 leaves 5, and
    // repeating it changes nothing.
    if (after > d.lastSeq) return AckResult::AheadOfLast;
    while (!d.pending.empty() && d.pending.front().seq <= after)
        d.pending.pop_front();
    dropOld(d);
    return AckResult::Ok;
}

std::vector<Pending> DeviceBook::pendingAfter(const std::string& playerId, std::uint64_t after,
                                              std::size_t max) const {
    std::vector<Pending> out;
    const auto it = devices_.find(playerId);
    if (it == devices_.end()) return out;
    const auto now = clock_.now();
    for (const Pending& p : it->second.pending) {
        if (out.size() == max) break;
        // Expired entries may still be in the queue, since this method can't drop them; the age
        // test is the exact opposite of dropOld's.
        if (p.seq > after && now - p.queuedAt < limits_.retention) out.push_back(p);
    }
    return out;
}

QueueResult DeviceBook::queue(const std::string& playerId, const Payload& payload) {
    const auto it = devices_.find(playerId);
    if (it == devices_.end()) return QueueResult::UnknownDevice;
    Device& d = it->second;
    // Expired entries must go first, or they would count towards the limit.
    dropOld(d);
    if (d.pending.size() >= limits_.maxPendingPerDevice) return QueueResult::Full;
    // The number is taken only once there is room, so a full queue leaves no gap. The first is 1,
    // which makes `after` 0 mean "from the start".
    d.pending.push_back({++d.lastSeq, payload, clock_.now()});
    return QueueResult::Queued;
}

std::uint64_t DeviceBook::lastSeq(const std::string& playerId) const {
    const auto it = devices_.find(playerId);
    return it == devices_.end() ? 0 : it->second.lastSeq;
}

} // namespace push
