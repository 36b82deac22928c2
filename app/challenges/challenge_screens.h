// ChallengeScreens: the offline challenge screen ("3.2"): the main menu's
// way in, the three tabs (world, friends, the player's own challenges) that
// refill vn_core's g_lis_DatPerson_World through the challenge requests,
// and the row taps that start a challenge, accept one or re-challenge. The
// rows themselves are drawn by OfflineListAdapter. Handlers are registered
// under vn_core's names.
#pragma once

#include <string>

namespace engine {
class Button;
class Handlers;
class SceneBinder;
struct Event;
} // namespace engine

class vn_core;
struct clsDat_Person;

class ChallengeScreens {
public:
    explicit ChallengeScreens(vn_core& core) : core_(core) {}
    ChallengeScreens(const ChallengeScreens&) = delete;
    ChallengeScreens& operator=(const ChallengeScreens&) = delete;

    void Bind(engine::SceneBinder& b);
    void RegisterHandlers(engine::Handlers& h);

    void onClick_pgMain_Offline();
    void onClick_pgOffline_Set_Player();
    void onClick_pgOffline_Set_Friends();
    void onClick_pgOffline_Set_Games();
    // The row's main button: "Challenge", "Accept", or nothing for the rest.
    void OnAddRemoveClickedOnChild(int row);
    // The row's re-challenge button ("ReC"): as a "Challenge" tap.
    void OnReChall(int row);

    // The identity text of a row's player and of the player himself.
    std::string RowIdentity(const clsDat_Person& p) const;
    std::string OwnIdentity() const;

    engine::Button* pgOL_btn_Sel_World = nullptr;
    engine::Button* pgOL_btn_Sel_Friend = nullptr;
    engine::Button* pgOL_btn_Sel_Game = nullptr;

private:
    void selectTab(int mode);
    void challenge(const clsDat_Person& p);
    const clsDat_Person* rowAt(int row) const;

    vn_core& core_;
};
