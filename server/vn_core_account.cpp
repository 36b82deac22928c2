// The account endpoints: logon, logout, registration and update, the push id,
// the heartbeat and the Twitter account check.
#include <algorithm>
#include <charconv>

#include "app/achievements/achievement_screens.h"
#include "app/pending_operations.h"
#include "modes/vn_mode_singleplayer.h"
#include "server/challenge_requests.h"
#include "server/notice_requests.h"
#include "server/picture_transfers.h"
#include "server/qel_tt_work.h"
#include "server/request_hash.h"
#include "server/server_calls.h"
#include "server/vn_push_onesignal.h"

using namespace server_calls;

namespace {
constexpr const char* kInUse = "The account is still in use. Please wait for 15 seconds.";
constexpr const char* kExisting = " Username is existing.";

bool done(const std::string& status) { return status == "Done0" || status == "Done1"; }

// An account whose last heartbeat is under 15 s old is in use elsewhere
// unless it logged out.
bool stillInUse(int64_t serverNow, int64_t lastHeartbeat, const std::string& presence) {
    return serverNow - lastHeartbeat <= 14 && presence != "Out";
}

// The account values of the registration and update forms, in their order.
void addProfileFields(Form& form, const vn_core& c) {
    form.insert(form.end(), {{"username", c.g_str_Username},
                             {"password", c.g_str_Password},
                             {"email", c.g_str_Email},
                             {"country", c.g_str_Country},
                             {"gender", c.g_str_Gender},
                             {"birthday", c.g_str_Birthday},
                             {"imagepicked", std::to_string(c.g_n_ImagePicker_SelectDone)}});
}

// One entry in a shared list for as long as it lives (the list may outlive
// its owner: it goes when the last holder does).
class ListedWhileAlive {
public:
    ListedWhileAlive(std::shared_ptr<std::vector<std::string>> list, const std::string& value)
        : list_(std::move(list)), value_(value) {
        list_->push_back(value_);
    }
    ~ListedWhileAlive() {
        auto it = std::find(list_->begin(), list_->end(), value_);
        if (it != list_->end()) list_->erase(it);
    }
    ListedWhileAlive(const ListedWhileAlive&) = delete;
    ListedWhileAlive& operator=(const ListedWhileAlive&) = delete;

private:
    std::shared_ptr<std::vector<std::string>> list_;
    std::string value_;
};

// The status records of a registration or update reply: "Done0" and "Done1"
// run `saved`, "Existing" shows the account form's user-name label in yellow,
// anything else only a log line.
template <class Saved>
void accountStatusReply(vn_core& c, const std::string& script, const std::string& text, Saved saved) {
    for (const auto& r : records(c, script, text)) {
        if (done(r.text(0))) {
            saved(r);
        } else if (r.text(0) == "Existing") {
            if (auto* t = widget<engine::Text>(c, "pgAcc_tex_username")) {
                t->text = kExisting;
                t->color = engine::Color::yellow();
            }
        } else {
            c.log("server " + script + ": status \"" + r.text(0).substr(0, 40) + "\"");
        }
    }
}
} // namespace

void ServerClient::TakeAccountRecord(const server::ReplyRecord& r) {
    const int64_t now = *r.integer64(9);
    if (*r.integer(16) == 1) core_.g_n_ShowHardwareNeed = 0;
    core_.g_str_GID = r.text(0);
    core_.g_str_Email = r.text(1);
    core_.g_str_Region = r.text(2);
    core_.g_n_Score_Last = *r.integer(3);
    core_.g_n_Score_Highest = *r.integer(4);
    core_.g_n_Score_Last_A = *r.integer(5);
    core_.g_n_Score_Highest_A = *r.integer(6);
    core_.g_n_WorldRank = *r.integer(7);
    core_.g_n_ImagePicker_SelectDone = *r.integer(8);
    core_.g_l_Time2ServerDelta = LocalSecondsSinceYear1() - now;
    core_.g_str_Birthday = r.text(12);
    core_.g_n_Tips_Sec = *r.integer(13);
    core_.g_n_Ann_Sec = *r.integer(14);
    core_.g_n_Score_Challenge_Last = *r.integer(19);
    core_.g_n_Score_Challenge_Highest = *r.integer(20);
    core_.g_str_Country = r.text(21);
    core_.g_str_Gender = r.text(22);
}

