// qel_tt_work: the Twitter glue: sign-in state, friends and sharing.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/inspector.h"
#include "server/friends_filter.h"

struct cls_friends {
    std::string sID; // Twitter id
    std::string sName;
    int nAppUser = 0;
};

struct qel_tt_work_static {
    int g_n_login = -1; // 50: signed in and checked with the app's server
    // The signed-in Twitter user.
    std::string g_str_User_ID = "123";
    std::string g_str_User_Name;
    std::string g_str_email;
    std::string g_str_location;
    std::string g_str_gender;
    // The signed-in user's access token and secret, and the address of the
    // user's Twitter picture (the own-picture download).
    std::string g_str_AccTokenKey;
    std::string g_str_AccTokenSecKey;
    std::string g_str_User_Profile;
    // One-shot request to the Twitter client: fetch the followers.
    bool g_b_FollowerRequest = false;
    std::vector<cls_friends> g_lis_friends;

    // Adds a friend (nAppUser 0) unless one with the same id is listed.
    void FN_Add_Friends(const std::string& sID, const std::string& sName) {
        for (const auto& f : g_lis_friends)
            if (f.sID == sID) return;
        g_lis_friends.push_back({sID, sName, 0});
    }
    // The filter for friends only: always the no-player filter.
    std::string Get_FBList_SQL() const { return kNoPlayerFilter; }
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
    std::string_view typeName() const override { return "qel_tt_work"; }
    void RegisterFields(engine::Inspector& in) override { in.add("qel_tt_work.g_n_login", &g_n_login); }
};
