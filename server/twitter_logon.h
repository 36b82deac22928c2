// TwitterLogon: vn_core's Twitter logon. The logon page's Twitter button
// (`TT_Logon`) resets the account state and has the Twitter glue sign the
// user in; the watch (`Check_TT_Login`, every frame) counts while the
// platform works, shows "Waiting...( n )", and once the user is known asks
// the app's server for the account (`Post_TT`) and the user's picture
// (`Post_Get_TT_Profile_Image`). Registered under vn_core's names
// ("vn_core.TT_Logon").
#pragma once

namespace engine {
class Commands;
}

class vn_core;

class TwitterLogon {
public:
    explicit TwitterLogon(vn_core& core) : core_(core) {}
    TwitterLogon(const TwitterLogon&) = delete;
    TwitterLogon& operator=(const TwitterLogon&) = delete;

    void RegisterOperations(engine::Commands& commands);

    void TT_Logon();
    void Check_TT_Login();
    // Facebook has no logon in this app.
    void Check_FB_Login() {}

private:
    vn_core& core_;
};
