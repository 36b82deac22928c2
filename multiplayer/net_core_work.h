// NetCoreWork: the room member roster: the five member slots of the current room and the refresh flag.
#pragma once

#include "engine/component.h"

class NetCoreWork : public engine::Component {
public:
    std::string_view typeName() const override { return "NetCoreWork"; }
};
