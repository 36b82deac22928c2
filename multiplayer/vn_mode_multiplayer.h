// vn_mode_multiplayer: the multiplayer controller: room creation, listing and joining, the match flow and the
// virtual players, run in its frame work.
#pragma once

#include "engine/component.h"

class vn_mode_multiplayer : public engine::Component {
public:
    std::string_view typeName() const override { return "vn_mode_multiplayer"; }
};
