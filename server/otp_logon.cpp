/*
 * Logs a player on by a phone number proved with a one-time password. Opening the panel fetches a
 * session from the OTP service; the player opens that session's link, types the password received,
 * and a hash of it is checked by the same service. The verified number then goes to the game
 * server, which answers with a new or an existing account record. The steps hand over their
 * results in vn_core's fields, so each depends on the one before it.
 */
#include "server/otp_logon.h"

#include "server/picture_transfers.h"

#include "engine/commands.h"
#include "engine/scene.h"
#include "server/otp_replies.h"
#include "server/server_calls.h"

using namespace server_calls;

namespace {
// The first two are paths below the OTP service's base; the other two are scripts posted through
// the game server helpers.
constexpr const char* kSessionScript = "v1.7/auth_smart.php";
constexpr const char* kCheckScript = "v1.7/enquiry_smart.php";
constexpr const char* kLogRegScript = "post_sfactr_logreg.php";
constexpr const char* kProfileScript = "sfactr_updaterecord.php";
// What the logon by number is, for the rest of the logon.
constexpr int kLogonByNumber = 10;

// The service's reply body; "" when the exchange failed (with a log line).
class ServicePost {
public:
    // The request is made on construction; co_await then only waits for its reply.
    ServicePost(vn_core& c, std::string url, const Form& form)
        : core_(c), url_(std::move(url)), reply_(c.server().Http().post(url_, form)) {}
    bool await_ready() const noexcept { return reply_.await_ready(); }
    void await_suspend(engine::Routine::Handle h) noexcept { reply_.await_suspend(h); }
    std::string await_resume() {
        auto r = reply_.await_resume();
        // Only here does it differ from the wrapped reply: callers get the body alone and see a
        // failed exchange as an empty string.
        if (r.ok) return std::move(r.body);
        core_.log("OTP service " + url_ + " failed: " + r.error);
        return {};
    }

private:
    vn_core& core_;
    // Must stay declared before reply_: members are initialised in declaration order, and the post
    // reads url_.
    std::string url_;
    platform::http::PendingReply reply_;
};
} // namespace

void OtpLogon::Bind(engine::SceneBinder& b) {
// The scene name is the member's own name as text, so renaming a member changes which object is
// looked up.
#define BIND(w) b.bind(w, #w)
    BIND(sfactr_tex_msg_return);
    BIND(sfactr_btn_trigger);
    BIND(sfactr_btn_confirm);
    BIND(sfactr_btn_refresh);
    BIND(sfactr_btn_back);
    BIND(sfactr_if_otp);
    BIND(sfactr_tex_refno);
#undef BIND
}

