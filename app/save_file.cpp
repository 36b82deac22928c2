// The save file "gamedat.es3" in the data folder: the sound and music
// settings and the last logon. The password is sealed with the
// installation's key (a mode-0600 key file beside it) and never written in
// clear. A missing file gives the defaults silently; a damaged file, a
// missing key or a key that cannot open the password gives the defaults for
// what cannot be read, with a log line, and start-up goes on; so does
// anything at either path that is not a regular file (a FIFO is never
// opened for a wait). Temporary files that killed saves left behind are
// removed at start.
#include "app/vn_core.h"
#include "engine/engine.h"
#include "platform/crypto/secret_box.h"
#include "platform/store/atomic_file.h"
#include "platform/store/kv_store.h"

namespace {
constexpr const char* kSaveFile = "gamedat.es3";
constexpr const char* kKeyFile = "gamedat.key";
} // namespace

void vn_core::Game_Load() {
    using platform::store::KvStore;
    using platform::store::LoadStatus;
    const auto file = config_.dataDir / kSaveFile;
    const std::size_t stale = platform::store::removeStaleTemporaries(file) +
                              platform::store::removeStaleTemporaries(config_.dataDir / kKeyFile);
    if (stale > 0)
        log("save file: removed " + std::to_string(stale) + " temporary files of interrupted saves");
    auto loaded = KvStore::load(file);
    if (loaded.status == LoadStatus::Missing) return;
    if (loaded.status == LoadStatus::Damaged) {
        engine().log().warn("save file is damaged (" + loaded.reason + "); using the defaults");
        return;
    }
    for (auto& s : loaded.skipped)
        log("save file: skipped " + s);
    const KvStore& st = loaded.store;

    if (auto v = st.get<int32_t>("v4"))
        g_n_SoundPlayAllow = *v;
    else
        log("save file: no sound setting (v4)");

    if (auto v = st.get<std::string>("v5"))
        g_str_UsernameLogin = *v;
    else
        log("save file: no user name (v5)");

    if (auto v = st.get<std::string>("v6")) {
        if (v->empty()) {
            g_str_Password.clear();
        } else {
            std::string error;
            auto box = platform::crypto::SecretBox::open(config_.dataDir / kKeyFile, &error);
            std::optional<std::string> plain;
            if (box) plain = box->unseal(*v);
            if (plain)
                g_str_Password = *plain;
            else
                engine().log().warn("save file: the saved password cannot be opened" +
                                    (error.empty() ? "" : " (" + error + ")"));
        }
    } else {
        log("save file: no password (v6)");
    }

    if (auto v = st.get<int32_t>("v7"))
        g_n_MusicPlayAllow = *v;
    else
        log("save file: no music setting (v7)");
}

void vn_core::Game_Save() {
    using platform::store::KvStore;
    using platform::store::LoadStatus;
    const auto file = config_.dataDir / kSaveFile;
    // Keep whatever else the file holds.
    auto loaded = KvStore::load(file);
    KvStore st = loaded.status == LoadStatus::Loaded ? std::move(loaded.store) : KvStore{};

    std::string sealed;
    if (!g_str_Password.empty()) {
        std::string error;
        auto box = platform::crypto::SecretBox::open(
            config_.dataDir / kKeyFile, &error,
            platform::crypto::SecretBox::KeyPolicy::CreateIfMissingOrDamaged);
        if (box) sealed = box->seal(g_str_Password);
        // Never fall back to the clear text: without a key the password is
        // simply not kept.
        if (sealed.empty())
            engine().log().warn("save file: the password cannot be sealed (" + error + "); it is not saved");
    }
    st.set("v4", static_cast<int32_t>(g_n_SoundPlayAllow));
    st.set("v5", g_str_UsernameLogin);
    st.set("v6", sealed);
    st.set("v7", static_cast<int32_t>(g_n_MusicPlayAllow));
    std::string error;
    if (!st.save(file, &error)) engine().log().warn("save file: write failed (" + error + ")");
}
