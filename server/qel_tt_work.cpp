/*
 * Signs the user in to Twitter and keeps the outcome in fields that other code can watch. A
 * sign-in delivers the tokens and friend ids; the user's record comes from a second request, made
 * by Act_LoadUserData directly or through a flag that FixedUpdate picks up. Answers arrive later
 * in callbacks, and those of the token-based requests are dropped if the token has changed since.
 * Start has to create the client first, as requests made before that do nothing.
 */
#include "server/qel_tt_work.h"

#include <algorithm>

#include "app/vn_core.h"
#include "engine/engine.h"
#include "platform/social/social_client.h"
#include "platform/text/text_units.h"
#include "server/server_client.h"

using platform::social::Answer;
using platform::social::SignInResult;
using platform::social::TokenPair;
using platform::social::User;

qel_tt_work::qel_tt_work() = default;
// Defined here, where SocialClient is a complete type, as deleting the client requires.
qel_tt_work::~qel_tt_work() = default;

// The registered names repeat the fields' spelling exactly. The access tokens and consumer keys
// are not among them.
void qel_tt_work::RegisterFields(engine::Inspector& in) {
    in.add("qel_tt_work.g_n_login", &g_n_login);
    in.add("qel_tt_work.g_nSocialStep", &g_nSocialStep);
    in.add("qel_tt_work.g_n_UserInfoArrived", &g_n_UserInfoArrived);
    in.add("qel_tt_work.g_n_Start", &g_n_Start);
    in.add("qel_tt_work.g_bLogonPass", &g_bLogonPass);
    in.add("qel_tt_work.g_b_AllowRun", &g_b_AllowRun);
    in.add("qel_tt_work.IsAuntifivated", &IsAuntifivated);
    in.add("qel_tt_work.IsUserInfoLoaded", &IsUserInfoLoaded);
    in.add("qel_tt_work.g_str_User_ID", &g_str_User_ID);
    in.add("qel_tt_work.g_str_User_Name", &g_str_User_Name);
    in.add("qel_tt_work.g_str_email", &g_str_email);
    in.add("qel_tt_work.g_str_location", &g_str_location);
    in.add("qel_tt_work.g_str_gender", &g_str_gender);
    in.add("qel_tt_work.g_str_User_Profile", &g_str_User_Profile);
    in.add("qel_tt_work.g_str_Error", &g_str_Error);
    in.add("qel_tt_work.g_str_Msg", &g_str_Msg);
    in.add("qel_tt_work.g_b_FriendsRequest", &g_b_FriendsRequest);
    in.add("qel_tt_work.g_b_FollowerRequest", &g_b_FollowerRequest);
    in.add("qel_tt_work.g_b_UserLookUp", &g_b_UserLookUp);
    in.add("qel_tt_work.g_n_loginFail", &g_n_loginFail);
}

void qel_tt_work::Start() {
    auto* core = engine().component<vn_core>();
    if (!core) return;
    TWITTER_CONSUMER_KEY = core->config().socialTwitterKey;
    TWITTER_CONSUMER_SECRET = core->config().socialTwitterSecret;
    // Set on every Start, before the early return below, so the hook leads to this component after
    // a scene reload too.
    core->onResetSocial = [this] { ResetForLogon(); };
    if (client_) return; // a scene reload keeps the client and a sign-in under way
    platform::social::ClientSettings s;
    s.base = core->config().socialBase;
    s.consumerKey = TWITTER_CONSUMER_KEY;
    client_ = std::make_unique<platform::social::SocialClient>(
        core->server().Http(), std::move(s),
        [this](const std::string& url) { engine().services().OpenURL(url); });
}

void qel_tt_work::FixedUpdate() {
    if (!g_bInit) {
        g_bInit = true;
        g_lis_friends.clear();
    }
    // Each request flag is cleared before its request goes out, so it works once per raising, and
    // raising it again later starts another request.
    if (g_b_FriendsRequest) {
        g_b_FriendsRequest = false;
        g_str_Msg += "FriedsidsRequest";
        RequestFriendIds();
    }
    if (g_b_FollowerRequest) {
        g_b_FollowerRequest = false;
        g_str_Msg += "followersrequest";
        RequestFriendIds();
    }
    if (g_b_UserLookUp) {
        g_b_UserLookUp = false;
        g_str_Msg += "g_b_UserLookUp";
        Act_LoadUserData();
    }
    // Marks the record as arrived once the id has more than three units: "1234" counts, "123" does
    // not. Only the value 0 is changed, so a later stage set elsewhere is not pulled back.
    if (IsAuntifivated && platform::text::unitLength(g_str_User_ID) > 3 && g_n_UserInfoArrived == 0)
        g_n_UserInfoArrived = 1;
}

void qel_tt_work::Act_Login() {
    // The same clearing as the start of a sign-in, which follows at once.
    startLogin();
}

