// RankingLadderListAdapter: the ladder ranking list screen's adapter.
#pragma once

#include "engine/component.h"

class RankingLadderListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "RankingLadderListAdapter"; }
};
