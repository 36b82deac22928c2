// The notice endpoints: tips and announcements with the main menu's new-item
// marks, the seen markers, and the player messages.
#include "app/vn_core.h"
#include "engine/commands.h"
#include "server/notice_requests.h"
#include "server/notice_rules.h"
#include "server/server_calls.h"

using namespace server_calls;

namespace {

struct NoticeKind {
    const char* script;
    const char* marker;
    server::MarkerRule rule;
    std::vector<clsDat_TipsAnnouce> vn_core::*list;
    int vn_core::*seen;
    engine::Image* vn_core::*spot;
    engine::Text* vn_core::*count;
};

const NoticeKind kTips{"get_notice.php",
                       "GETNOTICE_OK",
                       server::MarkerRule::Largest,
                       &vn_core::g_lis_DatTips,
                       &vn_core::g_n_Tips_Sec,
                       &vn_core::mainpage_img_tips_redspot,
                       &vn_core::mainpage_tex_tips_no};
const NoticeKind kAnnouncements{
    "get_announce.php",           "GETANN_OK",           server::MarkerRule::LastNewer,
    &vn_core::g_lis_DatAnnunce,   &vn_core::g_n_Ann_Sec, &vn_core::mainpage_img_ann_redspot,
    &vn_core::mainpage_tex_ann_no};

bool take(vn_core& c, const NoticeKind& k, std::string_view text) {
    std::string problem;
    auto got = server::readNoticeReply(text, c.*k.seen, k.rule, &problem);
    if (!got) {
        c.log(std::string("server ") + k.script + " reply not used: " + problem);
        return false;
    }
    auto& list = c.*k.list;
    list.clear();
    list.reserve(got->items.size());
    for (auto& item : got->items)
        list.push_back({c.server().serverTime2Local_Hours(item.time), std::move(item.text)});
    // A fetch that finds nothing new leaves the marks as they are: the logon
    // of a player with a picture fetches twice at once, and the second fetch,
    // which finds nothing newer than the marker the first one moved, would
    // otherwise hide the marks of the first before the player saw them. An
    // empty list has nothing to mark.
    if (got->newCount > 0) {
        NoticeRequests::ShowNewMark(c.*k.spot, c.*k.count, true);
        if (auto* count = c.*k.count) count->text = std::to_string(got->newCount);
    } else if (list.empty()) {
        NoticeRequests::ShowNewMark(c.*k.spot, c.*k.count, false);
    }
    c.*k.seen = got->marker;
    return true;
}

engine::Routine fetch(vn_core& c, const NoticeKind& k) {
    Form form{{"GID", c.g_str_GID}, {"hash", ServerClient::Md5Sum(c.g_str_GID + c.g_str_Key)}};
    const std::string text = co_await post(c, k.script, form);
    if (marked(c, k.script, text, k.marker)) (void)take(c, k, text);
}

} // namespace

void NoticeRequests::ShowNewMark(engine::Image* spot, engine::Text* count, bool shown) {
    if (spot) spot->SetActive(shown);
    if (count) count->SetActive(shown);
}

bool NoticeRequests::TakeTips(std::string_view reply) { return take(core_, kTips, reply); }
bool NoticeRequests::TakeAnnouncements(std::string_view reply) { return take(core_, kAnnouncements, reply); }

engine::Routine NoticeRequests::Get_Notice() { return fetch(core_, kTips); }
engine::Routine NoticeRequests::Get_Announce() { return fetch(core_, kAnnouncements); }

engine::Routine NoticeRequests::Post_TipsAnn(std::string stype, int nValue) {
    const std::string script = "posttipsann.php";
    Form form{{"GID", core_.g_str_GID},
              {"TYPE", stype},
              {"Sec", std::to_string(nValue)},
              {"hash", ServerClient::Md5Sum(stype + core_.g_str_Key)}};
    addSession(core_, form);
    (void)co_await post(core_, script, form); // the reply changes nothing
}

engine::Routine NoticeRequests::Post_Msg2Other(std::string sOtherPID, std::string sMsg,
                                               std::string sSenderGID, std::string sForSenderMsg) {
    // The production name; the development base names it "_T2" (ServerUrl).
    const std::string script = "pushmsg2other_T3.php";
    Form form{{"msg", sMsg},
              {"TargetGID", sOtherPID},
              {"GIDSender", sSenderGID},
              {"ForSenderMsg", sForSenderMsg},
              {"hash", ServerClient::Md5Sum(sOtherPID + core_.g_str_Key)}};
    addSession(core_, form);
    (void)co_await post(core_, script, form); // the reply is not examined
}

void NoticeRequests::RegisterOperations(engine::Commands& commands) {
    commands.addOperation("vn_core.Get_Notice", [this] { core_.engine().StartCoroutine(Get_Notice()); });
    commands.addOperation("vn_core.Get_Announce", [this] { core_.engine().StartCoroutine(Get_Announce()); });
}
