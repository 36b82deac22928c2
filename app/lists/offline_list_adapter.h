// OfflineListAdapter: the offline-challenge list screen's adapter.
#pragma once

#include "engine/component.h"

class OfflineListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "OfflineListAdapter"; }
};
