// ShopListAdapter: the shop list screen's adapter.
#pragma once

#include "engine/component.h"

class ShopListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "ShopListAdapter"; }
};
