// Vn_push_onesignal: the push-notification glue: registers with the push service and holds the player id it gives.
#pragma once

#include "engine/component.h"

class Vn_push_onesignal : public engine::Component {
public:
    std::string_view typeName() const override { return "Vn_push_onesignal"; }
};
