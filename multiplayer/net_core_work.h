// NetCoreWork: the room member roster: the five member slots of the current
// room and the refresh flag the room and match screens follow. The offline
// challenge screen shares the first two slots: the player and the replayed
// opponent, whose running score is slot 1's nScore.
#pragma once

#include <string>
#include <vector>

#include "app/records.h"
#include "engine/component.h"
#include "engine/inspector.h"

// One member slot, with the values a new slot gets.
struct clsRoomMember {
    bool bReqUpdate = false;
    bool bUse = false;  // the slot holds a member
    int nCarPos = 0;    // the slot's index; -1 once the member is removed
    std::string strUID; // the member's room id
    std::string strStatus = "Wait";
    std::string strName;
    int nHost = 0;
    int nSelCar = 0;
    std::string ParticipantId = "none";
    int nRunCount = 0;
    std::string strEquip;
    int nStatus = 0; // 0 in the room, 1 ready, 2 playing, 4 finished
    int nRank = -1;
    int nScore = 0; // the member's score in the current match
    std::string strStatistics;
    int nGameVersion = 100;
    std::string sURL;
    Picture Tex2D;
    Picture spr_pic;
};

inline std::vector<clsRoomMember> NewRoomMemberSlots() {
    std::vector<clsRoomMember> slots(5);
    for (int i = 0; i < 5; ++i)
        slots[static_cast<size_t>(i)].nCarPos = i;
    return slots;
}

struct NetCoreWork_static {
    std::vector<clsRoomMember> g_lis_RoomMemeber = NewRoomMemberSlots(); // the five slots
    bool g_b_ReqUpdate = false; // roster changed: the room and match screens rebuild
    int g_n_GameMode = 0;       // copy of the shell's game mode
    int g_n_Stage = 0;          // room stage: 0 not in a room, 1 in the room, 3 in a match
};

class NetCoreWork : public engine::Component, public NetCoreWork_static {
public:
    std::string_view typeName() const override { return "NetCoreWork"; }
    void RegisterFields(engine::Inspector& in) override {
        in.add("NetCoreWork.g_b_ReqUpdate", &g_b_ReqUpdate);
        in.add("NetCoreWork.g_n_GameMode", &g_n_GameMode);
        in.add("NetCoreWork.g_n_Stage", &g_n_Stage);
        in.add("NetCoreWork.g_lis_RoomMemeber[0].nScore", &g_lis_RoomMemeber[0].nScore);
        in.add("NetCoreWork.g_lis_RoomMemeber[1].nScore", &g_lis_RoomMemeber[1].nScore);
    }
    // Leave-room reset of the member slots.
    void Reset() {}
};
