// PushToast: a notification received while the app is in front, shown over
// the screen for a few seconds (the push client's system notification in
// this build). A tap on it opens the notification.
#pragma once

#include "engine/component.h"
#include "platform/push/push_wire.h"

namespace engine {
class Panel;
class Text;
} // namespace engine
class Vn_push_onesignal;

class PushToast : public engine::Component {
public:
    static constexpr float kShowSeconds = 4.0f;

    std::string_view typeName() const override { return "PushToast"; }
    void Bind(engine::SceneBinder& b) override;
    void RegisterHandlers(engine::Handlers& h) override;
    void Start() override;
    void Update() override;

    void show(const platform::push::Notification& n);

private:
    Vn_push_onesignal* push_ = nullptr;
    engine::Panel* push_panel_toast = nullptr;
    engine::Text* push_tex_toastTitle = nullptr;
    engine::Text* push_tex_toastBody = nullptr;
    platform::push::Notification shown_;
    float hideAt_ = 0;
};