engine::Routine ServerClient::Post_Login() {
    const std::string script = "getrecord_T3.php";
    const std::string user = Convert_String2base64(core_.g_str_Username);
    const std::string pass = Convert_String2base64(core_.g_str_Password);
    Form form{{"username", user}, {"password", pass}, {"hash", Md5Sum(user + pass + core_.g_str_Key)}};
    const std::string text = co_await post(core_, script, form);
    if (server::hasMarker(text, "GETRECORD_OK")) {
        for (const auto& r : records(core_, script, text, {3, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 19, 20})) {
            const int64_t now = *r.integer64(9);
            if (stillInUse(now, *r.integer64(17), r.text(18)) && !core_.g_b_AI_RUN) {
                setText(core_, "logpage_tex_msg", kInUse);
                continue;
            }
            TakeAccountRecord(r);
            sessionToken = r.text(23);

            // The main menu's name and world-ranking line, from the rank the
            // record carries (the games show the same rank); the own-rank
            // reply refreshes it later.
            SetRankLine();
            core_.g_str_Menu_Cur = "3";
            core_.g_str_UsernameLogin = core_.g_str_Username;
            core_.Game_Save();
            if (core_.g_n_ImagePicker_SelectDone == 1) {
                core_.engine().StartCoroutine(IE_DownloadTexture(core_.g_str_GID + ".png"));
                core_.g_b_ReqGetNotice = true;
            }
            core_.SData_addChild(false, "Get_Training", -99, -99, -99, "", "", "");
            core_.SData_addChild(true, "Get_Achieve", 0, -99, -99, core_.g_str_GID, "", "");
            core_.SData_addChild(false, "Get_Player_Rank", core_.g_n_Score_Highest_A, -99, -99, "AC_High",
                                 "AC_HighTime", "");
            core_.SData_addChild(false, "Get_Notice", -99, -99, -99, "", "", "");
            core_.SData_addChild(false, "Get_Announce", -99, -99, -99, "", "", "");
            core_.SData_addChild(false, "Post_OSPID", -99, -99, -99, "", "", "");
            core_.SData_addChild(false, "Post_CheckLadderDone", -99, -99, -99, "", "", "");
            if (core_.g_b_AI_RUN) {
                core_.g_n_AI_Stage = 5;
                core_.g_f_AI_Time = 0;
            }
        }
    } else if (server::hasMarker(text, "GETRECORD_EMPTY")) {
        setText(core_, "logpage_tex_msg", "Username or password isn't correct");
    } else if (server::hasMarker(text, "GETRECORD_ERR")) {
        setText(core_, "logpage_tex_msg", "Server has problem. Please try again later!");
    } else {
        (void)marked(core_, script, text, "GETRECORD_OK");
    }
}

bool ServerClient::LogoutUnderway(const std::string& gid) const {
    if (std::find(loggingOut_->begin(), loggingOut_->end(), gid) != loggingOut_->end()) return true;
    for (const auto& slot : core_.g_lis_SData)
        if (slot.bReq && slot.sType == "Post_Logout") return true; // it logs out the current player
    return false;
}

