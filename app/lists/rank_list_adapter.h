// RankListAdapter: the ranking list screen's adapter (world, country, friends).
#pragma once

#include "engine/component.h"

class RankListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "RankListAdapter"; }
};
