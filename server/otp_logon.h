// OtpLogon: the logon by a mobile number verified through the one-time-
// password service. It owns the verification panel's widgets and handlers,
// the two form posts to the service (a session, then the hashed password)
// and the two scripts of the app's server (the number's account: found or
// created; the new account's profile). Its handlers and operations are
// registered under vn_core's names ("vn_core.onHome_BtnsFactr"); the panel's
// 60-second countdown runs in vn_core's late work.
#pragma once

#include <string>

#include "engine/routine.h"

namespace engine {
class Button;
class Commands;
class Handlers;
class InputField;
class SceneBinder;
class Text;
} // namespace engine

class vn_core;

class OtpLogon {
public:
    explicit OtpLogon(vn_core& core) : core_(core) {}
    OtpLogon(const OtpLogon&) = delete;
    OtpLogon& operator=(const OtpLogon&) = delete;

    // Wiring, run from vn_core's Bind, RegisterHandlers and Start.
    void Bind(engine::SceneBinder& b);
    void RegisterHandlers(engine::Handlers& h);
    void RegisterOperations(engine::Commands& commands);

    // The home page's verification button: a fresh panel and a new session.
    void onHome_BtnsFactr();
    // Asks the service for a session and shows its reference number.
    engine::Routine Post_sfactr_init();
    void onClick_sfactr_trigger();
    void onClick_sfactr_confirm();
    void onClick_sfactr_refresh();
    void onClick_sfactr_back();
    // Has the service check the typed password; a verified number logs on.
    engine::Routine Post_sfactr_checkPass(std::string sOTP);
    // The number's account on the app's server: found, or created.
    engine::Routine Post_sFactr_LogReg(std::string sMSISDN);
    void sFactr_record_new(const std::string& sMsgServer);
    void sFactr_record_existing(const std::string& sMsgServer);
    // The new account's profile, from the account form.
    engine::Routine Post_sFactr_Info_Update();

    // The verification panel's widgets (its countdown text is vn_core's).
    engine::Text* sfactr_tex_msg_return = nullptr;
    engine::Button* sfactr_btn_trigger = nullptr;
    engine::Button* sfactr_btn_confirm = nullptr;
    engine::Button* sfactr_btn_refresh = nullptr;
    engine::Button* sfactr_btn_back = nullptr;
    engine::InputField* sfactr_if_otp = nullptr;
    engine::Text* sfactr_tex_refno = nullptr;

private:
    // The address of a script of the service under the configured base.
    std::string serviceUrl(const char* path) const;
    void showRankBar();

    vn_core& core_;
};
