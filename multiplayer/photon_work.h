// PhotonWork: the room transport's message side: sends and receives the room messages of the current room.
#pragma once

#include "engine/component.h"

class PhotonWork : public engine::Component {
public:
    std::string_view typeName() const override { return "PhotonWork"; }
};
