// qel_fb_work: the Facebook glue: linking the account and sharing.
#pragma once

#include "engine/component.h"

class qel_fb_work : public engine::Component {
public:
    std::string_view typeName() const override { return "qel_fb_work"; }
};
