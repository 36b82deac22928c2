/*
 * Each click handler writes the menu code into the core's shared state; the tips and announcements
 * ones also set the list type, turn their mark off and start a coroutine that posts to the server.
 */
#include "app/tips/tips_screens.h"

#include "app/vn_core.h"
#include "engine/engine.h"
#include "server/notice_requests.h"

void TipsScreens::RegisterHandlers(engine::Handlers& h) {
    // The lambdas capture this, so the object must live as long as the handlers can be called.
    h.add("onClick_pgMain_Tips", [this](const engine::Event&) { onClick_pgMain_Tips(); });
    h.add("onClick_pgMain_Announce", [this](const engine::Event&) { onClick_pgMain_Announce(); });
    h.add("onClick_pgMain_Shop", [this](const engine::Event&) { onClick_pgMain_Shop(); });
}

void TipsScreens::onClick_pgMain_Tips() {
    core_.g_str_Menu_Cur = "3.6";
    core_.g_n_tipsannounce_type = 0;
    // The mark goes off before the post starts, so hiding it does not wait for a reply.
    NoticeRequests::ShowNewMark(core_.mainpage_img_tips_redspot, core_.mainpage_tex_tips_no, false);
    core_.engine().StartCoroutine(core_.notices().Post_TipsAnn("Tips_Sec", core_.g_n_Tips_Sec));
}

void TipsScreens::onClick_pgMain_Announce() {
    core_.g_n_tipsannounce_type = 1;
    core_.g_str_Menu_Cur = "3.7";
    NoticeRequests::ShowNewMark(core_.mainpage_img_ann_redspot, core_.mainpage_tex_ann_no, false);
    core_.engine().StartCoroutine(core_.notices().Post_TipsAnn("Ann_Sec", core_.g_n_Ann_Sec));
}

void TipsScreens::onClick_pgMain_Shop() { core_.g_str_Menu_Cur = "3.8"; }
