// vn_core's request plumbing: bases and script addresses, the HTTP client,
// the hash and Base64 helpers, server time and the queue dispatcher.
#include <ctime>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "app/pending_operations.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/http/http_client.h"
#include "platform/image/image_codec.h"
#include "server/challenge_requests.h"
#include "server/notice_requests.h"
#include "server/picture_transfers.h"
#include "server/request_hash.h"
#include "server/server_client.h"
#include "server/server_time.h"

namespace {
// Base, directory and script are joined without adding a slash, so these end in one and the
// configured bases must do so too.
constexpr std::string_view kProdScripts = "app_db/vornet/";
constexpr std::string_view kDevScripts = "Vornet2020/API/php_aws/";
} // namespace

std::string ServerClient::ServerUrl(std::string_view script, bool productionOnly) const {
    std::string url;
    ServerUrlInto(url, script, productionOnly);
    return url;
}

// Replaces the content of url, which lets a caller reuse one string. The script view must not
// point into url, because url is overwritten before script is appended. In "Dev" mode
// "getrank_T3.php" becomes the dev base plus "Vornet2020/API/php_aws/getrank_T3.php"; with
// productionOnly set it becomes the production base plus "app_db/vornet/getrank_T3.php".
void ServerClient::ServerUrlInto(std::string& url, std::string_view script, bool productionOnly) const {
    const bool dev = !productionOnly && core_.g_str_workmode == "Dev";
    url = dev ? core_.config().serverBaseDev : core_.config().serverBaseProd;
    url += dev ? kDevScripts : kProdScripts;
    // The one script whose name differs between the two servers.
    if (script == "pushmsg2other_T3.php" && dev) script = "pushmsg2other_T2.php";
    url += script;
}

// The bare base, without the script directory that ServerUrl adds.
const std::string& ServerClient::ProductionBase() const { return core_.config().serverBaseProd; }

// Creates the client on first use and registers it with the engine once. The engine receives a raw
// pointer while http_ keeps the ownership, so the client must not be replaced while it is
// registered.
platform::http::HttpClient& ServerClient::Http() {
    if (!http_) {
        http_ = std::make_shared<platform::http::HttpClient>();
        core_.engine().addIoSource(http_.get());
    }
    return *http_;
}

std::string ServerClient::Md5Sum(const std::string& input) { return server::requestHash(input); }
std::string ServerClient::Convert_String2base64(const std::string& szIn) {
    return server::textToBase64(szIn);
}
std::string ServerClient::Convert_base642String(const std::string& szIn) {
    return server::base64ToText(szIn);
}

namespace {
// One instant in two forms, so that the seconds and the calendar fields cannot come from different
// clock reads.
struct LocalNow {
    int64_t unixSeconds;
    std::tm tm;
};
LocalNow localNow(const engine::DateTime& now) {
    LocalNow l{};
    // floor rounds down before 1970 as well, where a plain cast would round towards zero: -0.5 s
    // becomes -1.
    l.unixSeconds = std::chrono::floor<std::chrono::seconds>(now).time_since_epoch().count();
    std::time_t t = static_cast<std::time_t>(l.unixSeconds);
    // localtime_r fills the caller's own tm, where localtime would return a shared static buffer.
    localtime_r(&t, &l.tm);
    return l;
}
} // namespace

int64_t ServerClient::LocalSecondsSinceYear1() const {
    auto l = localNow(core_.engine().clock().now());
    // tm_gmtoff is the zone offset valid at this very moment, daylight saving included, so it must
    // belong to the same instant as the seconds.
    return server::secondsSinceYear1(l.unixSeconds, l.tm.tm_gmtoff);
}

// Seconds since local midnight by the wall clock: 01:02:03 gives 3600 + 120 + 3 = 3723. The value
// falls back to 0 each midnight, so differences across a day change need care.
int64_t ServerClient::TimeInSecond_Now() const {
    auto l = localNow(core_.engine().clock().now());
    return l.tm.tm_hour * 3600 + l.tm.tm_min * 60 + l.tm.tm_sec;
}

