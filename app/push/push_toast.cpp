/*
 * Shows a push notification in a panel and takes it down again by time or by tap. Start registers
 * show() with the push client, so Bind must have found that component first. show() stores the
 * notification and a hide time, which the tap handler and Update use later.
 */
#include "app/push/push_toast.h"

#include "engine/engine.h"
#include "engine/handlers.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "platform/push/push_client.h"
#include "server/vn_push_onesignal.h"

void PushToast::Bind(engine::SceneBinder& b) {
    push_ = engine().component<Vn_push_onesignal>();
    if (!push_) b.fail("the push toast needs Vn_push_onesignal");
    b.bind(push_panel_toast, "push_panel_toast");
    b.bind(push_tex_toastTitle, "push_tex_toastTitle");
    b.bind(push_tex_toastBody, "push_tex_toastBody");
}

void PushToast::RegisterHandlers(engine::Handlers& h) {
    h.add("onClick_push_Toast", [this](const engine::Event&) {
        push_panel_toast->SetActive(false);
        push_->client()->open(shown_, "");
    });
}

void PushToast::Start() {
    push_->client()->setPresenter([this](const platform::push::Notification& n) { show(n); });
}

void PushToast::show(const platform::push::Notification& n) {
    // Kept as a member because the tap comes later; a newer notification replaces it and restarts
    // the display time.
    shown_ = n;
    push_tex_toastTitle->text = n.title.empty() ? "Notification" : n.title;
    push_tex_toastBody->text = n.body;
    push_panel_toast->SetActive(true);
    // If shown at 10.0, the panel goes in the first Update at 14.0 or later.
    hideAt_ = engine().time().unscaledTime + kShowSeconds;
}

void PushToast::Update() {
    if (push_panel_toast->activeSelf() && engine().time().unscaledTime >= hideAt_)
        push_panel_toast->SetActive(false);
}