void qel_tt_work::startLogin() {
    g_str_email.clear();
    g_str_User_ID.clear();
    g_str_User_Name.clear();
    g_n_UserInfoArrived = 0;
    IsAuntifivated = false;
    g_n_login = 0;
    g_bLogonPass = false;
    g_n_Start = 10;
    // The fields above are reset even without a client, so the state then reads as not signed in.
    if (!client_) return;
    engine().StartCoroutine(client_->signIn([this](const SignInResult& r) {
        // A failure leaves g_n_login at 0 and shows up in the error text and the failure count.
        if (r.outcome != SignInResult::Outcome::Done) {
            g_str_Error = r.error;
            g_n_loginFail += 1;
            engine().log().line("twitter sign-in: " + r.error);
            return;
        }
        // The tokens are stored before the flags below are raised, because Act_LoadUserData
        // returns at once when the token is empty.
        g_str_AccTokenKey = r.tokens.token;
        g_str_AccTokenSecKey = r.tokens.secret;
        for (const auto& id : r.friendIds)
            FN_Add_Friends(id, "");
        IsAuntifivated = true;
        g_bLogonPass = true;
        g_n_login = 1; // the watch asks for the user's record next
        engine().log().line("twitter sign-in done");
    }));
}

// Abandons a sign-in under way before clearing the state. The access tokens stay, so a user record
// still on its way would pass the token comparison; the test of IsAuntifivated in Act_LoadUserData
// is what turns it away.
void qel_tt_work::Act_Logout() {
    if (client_) client_->abandonSignIn();
    IsUserInfoLoaded = false;
    IsAuntifivated = false;
    g_str_email.clear();
    g_str_User_ID.clear();
    g_str_User_Name.clear();
    g_n_UserInfoArrived = 0;
    g_n_login = 0;
}

void qel_tt_work::Connect() {
    if (IsAuntifivated) LogOut();
}

// Drops the two flags only; the user's id, name and tokens remain.
void qel_tt_work::LogOut() {
    IsUserInfoLoaded = false;
    IsAuntifivated = false;
}

// Run through the core's onResetSocial hook. Emptying the token also makes answers still on their
// way fail their token comparison, so they cannot refill the cleared fields.
void qel_tt_work::ResetForLogon() {
    if (client_) client_->abandonSignIn();
    g_b_AllowRun = false;
    g_nSocialStep = 0;
    g_str_User_Name.clear();
    g_str_User_ID.clear();
    g_str_AccTokenKey.clear();
    g_str_AccTokenSecKey.clear();
}

// Does not mark the arrival itself: FixedUpdate does that when it sees the id. Name "ann" and id
// "12345" give the info text "ann_12345".
void qel_tt_work::TakeUser(const User& u) {
    g_str_User_ID = u.id;
    g_str_User_Name = u.screenName;
    g_str_email = u.email;
    g_str_location = u.location;
    IsUserInfoLoaded = true;
    g_str_userInfo = u.screenName + "_" + u.id;
}

void qel_tt_work::Act_LoadUserData() {
    if (!client_ || g_str_AccTokenKey.empty()) return;
    // A copy goes into the callback, which compares it with the token held when the answer comes.
    const TokenPair asked{g_str_AccTokenKey, g_str_AccTokenSecKey};
    engine().StartCoroutine(client_->verifyCredentials(asked, [this, asked](const Answer<User>& a) {
        // Signed out, or signed in again, meanwhile: not this user any more.
        if (!IsAuntifivated || g_str_AccTokenKey != asked.token) return;
        if (!a.value) {
            // Counts in the same field as failed sign-ins, so g_n_loginFail covers both.
            g_str_Error = a.error;
            g_n_loginFail += 1;
            return;
        }
        TakeUser(*a.value);
    }));
}

void qel_tt_work::RequestFriendIds() {
    if (!client_ || g_str_AccTokenKey.empty()) return;
    const TokenPair asked{g_str_AccTokenKey, g_str_AccTokenSecKey};
    engine().StartCoroutine(
        client_->friendIds(asked, [this, asked](const Answer<std::vector<std::string>>& a) {
            if (g_str_AccTokenKey != asked.token) return;
            if (!a.value) {
                engine().log().line("twitter friend ids: " + a.error);
                return;
            }
            for (const auto& id : *a.value)
                FN_Add_Friends(id, "");
            // Counts the whole list, including ids the sign-in had already added, not just this
            // answer.
            g_str_FriendInfo = std::to_string(g_lis_friends.size()) + " friends";
        }));
}

engine::Routine qel_tt_work::PostTWScreenshot() {
    co_await engine::EndOfFrame{};
    // The screen as the window drew it, as RGB; the sharing that would use
    // it is the platform's, so it is discarded at once. Without a window
    // (headless) the texture of the screen's size stays black.
    const auto& t = engine().time();
    int width = t.windowWidth, height = t.windowHeight;
    std::vector<std::uint8_t> rgba;
    if (engine().services().readScreen) rgba = engine().services().readScreen(&width, &height);
    // Computed after readScreen, which may have changed the size. Negative sides become 0 first,
    // since converted to an unsigned type they would ask for an enormous buffer.
    const std::size_t pixels =
        static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height));
    std::vector<std::uint8_t> rgb(pixels * 3);
    // A buffer too short for the size is not read, and the picture stays black. Otherwise each
    // fourth byte is skipped: pixel 2 takes bytes 8 to 10 and fills bytes 6 to 8.
    if (rgba.size() >= pixels * 4)
        for (std::size_t i = 0; i < pixels; ++i)
            for (std::size_t k = 0; k < 3; ++k)
                rgb[i * 3 + k] = rgba[i * 4 + k];
    engine().log().line("twitter screenshot " + std::to_string(width) + "x" + std::to_string(height) +
                        (rgba.empty() ? " (no window)" : "") + " discarded");
}
