// qel_fb_work: the Facebook glue: sign-in state, friends and sharing.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/inspector.h"
#include "server/friends_filter.h"

// Nobody is ever signed in to Facebook in this app: no friends, no filter.
struct qel_fb_work_static {
    int g_n_login = -1; // 50: signed in and checked with the app's server
    std::string Get_FBList_SQL() const { return kNoPlayerFilter; }
    std::string Get_FBList_SQL_wMe() const { return kNoPlayerFilter; }
    bool Is_Friend(const std::string& /*sFBID*/) const { return false; }
};

class qel_fb_work : public engine::Component, public qel_fb_work_static {
public:
    std::string_view typeName() const override { return "qel_fb_work"; }
    void RegisterFields(engine::Inspector& in) override { in.add("qel_fb_work.g_n_login", &g_n_login); }
};
