// NetCoreWork: the room member roster: the five member slots of the current
// room and the refresh flag the room and match screens follow.
#pragma once

#include "engine/component.h"
#include "engine/inspector.h"

struct NetCoreWork_static {
    bool g_b_ReqUpdate = false;  // roster changed: the room and match screens rebuild
    int g_n_GameMode = 0;        // copy of the shell's game mode
};

class NetCoreWork : public engine::Component, public NetCoreWork_static {
public:
    std::string_view typeName() const override { return "NetCoreWork"; }
    void RegisterFields(engine::Inspector& in) override {
        in.add("NetCoreWork.g_b_ReqUpdate", &g_b_ReqUpdate);
        in.add("NetCoreWork.g_n_GameMode", &g_n_GameMode);
    }
    // Leave-room reset of the member slots.
    void Reset() {}
};
