/*
 * Holds what the script groups share: building replies, reading form fields, the table of scripts
 * and the random ids and tokens. The table is filled once by every group and then looked up by
 * name; a handler reads its fields through Request and returns an Outcome made by one of the
 * helpers here.
 */
#include "peers/webserver/scripts.h"

#include <array>
#include <openssl/rand.h>

#include "platform/crypto/sha256.h"
#include "platform/text/hex.h"
#include "platform/text/invariant_number.h"

namespace webserver {

Outcome success(const Reply& reply) { return {200, renderReply(reply), true}; }

Outcome failure(int status, std::string_view text) {
    return {status, "ERROR " + std::string(text) + "\n", false};
}

// Call it only for a result other than Ok, since Ok would come out as a server error.
Outcome storeFailure(StoreResult r) {
    if (r == StoreResult::NotFound) return failure(404, "unknown player");
    return failure(500, "server problem");
}

const std::string& Request::operator[](std::string_view name) const {
    // Static, so the reference returned for an absent field stays valid after the call.
    static const std::string kEmpty;
    const std::string* v = form_.find(name);
    return v ? *v : kEmpty;
}

std::optional<std::int64_t> Request::integer(std::string_view name) const {
    const auto v = platform::text::parseInt64Strict((*this)[name]);
    // Keep integers within 32 bits, as the app reads them.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return v;
}

// The pointer leads into the table's map and stays valid when other scripts are added.
const Script* ScriptTable::find(std::string_view name) const {
    auto it = scripts_.find(name);
    return it == scripts_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptTable::names() const {
    std::vector<std::string> out;
    for (const auto& [name, script] : scripts_)
        out.push_back(name);
    return out;
}

ScriptTable makeScriptTable() {
    ScriptTable table;
    addAccountScripts(table);
    addPresenceScripts(table);
    addScoreScripts(table);
    addTrainingScripts(table);
    addAchievementScripts(table);
    addRankingScripts(table);
    addSfactrScripts(table);
    addNoticeScripts(table);
    addChallengeScripts(table);
    addLadderScripts(table);
    addSocialScripts(table);
    return table;
}

namespace {

// Gives two digits per byte, so 8 bytes make 16 digits. More than 32 bytes, or a failed random
// source, gives an empty string, which callers must test for.
std::string randomHex(std::size_t bytes) {
    std::array<unsigned char, 32> raw{};
    if (bytes > raw.size() || RAND_bytes(raw.data(), static_cast<int>(bytes)) != 1) return {};
    return platform::text::hexEncode(std::span<const unsigned char>(raw.data(), bytes));
}

} // namespace

std::string newPlayerId() { return randomHex(8); }

std::string newSessionToken() { return randomHex(kSessionTokenBytes); }

std::string sessionTokenHash(std::string_view token) { return platform::crypto::sha256Hex(token); }

bool isPlainText(std::string_view text) {
    // Read as unsigned, the bytes of multi-byte UTF-8 characters are 0x80 or more and pass; as
    // signed values they would fall below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace webserver
