// qel_fb_work: the Facebook glue. Nobody is ever signed in to Facebook in
// this app: every operation answers that nobody is signed in and that there
// are no friends, and the filters match no player.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/inspector.h"
#include "server/friends_filter.h"

struct qel_fb_work_static {
    std::string g_str_User_ID;
    std::string g_str_User_Name;
    std::string g_str_User_Profile;
    std::string g_str_gender;
    std::string g_str_location;
    std::string g_str_email;
    int g_n_login = -1; // 50: signed in and checked with the app's server
    int g_n_loginFail = 0;
    bool g_b_AllowRun = false;
    int g_n_UserInfoArrived = 0;
    std::string g_str_userInfo = "none";
    std::string g_str_FriendInfo;
    std::string g_str_Error;
    int g_n_storypost = 0;
    int g_n_imagepost = 0;
    int g_n_imagepostfail = 0;
    bool instanceFound = false;
    bool IsUserInfoLoaded = false;
    bool IsFrindsInfoLoaded = false;
    bool IsAuntificated = false;

    // Both clear the user and the signed-in flag; g_n_login 0.
    void Act_Login() { SignedOut(); }
    void Act_Logout() { SignedOut(); }
    bool Act_Check_Valid_ID() const { return false; }
    std::string Act_Get_ID() const { return {}; }
    void Act_LoadUserData() {}
    void Act_Send_App_Request() {}
    void PostMessage(int /*n_Platform*/) {}
    void SharePureMessage(const std::string& /*sMsg*/) {}
    void ShareMessage(int /*n_Platform*/, const std::string& /*sMsg*/) {}
    void PostStoryWithFeedDialog(int /*n_Platform*/) {}
    std::string Get_FBList_SQL() const { return kNoPlayerFilter; }
    std::string Get_FBList_SQL_wMe() const { return kNoPlayerFilter; }
    bool Is_Friend(const std::string& /*sFBID*/) const { return false; }

private:
    void SignedOut() {
        g_str_email.clear();
        g_str_User_ID.clear();
        g_str_User_Name.clear();
        g_n_UserInfoArrived = 0;
        IsAuntificated = false;
        g_n_login = 0;
    }
};

class qel_fb_work : public engine::Component, public qel_fb_work_static {
public:
    std::string_view typeName() const override { return "qel_fb_work"; }
    void RegisterFields(engine::Inspector& in) override {
        in.add("qel_fb_work.g_n_login", &g_n_login);
        in.add("qel_fb_work.g_str_User_ID", &g_str_User_ID);
        in.add("qel_fb_work.IsAuntificated", &IsAuntificated);
    }
    // The platform client's focus report: the game runs only while focused.
    void OnFocusChanged(bool focus);
};
