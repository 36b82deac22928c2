// ChallengeRequests: vn_core's requests of the challenge and ladder
// endpoints: opening and answering a challenge, the won count (profile tab
// and periodic work), the opponents list and the player's own challenges
// (which refill vn_core's g_lis_DatPerson_World), the ladder entries and
// ladder challenges, and the ladder state after logon. Reached as
// vn_core::challengeRequests(); the queue's dispatcher starts them by their
// queue names. Defined in server/vn_core_challenges.cpp.
#pragma once

#include <string>

#include "engine/routine.h"

namespace engine {
class Commands;
} // namespace engine

class vn_core;

class ChallengeRequests {
public:
    explicit ChallengeRequests(vn_core& core) : core_(core) {}
    ChallengeRequests(const ChallengeRequests&) = delete;
    ChallengeRequests& operator=(const ChallengeRequests&) = delete;

    // Script operations (vn_core.Get_Challenge_Info, ...).
    void RegisterOperations(engine::Commands& ops);

    engine::Routine Post_Offline_Start();
    engine::Routine Post_Offline_End(std::string sSessionID, int nScoreB);
    engine::Routine Get_OfflineWin();
    engine::Routine Get_OfflineWin_Data();
    engine::Routine Get_OtherPlayerAC(std::string strRegion);
    engine::Routine Get_Challenge_Info();
    engine::Routine Post_LDAC_AC();
    engine::Routine Post_LDSB_AC();
    engine::Routine Post_LDAC_AC_ChallengeTo();
    engine::Routine Post_LDSB_ChallengeTo();
    engine::Routine Post_CheckLadderDone();

private:
    engine::Routine OfflineWin(bool profileTab);
    engine::Routine LadderEntry(bool arcade);
    engine::Routine LadderChallenge(bool arcade);

    vn_core& core_;
};
