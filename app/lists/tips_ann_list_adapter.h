// TipsAnnListAdapter: the tips and announcements list screen's adapter.
#pragma once

#include "engine/component.h"

class TipsAnnListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "TipsAnnListAdapter"; }
};
