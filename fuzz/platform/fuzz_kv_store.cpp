// Feeds arbitrary bytes to the save-file reader, both as they are and as the
// body of a file with a correct checksum (so the line parser is reached, not
// just the checksum test). Besides not crashing: a damaged file gives no
// values, and any accepted file writes back out and reads in again to the
// same values.
#include "platform/crypto/sha256.h"
#include "platform/store/kv_store.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(std::string_view text) {
    using platform::store::KvStore;
    using platform::store::LoadStatus;
    const auto first = KvStore::parse(text);
    if (first.status != LoadStatus::Loaded) {
        if (!first.store.empty() || first.reason.empty()) std::abort();
        return;
    }
    const std::string written = first.store.serialize();
    const auto second = KvStore::parse(written);
    if (second.status != LoadStatus::Loaded || !second.skipped.empty()) std::abort();
    // NaN never equals itself, so compare the written texts instead.
    if (second.store.serialize() != written) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text);
    std::string body = "HOOPKV 1\n";
    body += text;
    if (!body.empty() && body.back() != '\n') body += '\n';
    check(body + "sha256 " + platform::crypto::sha256Hex(body) + "\n");
    return 0;
}
