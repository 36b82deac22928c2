// Vn_push_onesignal: the push-notification glue. It starts the push client,
// learns the device's player id (asking every frame until it is known) and
// keeps it for the rest of the app ("none" until the service answers).
// Received, opened and in-app-clicked notifications only become a readable
// text in `extraMessage` and the debug log; headless, "notifications" lists
// the texts received since it was last asked.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/inspector.h"

namespace platform::push {
class PushClient;
struct Notification;
} // namespace platform::push

struct PushSettings {
    std::string base;  // the push service's root; empty: no service
    std::string appId; // the application id registered with the service
    std::filesystem::path stateFile;
};

class Vn_push_onesignal : public engine::Component {
public:
    explicit Vn_push_onesignal(PushSettings settings = {});
    ~Vn_push_onesignal() override;
    std::string_view typeName() const override { return "Vn_push_onesignal"; }
    void RegisterFields(engine::Inspector& in) override;
    void Start() override;
    void Update() override;

    platform::push::PushClient* client() { return client_.get(); }
    // The received notifications' texts since the last call.
    std::vector<std::string> takeReceived();

    std::string g_str_OSPID = "none";
    std::string g_str_PuskToken = "none";
    std::string extraMessage;
    bool requiresUserPrivacyConsent = false;

private:
    void HandleNotificationReceived(const platform::push::Notification& n);
    void debug(const std::string& line);

    PushSettings settings_;
    std::unique_ptr<platform::push::PushClient> client_;
    std::vector<std::string> received_;
};
