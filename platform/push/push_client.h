// The app's push-notification client. It registers the device with the push
// service under the application id, learns the player id and push token,
// and holds one long poll with the device's cursor. The network runs on a
// helper thread; everything the app sees (ids, notifications, state changes,
// outcome answers) is handed over in poll(), which the engine calls at the
// start of every frame (it is an I/O source), so every callback runs on the
// main thread and nothing blocks a frame.
//
// Delivery: the helper thread takes one batch at a time and asks for the
// next only after the main thread has handed the batch to the app; the
// cursor sent with that poll acknowledges it. A reply cut mid-way is
// dropped and polled again with the same cursor, so nothing is lost and
// nothing is handed over twice. With a state file the device's ids and
// cursor survive a restart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/io_source.h"
#include "platform/push/push_wire.h"

namespace platform::push {

enum class LogLevel { None, Fatal, Error, Warn, Info, Debug, Verbose };
// How a notification that arrives while the app is in front is shown.
enum class DisplayMode { None, InAppAlert, Notification };

struct PermissionState {
    bool hasPrompted = false;
    bool enabled = false;
};
struct SubscriptionState {
    bool subscribed = false;
    std::string userId;
    std::string pushToken;
};
struct EmailSubscriptionState {
    bool subscribed = false;
    std::string emailUserId;
    std::string emailAddress;
};
template <class State> struct StateChange {
    State from;
    State to;
};

// A notification the user opened: `actionId` names the action button
// tapped, empty for a tap on the notification itself.
struct OpenedResult {
    Notification notification;
    std::string actionId;
};
struct InAppAction {
    std::string clickName;
    std::string clickUrl;
    bool firstClick = false;
    bool closesMessage = false;
};
struct OutcomeEvent {
    std::string name;
    bool unique = false;
    double weight = 0;
    int64_t timestamp = 0; // seconds since the epoch
};

struct Handlers {
    std::function<void(const Notification&)> received;
    std::function<void(const OpenedResult&)> opened;
    std::function<void(const InAppAction&)> inAppClicked;
};

struct ClientSettings {
    std::string base;                // the service's root, "http://127.0.0.1:PORT/"
    std::filesystem::path stateFile; // the device's ids and cursor; empty: kept in memory
    int pollWaitSeconds = 25;        // how long the service may hold a poll
    double retrySeconds = 1.0;       // the pause after a failed exchange
};

using TriggerValue = std::variant<std::string, double>;

class PushClient final : public engine::IoSource {
public:
    explicit PushClient(ClientSettings settings);
    ~PushClient() override; // stops the helper thread
    PushClient(const PushClient&) = delete;
    PushClient& operator=(const PushClient&) = delete;

    // Lines at or above `logLevel` go to the log sink; nothing is shown on
    // screen in this build whatever `visualLevel` says.
    void setLogLevel(LogLevel logLevel, LogLevel visualLevel);
    void setLogSink(std::function<void(std::string_view)> sink);
    // With consent required, the device registers only once consent is given.
    void setRequiresUserPrivacyConsent(bool required);
    void provideUserConsent(bool granted);

    void init(std::string appId, Handlers handlers);
    void endInit(); // starts talking to the service

    void setInFocusDisplaying(DisplayMode mode);
    DisplayMode inFocusDisplaying() const;
    // The system notification of this build: called for each notification
    // received while the display mode is Notification.
    void setPresenter(std::function<void(const Notification&)> present);
    // The user tapped a presented notification (or one of its buttons).
    void open(const Notification& n, std::string actionId);
    // An in-app message was clicked.
    void clickInApp(const InAppAction& action);

    void addPermissionObserver(std::function<void(const StateChange<PermissionState>&)> fn);
    void addSubscriptionObserver(std::function<void(const StateChange<SubscriptionState>&)> fn);
    void addEmailSubscriptionObserver(std::function<void(const StateChange<EmailSubscriptionState>&)> fn);
    PermissionState permissionState() const;
    SubscriptionState subscriptionState() const;

    // Answers once, in a later poll(), when the device has its ids; a newer
    // call replaces an unanswered one.
    void idsAvailable(std::function<void(const std::string& playerId, const std::string& pushToken)> fn);

    void addTrigger(const std::string& key, TriggerValue value);
    void addTriggers(const std::map<std::string, TriggerValue>& triggers);
    void removeTriggerForKey(const std::string& key);
    void removeTriggersForKeys(const std::vector<std::string>& keys);
    std::optional<TriggerValue> triggerValueForKey(const std::string& key) const;
    const std::map<std::string, TriggerValue>& triggers() const { return triggers_; }
    void pauseInAppMessages(bool paused);
    bool inAppMessagesPaused() const { return inAppPaused_; }

    // Outcome events; each answers in a later poll(). A unique outcome sent
    // again in the same run answers with nothing.
    using OutcomeAnswer = std::function<void(const std::optional<OutcomeEvent>&)>;
    void sendOutcome(const std::string& name, OutcomeAnswer answer = {});
    void sendUniqueOutcome(const std::string& name, OutcomeAnswer answer = {});
    void sendOutcomeWithValue(const std::string& name, double value, OutcomeAnswer answer = {});

    void poll() override;
    // True while a registration runs; a held long poll is not an exchange
    // the app waits for.
    bool inFlight() const override;
    void waitForProgress(double seconds) override;

private:
    void log(LogLevel level, const std::string& line);
    void startWorkerIfReady();
    void launchWorker();

    struct Worker;
    ClientSettings settings_;
    std::unique_ptr<Worker> worker_;
    bool workerWanted_ = false; // the helper thread starts at the next poll
    std::function<void(std::string_view)> sink_;
    LogLevel logLevel_ = LogLevel::Warn;
    bool consentRequired_ = false;
    bool consentGiven_ = false;
    bool initEnded_ = false;
    std::string appId_;
    Handlers handlers_;
    DisplayMode displayMode_ = DisplayMode::InAppAlert;
    std::function<void(const Notification&)> presenter_;
    std::vector<std::function<void(const StateChange<PermissionState>&)>> permissionObservers_;
    std::vector<std::function<void(const StateChange<SubscriptionState>&)>> subscriptionObservers_;
    std::vector<std::function<void(const StateChange<EmailSubscriptionState>&)>> emailObservers_;
    PermissionState permission_;
    SubscriptionState subscription_;
    std::function<void(const std::string&, const std::string&)> idsAnswer_;
    std::map<std::string, TriggerValue> triggers_;
    bool inAppPaused_ = false;
    std::vector<std::string> uniqueOutcomesSent_;
    std::vector<std::function<void()>> answers_; // outcome answers due in the next poll()
};

} // namespace platform::push