// Shifts by g_l_sec_DeltaInDay before formatting, as serverTime2Local_Hours does; the two differ
// only in the text format.
std::string ServerClient::serverTime2Local(int64_t n) const {
    return server::formatDayMonthYear(core_.g_l_sec_DeltaInDay + n);
}

std::string ServerClient::serverTime2Local_Hours(int64_t n) const {
    return server::formatTimeAndDate(core_.g_l_sec_DeltaInDay + n);
}

// Takes no time shift. The widening comes before the + 1, so the largest int does not overflow.
std::string ServerClient::serverTime2Local_Date(int d) const {
    return server::formatDate(static_cast<int64_t>(d) + 1);
}

std::string ServerClient::Cal_Other_LastOnlineTime(int t) const {
    // Seconds since year 1 do not fit in 32 bits, so this cast deliberately keeps only the low 32
    // bits, to be compared with a t that is itself a 32-bit number.
    auto serverNow = static_cast<int32_t>(LocalSecondsSinceYear1() - core_.g_l_Time2ServerDelta);
    // Subtracting in 64 bits and narrowing afterwards gives the right distance even when the two
    // values lie on different sides of the wrap: -2147483640 minus 2147483640 is -4294967280,
    // which narrows to 16 seconds.
    return server::lastOnlineText(static_cast<int32_t>(static_cast<int64_t>(serverNow) - t));
}

// Starts a routine for each flagged slot, in list order. The table is static and shared by all
// instances, so its starters capture nothing and receive the client as an argument. Each starter
// decides which slot fields become which parameters, so code that fills a slot has to follow the
// same positions.
void ServerClient::Send2Server() {
    using Starter = std::function<engine::Routine(ServerClient&, const clsDat_SData&)>;
    // Names whose request is not built yet map to no starter: they are
    // logged and dropped like unknown names.
    static const std::unordered_map<std::string, Starter> table = {
        {"Post_Login", [](ServerClient& c, const clsDat_SData&) { return c.Post_Login(); }},
        {"Post_Logout", [](ServerClient& c, const clsDat_SData&) { return c.Post_Logout(); }},
        {"Post_UpdateTime", [](ServerClient& c, const clsDat_SData&) { return c.Post_UpdateTime(); }},
        {"Post_OSPID", [](ServerClient& c, const clsDat_SData&) { return c.Post_OSPID(); }},
        {"Post_Score",
         [](ServerClient& c, const clsDat_SData& s) { return c.Post_Score(s.sTex0, s.nV0, s.nV1); }},
        {"Post_BestAC", [](ServerClient& c, const clsDat_SData&) { return c.Post_BestAC(); }},
        {"Post_Training", [](ServerClient& c, const clsDat_SData&) { return c.Post_Training(); }},
        {"Get_Training", [](ServerClient& c, const clsDat_SData&) { return c.Get_Training(); }},
        {"Post_Achieve",
         [](ServerClient& c, const clsDat_SData& s) { return c.Post_Achieve(s.nV0, s.nV1, s.nV2); }},
        {"Post_Achieve_Update",
         [](ServerClient& c, const clsDat_SData& s) { return c.Post_Achieve_Update(s.nV0, s.nV1, s.nV2); }},
        {"Get_Achieve",
         [](ServerClient& c, const clsDat_SData& s) { return c.Get_Achieve(s.bF0, s.nV0, s.sTex0); }},
        {"Get_Player_Rank",
         [](ServerClient& c, const clsDat_SData& s) { return c.Get_Player_Rank(s.sTex0, s.nV0, s.sTex1); }},
        {"Post_Offline_Start",
         [](ServerClient& c, const clsDat_SData&) {
             // Here and in the similar starters below, the owning object is fetched through core()
             // when the request is sent, not when the table is built.
             return c.core().challengeRequests().Post_Offline_Start();
         }},
        {"Post_Offline_End",
         [](ServerClient& c, const clsDat_SData& s) {
             return c.core().challengeRequests().Post_Offline_End(s.sTex0, s.nV0);
         }},
        {"Get_Challenge_Info",
         [](ServerClient& c, const clsDat_SData&) {
             return c.core().challengeRequests().Get_Challenge_Info();
         }},
        {"Post_LDAC_AC",
         [](ServerClient& c, const clsDat_SData&) { return c.core().challengeRequests().Post_LDAC_AC(); }},
        {"Post_LDSB_AC",
         [](ServerClient& c, const clsDat_SData&) { return c.core().challengeRequests().Post_LDSB_AC(); }},
        {"Post_LDAC_AC_ChallengeTo",
         [](ServerClient& c, const clsDat_SData&) {
             return c.core().challengeRequests().Post_LDAC_AC_ChallengeTo();
         }},
        {"Post_LDSB_ChallengeTo",
         [](ServerClient& c, const clsDat_SData&) {
             return c.core().challengeRequests().Post_LDSB_ChallengeTo();
         }},
        {"Post_CheckLadderDone",
         [](ServerClient& c, const clsDat_SData&) {
             return c.core().challengeRequests().Post_CheckLadderDone();
         }},
        {"Get_Notice", [](ServerClient& c, const clsDat_SData&) { return c.core().notices().Get_Notice(); }},
        {"Get_Announce",
         [](ServerClient& c, const clsDat_SData&) { return c.core().notices().Get_Announce(); }},
        {"Post_Msg2Other",
         [](ServerClient& c, const clsDat_SData& s) {
             return c.core().notices().Post_Msg2Other(s.sTex0, s.sTex1, s.sTex2, s.sTex3);
         }},
        {"Get_VRoom", [](ServerClient& c, const clsDat_SData&) { return c.core().pending().Get_VRoom(); }},
        {"Get_RmInPlaying",
         [](ServerClient& c, const clsDat_SData&) { return c.core().pending().Get_RmInPlaying(); }},
        {"Post_CreateOnlineRoom", nullptr},
    };
    for (auto& slot : core_.g_lis_SData) {
        if (!slot.bReq) continue;
        core_.log("send2server " + slot.sType);
        // The slot is free again before the routine runs, so a request it
        // queues lands in a fresh slot.
        clsDat_SData req = slot;
        // The lookup below reads the copy in req, so resetting the slot's type here does not lose
        // the name.
        slot.bReq = false;
        slot.sType = "none";
        auto it = table.find(req.sType);
        // The second test matters for entries holding nullptr, since calling an empty
        // std::function throws. req ends with this loop turn, so a routine that waits needs its
        // own copies of the fields.
        if (it != table.end() && it->second) core_.engine().StartCoroutine(it->second(*this, req));
    }
}

