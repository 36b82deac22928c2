// vn_mode_singleplayer: the single-player controller: screen set-up and the game step routines of arcade, single ball, training and the challenge modes, run in its late work. Filled by the play modes.
#pragma once

#include "engine/component.h"

class vn_mode_singleplayer : public engine::Component {
public:
    std::string_view typeName() const override { return "vn_mode_singleplayer"; }
};
