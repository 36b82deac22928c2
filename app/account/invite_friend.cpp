// The invite-friend pop-up: a WhatsApp click-to-chat address with the typed
// number and an invitation that names both store pages.
#include "app/vn_core.h"
#include "engine/engine.h"

namespace {
// Percent-escapes everything but the unreserved characters of an address.
std::string escapeQuery(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : s) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
            ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// The number goes into the address's path: only its digits are kept, so a
// typed text can never change where the address leads.
std::string phoneDigits(const std::string& typed) {
    std::string digits;
    for (char ch : typed)
        if (ch >= '0' && ch <= '9') digits += ch;
    return digits;
}
} // namespace

void vn_core::onclick_OpenInviteFriendPanel() { gobj_panel_InviteFriend->SetActive(true); }
void vn_core::onclick_InviteFriendReturn() { gobj_panel_InviteFriend->SetActive(false); }
void vn_core::onClick_InviteFriendReset() { pgFriend_InputMobileNum->text.clear(); }

void vn_core::onClick_InviteFriend() {
    std::string text = "Let's play this game \nGoogle Play Link:" + config_.storeUrl +
                       " \n App Store Link:" + config_.storeUrl;
    engine().services().OpenURL("https://wa.me/" + phoneDigits(pgFriend_InputMobileNum->text) +
                                "?text=" + escapeQuery(text));
}
