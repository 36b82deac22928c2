/*
 * Tests the simulated hoop and the central in front of it on a manual clock. Calls on the central
 * only queue their callbacks and poll delivers those that are due, so a test makes a call, moves
 * the clock, polls and then looks. A write reaches a powered, connected hoop at once; its
 * confirmation comes later. The last two tests use the hoop without a central: connectCentral
 * hands out the token that receiveWrite needs, and a notify sink collects the events.
 */
#include "platform/ble/sim_central.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class SimCentralTest : public ::testing::Test {
protected:
    void advance(double s) {
        clock.advance(s);
        central.poll();
    }
    // Initialised, connected to the hoop and subscribed, callbacks drained.
    void connect() {
        // The three requests go out back to back without waiting for their callbacks; the central
        // accepts them in this order.
        central.initialize(
            true, false, [] {}, nullptr);
        central.connectToPeripheral(hoop().config().address, nullptr, nullptr, nullptr, nullptr);
        // The long, upper-case UUIDs differ from the forms that discovery reports, so subscribing
        // here also relies on the central matching both.
        central.subscribeCharacteristicWithDeviceAddress(
            hoop().config().address, "0000FEE9-0000-1000-8000-00805F9B34FB",
            "D44BC439-ABFD-45A2-B575-925416129601", nullptr,
            [this](const std::string&, const std::string&, const ble::Bytes& v) {
                notifications.emplace_back(v.begin(), v.end());
            });
        // One millisecond is enough to drain the queue and stays far below the delay of a write
        // confirmation.
        advance(0.001);
    }
    // The callback keeps the bare pointer, so the vector has to live until the last poll that
    // could deliver a confirmation.
    void write(const std::string& text, std::vector<std::string>* confirmations) {
        central.writeCharacteristic(hoop().config().address, "0000FEE9-0000-1000-8000-00805F9B34FB",
                                    "D44BC439-ABFD-45A2-B575-925416129600",
                                    reinterpret_cast<const uint8_t*>(text.data()), text.size(), true,
                                    [confirmations](const std::string& ch) { confirmations->push_back(ch); });
    }
    ble::SimulatedHoop& hoop() { return central.hoop(); }

    // The clock and the log are declared before the central that uses them, so they are built
    // first and destroyed last.
    engine::ManualClock clock;
    std::vector<std::string> log;
    ble::SimCentral central{clock, [this](std::string_view l) { log.emplace_back(l); }};
    std::vector<std::string> notifications;
};

TEST_F(SimCentralTest, CallbacksComeFromPollNeverFromTheCall) {
    bool ready = false;
    central.initialize(
        true, false, [&] { ready = true; }, nullptr);
    EXPECT_FALSE(ready);
    central.poll();
    EXPECT_TRUE(ready);

    std::vector<std::string> found;
    // With an empty service list the scan still reports the hoop.
    central.scanForPeripheralsWithServices(
        {}, [&](const std::string& a, const std::string&) { found.push_back(a); }, nullptr, false, true, 255);
    EXPECT_TRUE(found.empty());
    central.poll();
    EXPECT_EQ(found, (std::vector<std::string>{hoop().config().address}));
}

// These forms differ from the app's own constants in length and case, which is what makes a
// tolerant comparison such as hoop::IsEqual necessary.
TEST_F(SimCentralTest, DiscoveryReportsTheShortServiceFormAndMixedCaseCharacteristics) {
    central.initialize(true, false, nullptr, nullptr);
    std::vector<std::pair<std::string, std::string>> seen;
    central.connectToPeripheral(
        hoop().config().address, nullptr, nullptr,
        [&](const std::string&, const std::string& s, const std::string& c) { seen.emplace_back(s, c); },
        nullptr);
    central.poll();
    EXPECT_NE(
        std::find(seen.begin(), seen.end(),
                  std::make_pair(std::string("FEE9"), std::string("D44BC439-abfd-45A2-b575-925416129600"))),
        seen.end());
    EXPECT_NE(
        std::find(seen.begin(), seen.end(),
                  std::make_pair(std::string("FEE9"), std::string("d44bc439-ABFD-45a2-B575-925416129601"))),
        seen.end());
    EXPECT_GT(seen.size(), 2u); // the generic services come too
}

TEST_F(SimCentralTest, WritesAreConfirmedAfterTheDelayAndNotAtAllOnceSwitchedOff) {
    connect();
    std::vector<std::string> confirmed;
    write("$TIM,5?", &confirmed);
    EXPECT_EQ(hoop().currentState().time, 5); // received at once
    // No confirmation after 10 ms but one after 21 ms, so the delay lies between the two.
    advance(0.01);
    EXPECT_TRUE(confirmed.empty());
    advance(0.011);
    EXPECT_EQ(confirmed, (std::vector<std::string>{"D44BC439-abfd-45A2-b575-925416129600"}));

    write("$TIM,4?", &confirmed);
    // Switching off drops the confirmation of a write that the hoop had already received.
    hoop().setPower(false); // before its confirmation is due
    advance(0.1);
    write("$TIM,3?", &confirmed);
    advance(0.1);
    EXPECT_EQ(confirmed.size(), 1u);
    // $TIM,5? and $TIM,4? arrived while the power was on; $TIM,3? came too late to count.
    EXPECT_EQ(hoop().currentState().writes, 2);

    // Back on, the old connection stays dead until a new one is made.
    hoop().setPower(true);
    write("$TIM,2?", &confirmed);
    advance(0.1);
    EXPECT_EQ(confirmed.size(), 1u);
    EXPECT_FALSE(hoop().currentState().connected);
}

