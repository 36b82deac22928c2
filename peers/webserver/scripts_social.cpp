// The Twitter scripts: the logon of the account bound to a Twitter id
// ("ttcheck_T2.php") and the Twitter picture helper at the root
// ("api_extra/tt/tt_get_usr_profile_image.php"). The request hash proves
// nothing about who signed in, so both carry the access token pair the
// platform handed the app, and the server asks the platform whose it is
// (see README.md).
#include <algorithm>
#include <cctype>

#include "peers/webserver/scripts.h"
#include "peers/webserver/social_check.h"

namespace webserver {
namespace {

constexpr std::size_t kTokenBytes = 128;

bool isTwitterId(std::string_view s) {
    return !s.empty() && s.size() <= 19 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The account record of the Twitter check, then the session token.
Record checkRecord(const Account& a, std::string_view status, std::int64_t rank, std::string_view achData,
                   std::int64_t now) {
    Record rec;
    rec.text(status).text(a.gid);
    rec.number(a.singleBall.last).number(a.singleBall.high).number(a.arcade.last).number(a.arcade.high);
    rec.number(rank).text("").text(a.region).text(achData).text(a.training);
    rec.number(a.tipsSec).number(a.annSec).number(a.hardwareNotice);
    rec.number(a.lastHeartbeat).text(a.presence).number(now);
    rec.number(a.challenge.last).number(a.challenge.high);
    return rec;
}

// "Done0": an account that was there; "Done1": the one this logon created,
// whose session it opened already.
Outcome logonReply(Backend& b, const Account& a, std::string_view status, std::string token) {
    const auto rank = b.store.worldRank(a.id, kScoreArcade);
    const auto achData = b.store.achievementValues(a.gid);
    if (!rank || !achData) return failure(500, "server problem");
    if (token.empty()) {
        // The record keeps the presence from before this logon, for the
        // app's in-use check.
        token = newSessionToken();
        if (token.empty() || b.store.openSession(a.gid, sessionTokenHash(token), b.now()) != StoreResult::Ok)
            return failure(500, "server problem");
    }
    return success(Reply{"TTCHECK", {}}.add(checkRecord(a, status, *rank, *achData, b.now()).text(token)));
}

// A user name for a new account: the screen name when it is a valid and
// free one, else the screen name with part of the new id.
std::string accountName(const SocialUser& u, std::string_view gid, int attempt) {
    std::string name = u.screenName.size() >= 3 ? u.screenName : "tt_" + u.screenName;
    if (attempt > 0) name += "_" + std::string(gid.substr(0, 6));
    return name;
}

Outcome twitterCheck(Backend& b, const Request& r) {
    const std::string& ttid = r["TTID"];
    if (!isTwitterId(ttid) || !isPlainText(r["gender"])) return failure(400, "malformed field");
    const auto user = b.social ? b.social->verify(r["acc_key"], r["acc_seckey"]) : std::nullopt;
    if (!user || user->id != ttid) return failure(403, "twitter account not verified");

    for (int attempt = 0; attempt < 4; ++attempt) {
        bool dbError = false;
        if (const auto account = b.store.accountBySocialId("TT", ttid, &dbError))
            return logonReply(b, *account, "Done0", {});
        if (dbError) break;
        const std::string gid = newPlayerId();
        const std::string token = newSessionToken();
        if (gid.empty() || token.empty()) break;
        Profile p;
        p.username = accountName(*user, gid, attempt);
        p.email = user->email;
        p.country = user->location;
        p.region = b.countries.codeOf(user->location).value_or("");
        p.gender = r["gender"];
        if (!validCredential(p.username)) return failure(400, "malformed field");
        const StoreResult res =
            b.store.createSocialAccount(gid, "TT", ttid, p, b.now(), sessionTokenHash(token));
        if (res == StoreResult::Ok) {
            const auto created = b.store.accountBySocialId("TT", ttid, &dbError);
            if (!created) break;
            return logonReply(b, *created, "Done1", token);
        }
        // Conflict: the name or the id was taken, or another request just
        // bound this Twitter id; look again.
        if (res != StoreResult::Conflict) break;
    }
    return failure(500, "server problem");
}

// The reply is the address of the user's picture, as plain text.
Outcome twitterPicture(Backend& b, const Request& r) {
    const auto user = b.social ? b.social->verify(r["acc_key"], r["acc_seckey"]) : std::nullopt;
    if (!user || !sameName(user->screenName, r["screenName"]))
        return failure(403, "twitter account not verified");
    if (user->profileImageUrl.empty()) return failure(404, "no picture");
    return {200, user->profileImageUrl, false};
}

} // namespace

void addSocialScripts(ScriptTable& t) {
    t.add("ttcheck_T2.php", {{{"username", kNameBytes},
                              {"TTID", kIdBytes},
                              {"email", kShortTextBytes},
                              {"country", kShortTextBytes},
                              {"gender", 64},
                              {"hash", kHashBytes},
                              {"acc_key", kTokenBytes},
                              {"acc_seckey", kTokenBytes}},
                             {"TTID"},
                             twitterCheck});
    // Not under a base: the web server routes the root path to it.
    t.add(kTwitterPictureScript,
          {{{"acc_key", kTokenBytes}, {"acc_seckey", kTokenBytes}, {"screenName", 64}}, {}, twitterPicture});
}

} // namespace webserver
