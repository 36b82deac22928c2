// PhotonCore: the room transport's connection to the room service: lobby,
// rooms, actor numbers and connection callbacks.
#pragma once

#include "engine/component.h"

class PhotonCore : public engine::Component {
public:
    std::string_view typeName() const override { return "PhotonCore"; }
    // Leaves the online room the player is in, if any.
    void LeaveRoom() {}
};