TEST_F(SimCentralTest, NotificationsReachOnlyASubscribedCentralOfAPoweredHoop) {
    // A shot without a subscriber is lost, not stored for later.
    hoop().shot(2);
    connect();
    EXPECT_TRUE(notifications.empty()); // sent before the subscription
    // One notification carries one value, so two event texts sent together also arrive together
    // and are not split.
    hoop().notifyRaw("#SH1!#SHO,2!");
    hoop().rim(2);
    EXPECT_TRUE(notifications.empty());
    central.poll();
    EXPECT_EQ(notifications, (std::vector<std::string>{"#SH1!#SHO,2!", "#SH2!"}));
    hoop().setPower(false);
    hoop().shot(2);
    central.poll();
    EXPECT_EQ(notifications.size(), 2u);
}

TEST_F(SimCentralTest, StoppingTheScanInsideItsCallbackEndsIt) {
    central.addBystander("ZIZIR", "AA:00:00:00:00:01");
    central.addBystander("Speaker", "AA:00:00:00:00:02");
    central.initialize(true, false, nullptr, nullptr);
    std::vector<std::string> names;
    central.scanForPeripheralsWithServices(
        {},
        [&](const std::string&, const std::string& name) {
            names.push_back(name);
            // Stopping from inside the callback must hold back reports from the same scan that are
            // still to come. The expectation also needs ZIZIR to be reported before Speaker and
            // the hoop itself.
            if (name == "ZIZIR") central.stopScan();
        },
        nullptr, false, true, 255);
    // Two half-second steps give a scan that was not stopped time to show up.
    advance(0.5);
    advance(0.5);
    EXPECT_EQ(names, (std::vector<std::string>{"ZIZIR"}));
}

TEST_F(SimCentralTest, DisconnectAllDropsCallbacksStillQueued) {
    central.initialize(true, false, nullptr, nullptr);
    int characteristics = 0;
    central.connectToPeripheral(
        hoop().config().address, nullptr, nullptr,
        [&](const std::string&, const std::string&, const std::string&) { ++characteristics; }, nullptr);
    // The discovery callbacks are queued by now but not delivered; disconnecting has to discard
    // them, or they would reach a caller that has let go of the connection.
    central.disconnectAll();
    central.poll();
    EXPECT_EQ(characteristics, 0);
    EXPECT_FALSE(hoop().currentState().connected);
}

TEST(SimulatedHoop, FirmwareKeepsWhatTheDisplaysAndSpeakerShow) {
    engine::ManualClock clock;
    ble::SimulatedHoop hoop(clock);
    auto token = hoop.connectCentral();
    ASSERT_TRUE(token);
    auto send = [&](std::string_view text) {
        return hoop.receiveWrite(*token, "fee9", "d44bc439-abfd-45a2-b575-925416129600", text);
    };
    EXPECT_EQ(hoop.currentState().time, -1);
    // The first four texts set the displays and the sound. The rest have no value, an unknown
    // team, no number or no closing question mark: they are received, counted and logged, but
    // change nothing, so the time stays 60 and writes reaches 10.
    for (auto t : {"$TIM,60?", "$SCO,1,12?", "$SCO,2,7?", "$AUD,3?", "$?", "$SCO,3,9?", "$TIM,x?", "$TIM,-?",
                   "garbage", "$TIM,5"})
        EXPECT_TRUE(send(t));
    auto s = hoop.currentState();
    EXPECT_EQ(s.time, 60);
    EXPECT_EQ(s.score1, 12);
    EXPECT_EQ(s.score2, 7);
    EXPECT_EQ(s.sound, 3);
    EXPECT_EQ(s.writes, 10);
    EXPECT_EQ(hoop.commandLog().back(), "$TIM,5");
    // Clears time and scores back to -1 but leaves the last sound at 3.
    send("$END?");
    s = hoop.currentState();
    EXPECT_EQ(s.time, -1);
    EXPECT_EQ(s.score1, -1);
    EXPECT_EQ(s.score2, -1);
    EXPECT_EQ(s.sound, 3);
    // The wrong characteristic is not received.
    EXPECT_FALSE(hoop.receiveWrite(*token, "fee9", "d44bc439-abfd-45a2-b575-925416129601", "$TIM,1?"));
}

TEST(SimulatedHoop, ShooterMakesBasketsAtItsRateAndAccuracy) {
    engine::ManualClock clock;
    ble::SimulatedHoop hoop(clock);
    std::vector<std::string> events;
    hoop.addNotifySink([&](const std::string& v) { events.push_back(v); });
    hoop.setShooter(2.0, 0.75);
    // 80 steps of 0.25 s are 20 s, and 2 shots per second make 40 events, one for each attempt.
    for (int i = 0; i < 80; ++i) { // 20 s
        clock.advance(0.25);
        hoop.advance();
    }
    ASSERT_EQ(events.size(), 40u);
    const auto made = std::count(events.begin(), events.end(), "#SHO,2!");
    // An accuracy of 0.75 makes about 30 of 40 baskets; the wide bounds leave room for chance but
    // rule out hitting everything.
    EXPECT_GT(made, 20);
    EXPECT_LT(made, 40);
    for (auto& e : events)
        EXPECT_TRUE(e == "#SHO,2!" || e == "#SH1!" || e == "#SH2!") << e;
    // A rate of zero stops the shooter; at the old rate these 5 s would add 10 events.
    hoop.setShooter(0, 0);
    clock.advance(5);
    hoop.advance();
    EXPECT_EQ(events.size(), 40u);
}

} // namespace