engine::Routine ServerClient::Post_Logout() {
    const std::string script = "postlogout.php";
    Form form{{"GID", core_.g_str_GID}, {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    // Until this post ends no heartbeat of the player starts: one sent now
    // could reach the server after the logout.
    const ListedWhileAlive underway(loggingOut_, core_.g_str_GID);
    (void)co_await post(core_, script, form); // the reply ("LOGOUT") changes nothing
}

void ServerClient::AccountSaved(const std::string& region) {
    core_.g_str_Region = region;
    // With a picked picture: the picture and its 64 x 64 copy.
    core_.pictures().UploadPickedPicture();
    if (core_.gobj_panel_create_account) core_.gobj_panel_create_account->SetActive(false);
    SetRankLine();
}

void ServerClient::SetRankLine() {
    if (core_.plpicrank_tex_rank)
        core_.plpicrank_tex_rank->text =
            core_.g_str_Username + "\n World Ranking: " + std::to_string(core_.g_n_WorldRank);
}

engine::Routine ServerClient::Post_Register() {
    const std::string script = "createrecord_T3.php";
    Form form;
    addProfileFields(form, core_);
    form.push_back({"hash", Md5Sum(core_.g_str_Country + core_.g_str_Key)});
    const std::string text = co_await post(core_, script, form);
    if (!marked(core_, script, text, "CREATERECORD")) co_return;
    accountStatusReply(core_, script, text, [this](const server::ReplyRecord& r) {
        core_.g_str_GID = r.text(1);
        sessionToken = r.text(3);
        AccountSaved(r.text(2));
        startEmptyAccount(core_);
    });
}

engine::Routine ServerClient::Post_Register_Update() {
    const std::string script = "updaterecord_T2.php";
    Form form{{"GID", core_.g_str_GID}};
    addProfileFields(form, core_);
    form.push_back({"hash", Md5Sum(core_.g_str_Country + core_.g_str_Gender + core_.g_str_Key)});
    addSession(core_, form);
    const std::string text = co_await post(core_, script, form);
    if (!marked(core_, script, text, "UPDATERECORD")) co_return;
    accountStatusReply(core_, script, text, [this](const server::ReplyRecord& r) {
        AccountSaved(r.text(2));
        core_.g_str_Menu_Cur = "3";
    });
}

engine::Routine ServerClient::Post_OSPID() {
    const std::string script = "postospid_T2.php";
    auto* push = core_.engine().component<Vn_push_onesignal>();
    Form form{{"username", core_.g_str_Username},
              {"GID", core_.g_str_GID},
              {"OSPID", push ? push->g_str_OSPID : core_.g_str_OSPID},
              {"hash", Md5Sum(core_.g_str_GID + core_.g_str_Key)}};
    addSession(core_, form);
    (void)co_await post(core_, script, form); // the reply ("POSTOSPID") changes nothing
}

engine::Routine ServerClient::Post_UpdateTime() {
    // Sent every few seconds: the body, its hash and the address are built in
    // the request buffers and the reply is read in place.
    static constexpr std::string_view script = "postupdatetime_T5.php";
    const std::string gid = core_.g_str_GID;
    if (LogoutUnderway(gid)) {
        core_.log("server " + std::string(script) + " not sent: the player is logging out");
        co_return;
    }
    // The room roster keeps no server flag or online room in this build yet:
    // the app is never the room server, so the status stays empty.
    const int olServer = 0;
    const std::string_view olRoomId;
    const std::string_view olStatus;
    auto& b = buffers_;
    core_.achievements().ACH_GET_ALL_Value(b.value);
    server::requestHashInto({gid, core_.g_str_Key}, b.hashText, b.hash);
    char olServerText[12];
    const auto olServerEnd = std::to_chars(olServerText, olServerText + sizeof olServerText, olServer).ptr;
    platform::http::FormWriter form(b.body);
    form.add("GID", gid)
        .add("ACH_Data", b.value)
        .add("nSpecType0", core_.g_b_AI_RUN ? "1" : "0")
        .add("nSpecType1", core_.g_str_AI_ID)
        .add("OL_Server", std::string_view(olServerText, static_cast<size_t>(olServerEnd - olServerText)))
        .add("OL_RoomID", olRoomId)
        .add("OL_Status", olStatus)
        .add("hash", b.hash);
    addSession(core_, form);
    auto sent = postBody(core_, script);
    const std::string_view text = co_await sent;
    if (!marked(core_, script, text, "POSTUPDATETIME")) co_return;
    // The player logged out (or another one logged on) while it was on its
    // way: the reply belongs to a session that has ended.
    if (core_.g_str_GID != gid) co_return;
    for (const auto& r : records(core_, script, text, {1, 2, 3, 4, 5})) {
        core_.g_n_Rank_ShowQty = *r.integer(5);
        core_.g_n_VRoomAllow = *r.integer(4);
        const int64_t now = *r.integer64(1);
        core_.g_l_Time2ServerDelta = LocalSecondsSinceYear1() - now;
        core_.g_l_sec_DeltaInDay = TimeInSecond_Now() - *r.integer64(2);
        core_.g_f_Time2ReceiveUpdate = 0;
        core_.g_l_sec_TimeInServerFrom2016 = now;

        const int day = *r.integer(3);
        const int old = core_.g_n_LastOnlineDate;
        core_.g_nYDay = day;
        core_.g_n_LastOnlineDate = day;
        if (old != 0 && static_cast<int64_t>(day) - old == 1) {
            core_.g_n_Acc_OnlineDay += 1;
            if (core_.g_n_Acc_OnlineDay >= 2) core_.achievements().ACH_Trigger(10, 0, 1);
            if (core_.g_n_Acc_OnlineDay >= 7) core_.achievements().ACH_Trigger(10, 1, 1);
            if (core_.g_n_Acc_OnlineDay >= 30) core_.achievements().ACH_Trigger(10, 2, 1);
        } else if (day != old) {
            core_.g_n_Acc_OnlineDay = 0;
        }
    }
}

engine::Routine ServerClient::Post_TT() {
    const std::string script = "ttcheck_T2.php";
    auto* tt = core_.engine().component<qel_tt_work>();
    // Read the signed-in Twitter user's values now; they may change meanwhile.
    const std::string name = tt ? tt->g_str_User_Name : "";
    const std::string id = tt ? tt->g_str_User_ID : "";
    const std::string email = tt ? tt->g_str_email : "";
    const std::string location = tt ? tt->g_str_location : "";
    const std::string gender = tt ? tt->g_str_gender : "";
    Form form{{"username", name},    {"TTID", id},       {"email", email},
              {"country", location}, {"gender", gender}, {"hash", Md5Sum(id + core_.g_str_Key)}};
    // Outside the hash, as the session token is elsewhere: the access token
    // pair, by which the server asks Twitter whose logon this is.
    form.push_back({"acc_key", tt ? tt->g_str_AccTokenKey : ""});
    form.push_back({"acc_seckey", tt ? tt->g_str_AccTokenSecKey : ""});
    const std::string text = co_await post(core_, script, form);
    if (!marked(core_, script, text, "TTCHECK")) co_return;
    setText(core_, "tex_logon_msg", "");
    for (const auto& r : records(core_, script, text, {2, 3, 4, 5, 6, 11, 12, 13, 14, 16, 17, 18})) {
        const int64_t now = *r.integer64(16);
        if (stillInUse(now, *r.integer64(14), r.text(15))) {
            setText(core_, "tex_logon_msg", kInUse);
            continue;
        }
        if (!done(r.text(0))) continue;
        core_.g_l_Time2ServerDelta = LocalSecondsSinceYear1() - now;
        if (*r.integer(13) == 1) core_.g_n_ShowHardwareNeed = 0;
        core_.g_str_GID = r.text(1);
        sessionToken = r.text(19);
        core_.g_n_Score_Last = *r.integer(2);
        core_.g_n_Score_Highest = *r.integer(3);
        core_.g_n_Score_Last_A = *r.integer(4);
        core_.g_n_Score_Highest_A = *r.integer(5);
        core_.g_n_WorldRank = *r.integer(6);
        core_.g_str_Region = r.text(8);
        core_.g_n_Tips_Sec = *r.integer(11);
        core_.g_n_Ann_Sec = *r.integer(12);
        core_.g_n_Score_Challenge_Last = *r.integer(17);
        core_.g_n_Score_Challenge_Highest = *r.integer(18);
        core_.achievements().ACH_SET_ALL_Value(r.text(9));
        if (auto* mode = core_.engine().component<vn_mode_singleplayer>())
            mode->Set_Training_Data(r.text(10));

        core_.g_str_Username = name;
        core_.g_str_Email = email;
        core_.g_str_Country = location;
        core_.g_str_Gender = gender;
        if (core_.pgSet_btn_AccSetting) core_.pgSet_btn_AccSetting->SetActive(false);
        if (tt) {
            tt->g_lis_friends.clear();
            tt->g_b_FollowerRequest = true;
        }
        core_.engine().StartCoroutine(Get_Achieve(true, 0, core_.g_str_GID));
        core_.engine().StartCoroutine(
            core_.server().Get_Player_Rank("AC_High", core_.g_n_Score_Highest_A, "AC_HighTime"));
        core_.engine().StartCoroutine(core_.notices().Get_Notice());
        core_.engine().StartCoroutine(core_.notices().Get_Announce());
        core_.engine().StartCoroutine(Post_OSPID());
        // As after a name logon: the ladder scores were cleared at logout.
        core_.engine().StartCoroutine(core_.challengeRequests().Post_CheckLadderDone());
        core_.g_str_Menu_Cur = "3.9";
    }
}
