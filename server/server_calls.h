// Shared pieces of vn_core's endpoint routines (used by the server/ sources
// only): reading a reply and the widgets the replies write, found by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/vn_core.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/http/http_client.h"
#include "server/reply_reader.h"
#include "server/server_client.h"

namespace server_calls {

using platform::http::Form;

// Posts the form to the script on the base the work mode picks; awaited, it
// gives the reply body, or "" with a log line when the exchange failed:
//     const std::string text = co_await post(*this, script, form);
class PostedForm {
public:
    // The base the work mode picks, or the production base whatever the mode.
    enum class Base { WorkMode, Production };
    PostedForm(vn_core& c, std::string script, const Form& form, Base base = Base::WorkMode)
        : core_(c), script_(std::move(script)), reply_(send(c, script_, form, base)) {}
    bool await_ready() const noexcept { return reply_.await_ready(); }
    void await_suspend(engine::Routine::Handle h) noexcept { reply_.await_suspend(h); }
    std::string await_resume() {
        auto r = reply_.await_resume();
        if (r.ok) return std::move(r.body);
        core_.log("server " + script_ + " failed: " + r.error);
        return {};
    }

private:
    static platform::http::PendingReply send(vn_core& c, const std::string& script, const Form& form,
                                             Base base) {
        if (base == Base::Production) return c.server().Http().post(c.server().ServerUrl(script, true), form);
        auto& url = c.server().buffers().url;
        c.server().ServerUrlInto(url, script);
        return c.server().Http().post(url, form);
    }

    vn_core& core_;
    std::string script_;
    platform::http::PendingReply reply_;
};

inline PostedForm post(vn_core& c, std::string script, const Form& form) {
    return PostedForm(c, std::move(script), form);
}

// As post, on the production base whatever the work mode.
inline PostedForm productionPost(vn_core& c, std::string script, const Form& form) {
    return PostedForm(c, std::move(script), form, PostedForm::Base::Production);
}

// The lean form of post for requests sent often (the heartbeat): the body
// is the one a FormWriter wrote into c.server().buffers().body, the script a
// name that outlives the request, and the reply text is read in place, valid
// while this object lives; so keep it as a named object:
//     auto sent = postBody(core, "postupdatetime_T5.php");
//     const std::string_view text = co_await sent;
// The text is "" with a log line when the exchange failed.
class PostedBody {
public:
    PostedBody(vn_core& c, std::string_view script) : core_(c), script_(script), reply_(send(c, script)) {}
    bool await_ready() const noexcept { return reply_.await_ready(); }
    void await_suspend(engine::Routine::Handle h) noexcept { reply_.await_suspend(h); }
    std::string_view await_resume() {
        const auto& r = reply_.peek();
        if (r.ok) return r.body;
        core_.log("server " + std::string(script_) + " failed: " + r.error);
        return {};
    }

private:
    static platform::http::PendingReply send(vn_core& c, std::string_view script) {
        auto& b = c.server().buffers();
        c.server().ServerUrlInto(b.url, script);
        return c.server().Http().postEncoded(b.url, b.body);
    }

    vn_core& core_;
    std::string_view script_;
    platform::http::PendingReply reply_;
};

inline PostedBody postBody(vn_core& c, std::string_view script) { return PostedBody(c, script); }

// True when the reply carries the marker; a log line for a reply that
// came but is not recognised.
inline bool marked(vn_core& c, std::string_view script, std::string_view text, std::string_view marker) {
    if (server::hasMarker(text, marker)) return true;
    if (!text.empty())
        c.log("server " + std::string(script) + ": no " + std::string(marker) + " in reply \"" +
              std::string(text.substr(0, 80)) + "\"");
    return false;
}

// The records of a reply, with a log line when reading stopped early.
inline std::vector<server::ReplyRecord> records(vn_core& c, std::string_view script, std::string_view text,
                                                const std::vector<size_t>& integerChildren = {}) {
    auto rr = server::readRecords(text, integerChildren);
    if (!rr.problem.empty()) c.log("server " + std::string(script) + " reply dropped from " + rr.problem);
    return std::move(rr.records);
}

// The session token as one field after the ones a script names (none before
// a logon).
// A new account starts empty: the main menu, no game, no scores, rank or
// seen markers, and every training level after the first locked.
inline void startEmptyAccount(vn_core& c) {
    c.g_str_Menu_Cur = "3";
    c.g_n_GameMode = -1;
    c.g_n_Score_Last = c.g_n_Score_Highest = c.g_n_Score_Last_A = c.g_n_Score_Highest_A = 0;
    c.g_n_Score_Challenge_Last = c.g_n_Score_Challenge_Highest = 0;
    c.g_n_WorldRank = c.g_n_Tips_Sec = c.g_n_Ann_Sec = 0;
    for (size_t i = 1; i < c.g_lis_DAT_Training.size(); ++i) {
        c.g_lis_DAT_Training[i].nPass = 0;
        if (auto* b = c.g_lis_DAT_Training[i].btn_trigger) b->interactable = false;
    }
    // A new account reports its push id as a logon does, so the messages of
    // a challenge reach the player before the next logon.
    c.SData_addChild(false, "Post_OSPID", -99, -99, -99, "", "", "");
}

inline void addSession(const vn_core& c, Form& form) {
    if (!c.server().sessionToken.empty()) form.push_back({"session", c.server().sessionToken});
}
inline void addSession(const vn_core& c, platform::http::FormWriter& form) {
    if (!c.server().sessionToken.empty()) form.add("session", c.server().sessionToken);
}

template <class T> T* widget(vn_core& c, std::string_view name) {
    return c.engine().hasScene() ? c.engine().scene().findAs<T>(name) : nullptr;
}

inline void setText(vn_core& c, std::string_view name, const std::string& text) {
    if (auto* t = widget<engine::Text>(c, name)) t->text = text;
}

} // namespace server_calls
