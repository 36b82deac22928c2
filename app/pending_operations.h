// PendingOperations: operations of vn_core's subsystems that are not built
// yet (the unattended AI host, the ranking,
// challenge, notice and room requests, ...). Until their owners land, each
// does nothing, so the frame work can call every step in its order; the
// issues that build them fill these in or move them to their own class.
#pragma once

#include <string>

#include "app/records.h"
#include "engine/routine.h"

class PendingOperations {
public:
    // The unattended AI host.
    void AI_Stage_Update() {}
    void AI_Reconnect() {}
    // Stop from the pause panel during a room match: tell the room the game
    // ended unfinished (the roster's message "100").
    void Send2All_Back2ChatRoom_UnfinishedGame() {}
    // Requests of the room endpoints.
    engine::Routine Get_VRoom() { co_return; }
    engine::Routine Get_RmInPlaying() { co_return; }
};
