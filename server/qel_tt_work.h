// qel_tt_work: the Twitter glue. It holds the signed-in Twitter user, the
// access token pair and the friends list, builds the friends filters, and
// drives the platform's client (platform/social): the sign-in that
// startLogin begins, the user record that Act_LoadUserData asks for, and
// the friend ids its one-shot request flags ask for in the fixed step.
// vn_core's Twitter logon watch (server/twitter_logon.h) reads its state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/inspector.h"
#include "engine/routine.h"
#include "server/friends_filter.h"

namespace platform::social {
class SocialClient;
struct User;
} // namespace platform::social

struct cls_friends {
    std::string sID; // Twitter id
    std::string sName;
    int nAppUser = 0;
};

struct qel_tt_work_static {
    // The app's credentials with the Twitter client (settings).
    std::string TWITTER_CONSUMER_KEY;
    std::string TWITTER_CONSUMER_SECRET;
    // The signed-in Twitter user.
    std::string g_str_User_ID = "123";
    std::string g_str_User_Name;
    std::string g_str_email;
    std::string g_str_location;
    std::string g_str_gender;
    std::string g_str_User_Profile; // the address of the user's picture
    // The signed-in user's access token and secret.
    std::string g_str_AccTokenKey;
    std::string g_str_AccTokenSecKey;
    // Progress.
    int g_n_login = -1;    // 50: signed in and checked with the app's server
    int g_nSocialStep = 0; // 50: the server check started
    int g_n_UserInfoArrived = 0;
    bool g_bLogonPass = false;
    int g_n_Start = 0;
    bool g_b_AllowRun = false;
    bool IsAuntifivated = false; // the platform reports a signed-in user
    bool IsUserInfoLoaded = false;
    std::string g_str_Error; // an error text to show
    bool g_bInit = false;
    // One-shot requests to the platform client: the friend ids, the
    // followers, the user record.
    bool g_b_FriendsRequest = false;
    bool g_b_FollowerRequest = false;
    bool g_b_UserLookUp = false;
    // Kept for posting.
    int g_n_storypost = 0;
    int g_n_imagepost = 0;
    int g_n_imagepostfail = 0;
    std::string g_str_userInfo = "none";
    std::string g_str_Msg;
    std::string g_str_FriendInfo;
    int g_n_loginFail = 0;
    std::vector<cls_friends> g_lis_friends;

    // Adds a friend (nAppUser 0) unless one with the same id is listed.
    void FN_Add_Friends(const std::string& sID, const std::string& sName) {
        for (const auto& f : g_lis_friends)
            if (f.sID == sID) return;
        g_lis_friends.push_back({sID, sName, 0});
    }
    // The filter for friends only (the opponents list): every friend once;
    // the no-player filter without friends.
    std::string Get_FBList_SQL() const {
        std::vector<std::string> ids;
        for (const auto& f : g_lis_friends)
            ids.push_back(f.sID);
        return friendsFilter(ids);
    }
    // Every friend and the player; the no-player filter without friends.
    std::string Get_FBList_SQL_wMe() const {
        if (g_lis_friends.empty()) return kNoPlayerFilter;
        std::vector<std::string> ids;
        for (const auto& f : g_lis_friends)
            ids.push_back(f.sID);
        ids.push_back(g_str_User_ID);
        return friendsFilter(ids);
    }
    bool Is_Friend(const std::string& sTTID) const {
        if (g_n_login != 50) return false;
        for (const auto& f : g_lis_friends)
            if (f.sID == sTTID) return true;
        return false;
    }
};

class qel_tt_work : public engine::Component, public qel_tt_work_static {
public:
    qel_tt_work();
    ~qel_tt_work() override;
    std::string_view typeName() const override { return "qel_tt_work"; }
    void RegisterFields(engine::Inspector& in) override;
    void Start() override;
    void FixedUpdate() override;

    // Sign-in state cleared, g_n_login 0, then startLogin().
    void Act_Login();
    // The same clearing; the platform client then signs the user in and
    // fills the access token pair and IsAuntifivated, and sets g_n_login 1.
    void startLogin();
    void Act_Logout();
    void Connect();
    void LogOut();
    // Asks the platform client for the user's record (id, name, e-mail,
    // location), which then fills the user fields.
    void Act_LoadUserData();
    // Waits for the end of the frame, reads the whole screen into an RGB
    // texture of the screen's size and discards it.
    engine::Routine PostTWScreenshot();
    // The account reset: the start flag, the step, the user's name and id
    // and the token pair; a sign-in under way is dropped.
    void ResetForLogon();

    platform::social::SocialClient* client() { return client_.get(); }

private:
    void TakeUser(const platform::social::User& u);
    void RequestFriendIds();

    std::unique_ptr<platform::social::SocialClient> client_;
};