engine::Routine ServerClient::IE_DownloadTexture(std::string sFile) {
    return core_.pictures().IE_DownloadTexture(std::move(sFile));
}

// Offers the requests that take no arguments as named operations, started directly and not through
// the slot queue.
void ServerClient::RegisterServerOperations(engine::Commands& commands) {
    using Starter = engine::Routine (ServerClient::*)();
    static const std::pair<const char*, Starter> kOps[] = {
        {"vn_core.Post_Login", &ServerClient::Post_Login},
        {"vn_core.Post_Logout", &ServerClient::Post_Logout},
        {"vn_core.Post_Register", &ServerClient::Post_Register},
        {"vn_core.Post_Register_Update", &ServerClient::Post_Register_Update},
        {"vn_core.Post_OSPID", &ServerClient::Post_OSPID},
        {"vn_core.Post_UpdateTime", &ServerClient::Post_UpdateTime},
        {"vn_core.Post_TT", &ServerClient::Post_TT},
        {"vn_core.Post_BestAC", &ServerClient::Post_BestAC},
        {"vn_core.Post_Training", &ServerClient::Post_Training},
        {"vn_core.Get_Training", &ServerClient::Get_Training},
    };
    // The member pointer is copied into each operation, but the client is captured as a raw this,
    // so it must outlive the registered commands.
    for (const auto& [name, op] : kOps)
        commands.addOperation(name, [this, op = op] { core_.engine().StartCoroutine((this->*op)()); });
}
