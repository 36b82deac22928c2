// qel_tt_work: the Twitter glue: logon, followers and sharing.
#pragma once

#include "engine/component.h"

class qel_tt_work : public engine::Component {
public:
    std::string_view typeName() const override { return "qel_tt_work"; }
};
