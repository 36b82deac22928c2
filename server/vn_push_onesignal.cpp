/*
 * Connects the push client's callbacks to the engine's log, the command list and a few public text
 * fields. Start registers and configures the client, and from then on the callbacks deliver events
 * while Update keeps asking for the ids. The callbacks share extraMessage, which holds just the
 * latest text, whereas received notifications are also collected in received_ until takeReceived
 * empties it. The callbacks capture this, so the component has to live as long as the client can
 * call them.
 */
#include "server/vn_push_onesignal.h"

#include <sstream>

#include "engine/commands.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "platform/push/push_client.h"
#include "server/push_texts.h"

using namespace platform::push;

// settings_ is declared before client_ and therefore initialised first; the client is built from
// the member because the parameter has already been moved from. Swapping the two declarations
// would break this.
Vn_push_onesignal::Vn_push_onesignal(PushSettings settings)
    : settings_(std::move(settings)),
      client_(std::make_unique<PushClient>(ClientSettings{settings_.base, settings_.stateFile})) {}

// Defined here because the header only forward-declares PushClient, and unique_ptr needs the
// complete type to delete it.
Vn_push_onesignal::~Vn_push_onesignal() = default;

void Vn_push_onesignal::RegisterFields(engine::Inspector& in) {
    in.add("Vn_push_onesignal.g_str_OSPID", &g_str_OSPID);
    in.add("Vn_push_onesignal.g_str_PuskToken", &g_str_PuskToken);
    in.add("Vn_push_onesignal.extraMessage", &extraMessage);
}

void Vn_push_onesignal::debug(const std::string& line) { engine().log().line(line); }

// The log sink, log level and consent setting come before init, so that they already apply while
// the client initialises. requiresUserPrivacyConsent is read once here; changing it later has no
// effect by itself.
void Vn_push_onesignal::Start() {
    extraMessage.clear();
    engine().addIoSource(client_.get());
    client_->setLogSink([this](std::string_view line) { engine().log().line(line); });
    client_->setLogLevel(LogLevel::Verbose, LogLevel::None);
    client_->setRequiresUserPrivacyConsent(requiresUserPrivacyConsent);
    // Only the first handler adds to received_; opened notifications and in-app clicks just
    // replace extraMessage and are logged.
    client_->init(settings_.appId, Handlers{[this](const Notification& n) { HandleNotificationReceived(n); },
                                            [this](const OpenedResult& r) {
                                                extraMessage = openedText(r.notification.body, r.actionId);
                                                debug(extraMessage);
                                            },
                                            [this](const InAppAction& a) {
                                                extraMessage = inAppClickedText(
                                                    a.clickName, a.clickUrl, a.firstClick, a.closesMessage);
                                                debug(extraMessage);
                                            }});
    client_->endInit();
    client_->setInFocusDisplaying(DisplayMode::Notification);

    // This observer and the two after it only write the change to the log and alter no field.
    client_->addPermissionObserver([this](const StateChange<PermissionState>& c) {
        debug("PERMISSION stateChanges.from.status: " + std::string(c.from.enabled ? "True" : "False") +
              ", stateChanges.to.status: " + (c.to.enabled ? "True" : "False"));
    });
    client_->addSubscriptionObserver([this](const StateChange<SubscriptionState>& c) {
        debug("SUBSCRIPTION stateChanges: from userId " + c.from.userId + " to userId " + c.to.userId +
              ", subscribed " + (c.to.subscribed ? "True" : "False"));
    });
    client_->addEmailSubscriptionObserver([this](const StateChange<EmailSubscriptionState>& c) {
        debug("EMAIL stateChanges.from.emailUserId: " + c.from.emailUserId +
              ", to.emailUserId: " + c.to.emailUserId);
    });
    const PermissionState permission = client_->permissionState();
    const SubscriptionState subscription = client_->subscriptionState();
    debug("pushState.hasPrompted: " + std::string(permission.hasPrompted ? "True" : "False") +
          ", subscribed: " + (subscription.subscribed ? "True" : "False"));

    // The three triggers are added and then removed again, the first by its own key and the other
    // two together, so none of them is left when Start ends.
    client_->addTrigger("key", std::string("value"));
    client_->addTriggers({{"key1", std::string("value1")}, {"key2", 2.0}});
    client_->removeTriggerForKey("key");
    client_->removeTriggersForKeys({"key1", "key2"});
    client_->pauseInAppMessages(false);

    // The name is copied into the returned callback because an answer may arrive after Start has
    // returned. An answer without an event is logged as "null".
    auto logAnswer = [this](const std::string& name) {
        return [this, name](const std::optional<OutcomeEvent>& e) {
            debug(name + " outcome answered: " + (e ? e->name : std::string("null")));
        };
    };
    client_->sendOutcome("normal_1");
    client_->sendOutcome("normal_2", logAnswer("normal_2"));
    client_->sendUniqueOutcome("unique_1");
    client_->sendUniqueOutcome("unique_2", logAnswer("unique_2"));
    client_->sendOutcomeWithValue("value_1", 3.2);
    client_->sendOutcomeWithValue("value_2", 3.2, logAnswer("value_2"));

    // Asking empties the list: after two notifications the first call prints notifications=2 and
    // their texts, and a second call straight after prints notifications=0.
    engine().commands().add("notifications", [this](engine::CommandContext& ctx) -> int {
        auto texts = takeReceived();
        ctx.out << "notifications=" << texts.size() << "\n";
        for (const auto& t : texts)
            ctx.out << "  " << t << "\n";
        return 0;
    });
}

void Vn_push_onesignal::Update() {
    // "none" doubles as the not-yet-known mark, so the asking stops once the callback has stored
    // another id. The token is stored in the same step and is not asked for separately.
    if (g_str_OSPID != "none") return;
    client_->idsAvailable([this](const std::string& playerId, const std::string& pushToken) {
        g_str_OSPID = playerId;
        g_str_PuskToken = pushToken;
        extraMessage = idsText(playerId, pushToken);
    });
}

void Vn_push_onesignal::HandleNotificationReceived(const Notification& n) {
    extraMessage = receivedText(n.body);
    debug("push notification received: " + n.body + " data: " + n.dataJson);
    // Title "Duel" with body "Your turn" is joined as "Duel: Your turn"; without a title the body
    // stands alone. oneLine is applied to the joined text, as the command prints one entry per
    // line.
    received_.push_back(oneLine(n.title.empty() ? n.body : n.title + ": " + n.body));
}

std::vector<std::string> Vn_push_onesignal::takeReceived() {
    auto out = std::move(received_);
    // Leaves the member definitely empty after the move, ready for the next batch.
    received_.clear();
    return out;
}
