// Vn_push_onesignal: the push-notification glue: registers with the push
// service and holds the player id it gives ("none" until it answers).
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/inspector.h"

class Vn_push_onesignal : public engine::Component {
public:
    std::string_view typeName() const override { return "Vn_push_onesignal"; }
    void RegisterFields(engine::Inspector& in) override { in.add("Vn_push_onesignal.g_str_OSPID", &g_str_OSPID); }
    std::string g_str_OSPID = "none";
};
