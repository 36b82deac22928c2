// The invite-friend pop-up: a WhatsApp click-to-chat address with the typed
// number and an invitation that names both store pages.
#include "app/account/account_screens.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "platform/http/http_client.h"

namespace {
// The number goes into the address's path: only its digits are kept, so a
// typed text can never change where the address leads.
std::string phoneDigits(const std::string& typed) {
    std::string digits;
    for (char ch : typed)
        if (ch >= '0' && ch <= '9') digits += ch;
    return digits;
}
} // namespace

void AccountScreens::onclick_OpenInviteFriendPanel() { core_.gobj_panel_InviteFriend->SetActive(true); }
void AccountScreens::onclick_InviteFriendReturn() { core_.gobj_panel_InviteFriend->SetActive(false); }
void AccountScreens::onClick_InviteFriendReset() { pgFriend_InputMobileNum->text.clear(); }

void AccountScreens::onClick_InviteFriend() {
    std::string text = "Let's play this game \nGoogle Play Link:" + core_.config().storeUrl +
                       " \n App Store Link:" + core_.config().appStoreUrl;
    core_.engine().services().OpenURL("https://wa.me/" + phoneDigits(pgFriend_InputMobileNum->text) +
                                      "?text=" + platform::http::percentEncode(text));
}
