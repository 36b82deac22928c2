// achlistadapter: the achievement list screen's adapter: one row per catalog entry.
#pragma once

#include "engine/component.h"

class achlistadapter : public engine::Component {
public:
    std::string_view typeName() const override { return "achlistadapter"; }
};
