// TipsScreens: the main menu's ways into the tips, announcements and shop
// lists. Opening tips or announcements hides that kind's red spot and count
// and tells the server which item the player has seen last. The lists
// themselves are TipsAnnListAdapter and ShopListAdapter (app/lists/);
// handlers are registered under vn_core's names. Defined in
// app/tips/tips_screens.cpp.
#pragma once

namespace engine {
class Handlers;
} // namespace engine

class vn_core;

class TipsScreens {
public:
    explicit TipsScreens(vn_core& core) : core_(core) {}
    TipsScreens(const TipsScreens&) = delete;
    TipsScreens& operator=(const TipsScreens&) = delete;

    void RegisterHandlers(engine::Handlers& h);

    void onClick_pgMain_Tips();
    void onClick_pgMain_Announce();
    void onClick_pgMain_Shop();

private:
    vn_core& core_;
};