void OtpLogon::RegisterHandlers(engine::Handlers& h) {
    auto on = [&](const char* name, void (OtpLogon::*fn)()) {
        // `fn` is captured by value because the handler outlives this function; `this` must
        // outlive the handlers.
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    on("onHome_BtnsFactr", &OtpLogon::onHome_BtnsFactr);
    on("onClick_sfactr_trigger", &OtpLogon::onClick_sfactr_trigger);
    on("onClick_sfactr_confirm", &OtpLogon::onClick_sfactr_confirm);
    on("onClick_sfactr_refresh", &OtpLogon::onClick_sfactr_refresh);
    on("onClick_sfactr_back", &OtpLogon::onClick_sfactr_back);
}

void OtpLogon::RegisterOperations(engine::Commands& commands) {
    commands.addOperation("vn_core.onHome_BtnsFactr", [this] { onHome_BtnsFactr(); });
    commands.addOperation("vn_core.Post_sfactr_init",
                          [this] { core_.engine().StartCoroutine(Post_sfactr_init()); });
    // The account lookup for the number held now (a script sets it first).
    commands.addOperation("vn_core.Post_sFactr_LogReg", [this] {
        // Reads the number when the operation runs, not when it is registered.
        core_.engine().StartCoroutine(Post_sFactr_LogReg(core_.g_str_sfactr_MSISDN));
    });
    commands.addOperation("vn_core.Post_sFactr_Info_Update",
                          [this] { core_.engine().StartCoroutine(Post_sFactr_Info_Update()); });
}

std::string OtpLogon::serviceUrl(const char* path) const {
    std::string base = core_.config().otpBase;
    // A base with or without its final slash gives the same address; an empty base is left alone,
    // so only the path remains.
    if (!base.empty() && base.back() != '/') base += '/';
    return base + path;
}

void OtpLogon::showRankBar() {
    if (core_.plpicrank_tex_rank)
        core_.plpicrank_tex_rank->text =
            core_.g_str_Username + "\n World Ranking: " + std::to_string(core_.g_n_WorldRank);
}

void OtpLogon::onHome_BtnsFactr() {
    // 1. A fresh panel.
    core_.g_b_sfactr_NewUser = false;
    core_.g_float_sfactr_countdown = 0;
    // Clears the last attempt, so neither its session nor its link or number can be used before
    // the new reply arrives.
    core_.g_str_sfactr_SessionID.clear();
    core_.g_str_sfactr_UserSideRefNo.clear();
    core_.g_str_sfactr_Whatsapplink.clear();
    core_.g_str_sfactr_MSISDN.clear();
    sfactr_tex_msg_return->text.clear();
    sfactr_if_otp->text.clear();
    sfactr_tex_refno->text.clear();
    core_.sfactr_tex_countdown->text.clear();
    // Hidden until Post_sfactr_init has a link for it to open.
    sfactr_btn_trigger->SetActive(false);
    // 2.
    core_.Reset_Value();
    // Set after Reset_Value, so the type stands whatever that call resets.
    core_.g_n_LogonType = kLogonByNumber;
    core_.engine().time().timeScale = 1;
    // 3.
    core_.gobj_panel_sfactr->SetActive(true);
    core_.engine().StartCoroutine(Post_sfactr_init());
}

engine::Routine OtpLogon::Post_sfactr_init() {
    const auto& cfg = core_.config();
    Form form{{"AppID", cfg.otpAppId}, {"SecretKey", cfg.otpSecretKey}};
    const std::string text = co_await ServicePost(core_, serviceUrl(kSessionScript), form);
    const auto session = server::readOtpSession(text);
    if (!session) {
        // The panel stays without reference number or link: refresh or wait.
        if (!text.empty()) core_.log("OTP service: session reply not read \"" + text.substr(0, 80) + "\"");
        co_return;
    }
    // Stored only once the whole reply was read: a refresh that fails leaves the earlier session,
    // number and link in place.
    core_.g_str_sfactr_SessionID = session->sessionId;
    core_.g_str_sfactr_UserSideRefNo = session->reference;
    core_.g_str_sfactr_Whatsapplink = session->link;
    sfactr_tex_refno->text = "Your request no. is <" + session->reference + ">.";
    core_.sfactr_tex_countdown->text = "(60s)";
    // The shown text and the counter restart together, for a refresh as for the first session.
    core_.g_float_sfactr_countdown = 0;
    sfactr_btn_trigger->SetActive(true);
}

void OtpLogon::onClick_sfactr_trigger() {
    core_.engine().services().OpenURL(core_.g_str_sfactr_Whatsapplink);
}

void OtpLogon::onClick_sfactr_confirm() {
    // Takes the text as it stands at the click; later typing does not change the password being
    // checked.
    core_.engine().StartCoroutine(Post_sfactr_checkPass(sfactr_if_otp->text));
}

void OtpLogon::onClick_sfactr_refresh() {
    // The earlier session stays in use until the new reply is read.
    core_.engine().StartCoroutine(Post_sfactr_init());
    core_.g_float_sfactr_countdown = 0;
}

// Only hides the panel. A request under way still finishes, and the fields are cleared when the
// panel is next opened.
void OtpLogon::onClick_sfactr_back() { core_.gobj_panel_sfactr->SetActive(false); }

// The password is taken by value, since a coroutine may outlive the caller's string.
engine::Routine OtpLogon::Post_sfactr_checkPass(std::string sOTP) {
    const auto& cfg = core_.config();
    // Md5Sum gives lower-case hex already.
    const std::string h = ServerClient::Md5Sum(cfg.otpHashPrefix + core_.g_str_sfactr_SessionID + sOTP);
    Form form{{"AppID", cfg.otpAppId}, {"SessionID", core_.g_str_sfactr_SessionID}, {"HashedOTP", h}};
    const std::string text = co_await ServicePost(core_, serviceUrl(kCheckScript), form);
    // After a failed exchange the text is empty and neither test matches, so the panel stays open
    // with its message unchanged.
    if (text.find("100") != std::string::npos) {
        if (const auto number = server::readVerifiedNumber(text)) {
            core_.g_str_sfactr_MSISDN = *number;
            core_.gobj_panel_sfactr->SetActive(false);
            core_.gobj_panel_main->SetActive(true);
            // Runs as a routine of its own, with the main panel already showing while the account
            // is looked up.
            core_.engine().StartCoroutine(Post_sFactr_LogReg(*number));
        } else {
            core_.log("OTP service: check reply without a number \"" + text.substr(0, 80) + "\"");
        }
    }
    if (text.find("200") != std::string::npos) sfactr_tex_msg_return->text = "OTP is incorrect.";
}

engine::Routine OtpLogon::Post_sFactr_LogReg(std::string sMSISDN) {
    core_.g_str_sfactr_MSISDN = sMSISDN;
    const std::string id = ServerClient::Convert_String2base64(sMSISDN);
    // The hash covers the Base64 text that is sent, not the plain number, followed by the key.
    Form form{{"ID", id}, {"hash", ServerClient::Md5Sum(id + core_.g_str_Key)}};
    const std::string text = co_await post(core_, kLogRegScript, form);
    if (server::hasMarker(text, "CREATERECORD")) {
        // Stays set past this logon: Post_sFactr_Info_Update clears it once the profile is
        // accepted, and so does opening the number panel afresh.
        core_.g_b_sfactr_NewUser = true;
        sFactr_record_new(text);
    }
    if (server::hasMarker(text, "GETRECORD_OK")) sFactr_record_existing(text);
    if (!server::hasMarker(text, "CREATERECORD")) (void)marked(core_, kLogRegScript, text, "GETRECORD_OK");
}

void OtpLogon::sFactr_record_new(const std::string& sMsgServer) {
    // Removes what an earlier account left behind, even if the reply then holds no usable record.
    core_.g_str_Username.clear();
    core_.g_str_Password.clear();
    core_.g_str_Email.clear();
    core_.g_str_Country.clear();
    core_.g_str_Gender.clear();
    if (!server::hasMarker(sMsgServer, "CREATERECORD")) return;
    for (const auto& r : records(core_, kLogRegScript, sMsgServer)) {
        // Fields of a new record: 0 the account id, 1 the name, 2 the session token.
        core_.g_str_GID = r.text(0);
        core_.g_str_Username = r.text(1);
        // The session token the server hands out with the new account.
        core_.server().sessionToken = r.text(2);
        core_.g_str_Region = "us";
        showRankBar();
        // Comes last, when the new account's id, name and token are in place.
        startEmptyAccount(core_);
    }
}

void OtpLogon::sFactr_record_existing(const std::string& sMsgServer) {
    if (!server::hasMarker(sMsgServer, "GETRECORD_OK")) return;
    auto& c = core_;
    for (const auto& r :
         records(c, kLogRegScript, sMsgServer, {3, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 19, 20})) {
        // 1, 2. The account record as the logon stores it; no presence check.
        c.server().TakeAccountRecord(r);
        // Name and token are set after the record is stored, so fields 23 and 24 have the last
        // word.
        c.g_str_Username = r.text(23);
        c.server().sessionToken = r.text(24);
        // 3.
        c.g_str_Menu_Cur = "3";
        // Saves once the record, name, token and menu are all set, so the saved state belongs to
        // this account.
        c.Game_Save();
        // 4.
        if (c.g_n_ImagePicker_SelectDone == 1) {
            // The picture file is named after the account id: id 1234 gives "1234.png".
            c.engine().StartCoroutine(c.server().IE_DownloadTexture(c.g_str_GID + ".png"));
            c.g_b_ReqGetNotice = true;
        }
        // 5. The logon's follow-ups. The ladder check is among them as after
        // a name logon: the ladder scores are cleared at logout, so without
        // it a player who entered a ladder would be offered the entry again.
        c.SData_addChild(false, "Get_Training", -99, -99, -99, "", "", "");
        // This call and the next read the id and the highest score from vn_core right here, so the
        // record must be stored before them.
        c.SData_addChild(true, "Get_Achieve", 0, -99, -99, c.g_str_GID, "", "");
        c.SData_addChild(false, "Get_Player_Rank", c.g_n_Score_Highest_A, -99, -99, "AC_High", "AC_HighTime",
                         "");
        c.SData_addChild(false, "Get_Notice", -99, -99, -99, "", "", "");
        c.SData_addChild(false, "Get_Announce", -99, -99, -99, "", "", "");
        c.SData_addChild(false, "Post_OSPID", -99, -99, -99, "", "", "");
        c.SData_addChild(false, "Post_CheckLadderDone", -99, -99, -99, "", "", "");
        // 6.
        showRankBar();
    }
}

engine::Routine OtpLogon::Post_sFactr_Info_Update() {
    auto& c = core_;
    Form form{{"GID", c.g_str_GID},
              {"username", c.g_str_Username},
              {"country", c.g_str_Country},
              {"gender", c.g_str_Gender},
              {"birthday", c.g_str_Birthday},
              {"imagepicked", std::to_string(c.g_n_ImagePicker_SelectDone)},
              {"hash", ServerClient::Md5Sum(c.g_str_GID + c.g_str_Key)}};
    // Adds the session to the form, so it must come before the post; the hash above covers only
    // the account id and the key.
    addSession(c, form);
    const std::string text = co_await post(c, kProfileScript, form);
    // Without the marker nothing changes: the form stays open and the player still counts as new.
    if (!marked(c, kProfileScript, text, "UPDATERECORD")) co_return;
    for (const auto& r : records(c, kProfileScript, text)) {
        const std::string& status = r.text(0);
        // Either value means the profile was accepted. Any other is logged, cut to 40 characters,
        // and its record skipped, which leaves the form open.
        if (status != "Done0" && status != "Done1") {
            c.log(std::string("server ") + kProfileScript + ": status \"" + status.substr(0, 40) + "\"");
            continue;
        }
        c.pictures().UploadPickedPicture();
        // The profile is complete: the next build of the main menu must not
        // open the account form again.
        c.g_b_sfactr_NewUser = false;
        c.gobj_panel_create_account->SetActive(false);
        showRankBar();
        // The same menu value as after an existing account's logon, so both ways end in the same
        // place.
        c.g_str_Menu_Cur = "3";
    }
}
