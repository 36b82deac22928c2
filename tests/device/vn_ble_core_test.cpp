// The hoop link in a headless engine against the in-process simulated hoop:
// finding and connecting, turning notifications into shot events, serving
// the display requests through the confirmed queue, losing the hoop and the
// restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/hoop_protocol.h"
#include "link_fixture.h"

namespace {

using namespace std::string_literals;

class LinkTest : public LinkFixture {
protected:
    // Compares whole commands, so "$TIM,7?" is not counted for "$TIM,70?". The log is counted from
    // its start, with repeated writes of one text counted separately.
    size_t received(const std::string& command) const {
        const auto& l = sim->hoop().commandLog();
        return static_cast<size_t>(std::count(l.begin(), l.end(), command));
    }
    // Runs frames until the hoop has been sent `command` (at least once).
    bool runUntilReceived(const std::string& command, double seconds = 1.0) {
        // Looks at the whole log, so a command the hoop got before this call ends the wait at
        // once.
        return runUntil([&] { return received(command) > 0; }, seconds);
    }
    // The order is hit 1, hit 2, vib 1, vib 2. The expected vectors in the tables below depend on
    // it.
    std::vector<bool> shots() const {
        return {link->g_b_Shot1_Hit, link->g_b_Shot2_Hit, link->g_b_Shot1_Vib, link->g_b_Shot2_Vib};
    }
};

TEST_F(LinkTest, StartUpScansConnectsAndSubscribesWithinThreeSeconds) {
    start();
    EXPECT_EQ(link->g_lis_SendBuff.size(), 30u);
    std::vector<std::string> statusLines;
    const bool up = runUntil(
        [&] {
            // Notes a status only when it differs from the last one noted, so the list is the
            // sequence of texts and not one entry per frame. The empty text before the scan is its
            // first entry.
            if (statusLines.empty() || statusLines.back() != link->g_str_MsgStatus)
                statusLines.push_back(link->g_str_MsgStatus);
            return link->g_n_BluetoothConnect == 1;
        },
        3.0);
    ASSERT_TRUE(up);
    EXPECT_EQ(statusLines,
              (std::vector<std::string>{"", "Scanning...", "Connecting...", "Connected. (Sucessful)"}));
    EXPECT_TRUE(link->_connected);
    EXPECT_EQ(link->_deviceAddress, sim->hoop().config().address);
    EXPECT_EQ(link->g_n_BluetoothReady_Recv, 1);
    EXPECT_EQ(link->g_n_BluetoothReady_Send, 1);
    EXPECT_EQ(link->_state, States::Subscribe); // until the first notification
    EXPECT_TRUE(sim->subscribed());
    EXPECT_FALSE(sim->scanning());
}

TEST_F(LinkTest, LookAlikeNamesAreRefused) {
    // Same letters in capitals, lower case, or split: never the hoop.
    ble::HoopConfig config;
    // The link looks for "Zizir". None of the three names holds exactly that text: one is in
    // capitals, one in lower case and one has a space inside.
    config.name = "ZIZIR-Hoop";
    start(config, [](ble::SimCentral& c) {
        c.addBystander("zizir", "AA:00:00:00:00:01");
        c.addBystander("Ziz ir", "AA:00:00:00:00:02");
    });
    // Three seconds is the time in which the start-up test expects a complete connection, so a
    // name wrongly accepted would have shown by now.
    run(3.0);
    EXPECT_EQ(link->_state, States::Scan);
    EXPECT_EQ(link->_deviceAddress, "");
    EXPECT_EQ(link->g_n_BluetoothConnect, -2);
    EXPECT_TRUE(sim->scanning());
}

TEST_F(LinkTest, TheHoopIsFoundAmongLookAlikes) {
    start({}, [](ble::SimCentral& c) { c.addBystander("ZIZIR", "AA:00:00:00:00:01"); });
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == 1; }, 3.0));
    EXPECT_EQ(link->_deviceAddress, sim->hoop().config().address);
}

TEST_F(LinkTest, ServiceAndCharacteristicsMatchInEveryFormAndCase) {
    // The table mixes the short service id with its full 128-bit form, which is the short one
    // placed in the Bluetooth base UUID, and mixes upper and lower case within one id. All of them
    // must lead to the same match.
    struct Case {
        std::string service, write, notify;
    } cases[] = {
        {"fee9", "d44bc439-abfd-45a2-b575-925416129600", "d44bc439-abfd-45a2-b575-925416129601"},
        {"FEE9", "D44BC439-ABFD-45A2-B575-925416129600", "D44BC439-ABFD-45A2-B575-925416129601"},
        {"0000FEE9-0000-1000-8000-00805F9B34FB", "D44bc439-ABFD-45a2-b575-925416129600",
         "d44BC439-abfd-45A2-B575-925416129601"},
        {"0000fee9-0000-1000-8000-00805f9b34fb", "d44bc439-abfd-45a2-b575-925416129600",
         "d44bc439-abfd-45a2-b575-925416129601"},
    };
    for (const auto& c : cases) {
        // A link that is already connected would pass the next case without any matching, so no
        // harness is shared between cases.
        LinkHarness fresh; // a new app per case
        ble::HoopConfig config;
        config.serviceUuid = c.service;
        config.writeCharacteristic = c.write;
        config.notifyCharacteristic = c.notify;
        fresh.start(config);
        EXPECT_TRUE(fresh.runUntil([&] { return fresh.link->g_n_BluetoothConnect == 1; }, 3.0)) << c.service;
    }
}

TEST_F(LinkTest, DiscoveryDoesNotCompleteWithoutBothCharacteristicsUnderTheService) {
    struct Case {
        const char* what;
        ble::HoopConfig config;
    };
    // Each case changes one thing in an otherwise default hoop, so a wrong result points to that
    // one condition.
    std::vector<Case> cases(3);
    cases[0].what = "write characteristic alone";
    cases[0].config.exposeNotify = false;
    cases[1].what = "notify characteristic alone";
    cases[1].config.exposeWrite = false;
    cases[2].what = "both under another service";
    cases[2].config.serviceUuid = "fee8";
    for (auto& c : cases) {
        LinkHarness fresh;
        fresh.start(c.config);
        // A complete hoop is connected within 3 s, so after 4 s the link is waiting for something
        // that will not come. It stays in Connect and does not report a half-found hoop as
        // connected.
        fresh.run(4.0);
        EXPECT_EQ(fresh.link->_state, States::Connect) << c.what;
        EXPECT_FALSE(fresh.link->_connected) << c.what;
        EXPECT_EQ(fresh.link->g_n_BluetoothConnect, -2) << c.what;
    }
}

TEST_F(LinkTest, InitialisationErrorIsLoggedAndNotRetried) {
    // The error has to be set in the callback given to start, because the link initialises the
    // library on its own as it starts up.
    start({}, [](ble::SimCentral& c) { c.setInitializeError("no adapter"); });
    run(5.0);
    EXPECT_EQ(logCount("Error during initialize: no adapter"), 1u)
        << "not even by the search for a lost hoop";
    EXPECT_EQ(link->_state, States::None);
    EXPECT_FALSE(sim->scanning());
    // The value is -1 here and not the -2 seen during a search, since no scan was ever begun.
    EXPECT_EQ(link->g_n_BluetoothConnect, -1);
}

// What one notification value raises, through the whole link.
TEST_F(LinkTest, NotificationValuesRaiseTheLastEventOfTheSearchOrder) {
    connect();
    // The place of an event in the value does not decide which one is raised.
    // "#SHO,2!#SH2!#SHO,1!" raises the second vib although "#SHO,1!" stands last, and "#SH1!" wins
    // over a "#SHO,2!" behind it. Case matters, and bytes around an event, zero bytes included, do
    // no harm.
    struct Case {
        std::string value;
        std::vector<bool> raised; // Shot1_Hit, Shot2_Hit, Shot1_Vib, Shot2_Vib
    } cases[] = {
        {"#SHO,1!", {true, false, false, false}},
        {"#SHO,2!", {false, true, false, false}},
        {"#SH1!", {false, false, true, false}},
        {"#SH2!", {false, false, false, true}},
        {"#SH1!#SHO,2!", {false, false, true, false}},
        {"#SHO,2!#SH2!#SHO,1!", {false, false, false, true}},
        {"", {false, false, false, false}},
        {"#sho,2!", {false, false, false, false}},
        {"\xFF\xFE\x00#SHO,2!\xC3"s, {false, true, false, false}},
        {std::string(5000, 'x') + "#SH1!" + std::string(5000, '\xE9'), {false, false, true, false}},
        {[] {
             // A thousand events in one value still raise a single flag: a value yields one event,
             // however often it occurs.
             std::string many;
             for (int i = 0; i < 500; ++i)
                 many += "#SHO,2!#SHO,1!";
             return many;
         }(),
         {false, true, false, false}},
    };
    for (const auto& c : cases) {
        // Flags raised by the case before would otherwise still be standing and be taken for
        // events of this value.
        clearShots();
        sim->hoop().notifyRaw(c.value);
        run(0.2);
        EXPECT_EQ(shots(), c.raised) << c.value.substr(0, 40);
    }
    // After the last value the link is idle and its byte buffer is zeroed, so the same bytes
    // cannot be parsed again at a later fixed step.
    EXPECT_EQ(link->_state, States::None);
    EXPECT_TRUE(hoop::AllZero(link->_dataBytes));
}

TEST_F(LinkTest, AShotIsRaisedOneFixedStepAndAThirtySecondLater) {
    connect();
    run(0.2);
    sim->hoop().shot(2);
    frame(0.005); // delivered, no fixed step due yet
    EXPECT_FALSE(link->g_b_Shot2_Hit);
    double waited = 0;
    // Waits for the fixed step that parses the value, which shows as the text appearing in
    // g_str_Box2DeviceMsg. The delay is measured from there, because the time until that step
    // depends on its phase.
    while (!link->g_b_Shot2_Hit && waited < 1.0) {
        frame(0.005);
        waited += 0.005;
        if (link->g_str_Box2DeviceMsg == "#SHO,2!") break;
    }
    ASSERT_EQ(link->g_str_Box2DeviceMsg, "#SHO,2!"); // parsed at a fixed step
    double sinceParse = 0.005;                       // the parsing frame counts
    while (!link->g_b_Shot2_Hit && sinceParse < 1.0) {
        frame(0.005);
        sinceParse += 0.005;
    }
    // A thirty-second is 0.03125 s. In frames of 5 ms the first sum to reach it is 0.035, seven
    // frames counting the parsing one, and that is the only multiple of 5 ms between the two
    // limits. The 1e-6 allows for rounding in the repeated addition.
    EXPECT_GE(sinceParse, 0.03125 - 1e-6);
    EXPECT_LE(sinceParse, 0.03125 + 0.005 + 1e-6);
    EXPECT_EQ(link->g_str_Box2DeviceMsg, "none");
}

TEST_F(LinkTest, ANewerEventWithinAThirtySecondReplacesTheFirstUnseen) {
    connect();
    run(0.2);
    // "#SH2!" 10 ms after "#SHO,2!", at every phase of the fixed step; with
    // 60 ms between them both are raised.
    struct Case {
        // The phase shifts the shot against the fixed step and the gap is the time until the rim
        // event. A gap of 10 ms is shorter than the 31.25 ms delay, so the second event takes the
        // place of the waiting first one; 60 ms leaves time for the basket to be raised before.
        double phase, gap;
        bool basket;
    } cases[] = {
        {0, 0.01, false}, {0.005, 0.01, false}, {0.01, 0.01, false}, {0.015, 0.01, false}, {0, 0.06, true}};
    for (const auto& c : cases) {
        run(c.phase, 0.005);
        clearShots();
        sim->hoop().shot(2);
        run(c.gap, 0.005);
        sim->hoop().rim(2);
        run(0.3, 0.005);
        // The rim event is expected every time and only the basket depends on the gap. For 10 ms
        // the vector is false, false, false, true.
        EXPECT_EQ(shots(), (std::vector<bool>{false, c.basket, false, true})) << c.phase << " " << c.gap;
    }
}

TEST_F(LinkTest, ANotificationDuringAPauseIsRaisedOnlyAfterResumeAndAThirtySecond) {
    connect();
    run(0.2);
    // At scale 0 the app's time stands still, so the two real-looking seconds below do not count
    // towards the delay.
    engine.time().timeScale = 0;
    sim->hoop().shot(2);
    run(2.0);
    EXPECT_FALSE(link->g_b_Shot2_Hit);
    engine.time().timeScale = 1;
    double unpaused = 0;
    // Only time after the resume is added up. If the pause had counted, the flag would be up at
    // once and the lower limit below would fail.
    while (!link->g_b_Shot2_Hit && unpaused < 1.0) {
        frame(0.01);
        unpaused += 0.01;
    }
    EXPECT_TRUE(link->g_b_Shot2_Hit);
    EXPECT_GE(unpaused, 0.03125);
}

TEST_F(LinkTest, RequestsAreOneSlotMailboxesServedAtTheNextFixedStep) {
    connect();
    run(0.5);
    // The field itself is the mailbox: it holds one number, and -1 means empty. A second request
    // before the next fixed step therefore overwrites the first, and 5 never reaches the hoop.
    link->g_n_Req_ShowTime = 5;
    link->g_n_Req_ShowTime = 7; // replaces 5 before the step
    link->scoreNum2 = 3;
    link->g_b_Req_AddScore2 = true;
    // The flag carries no score. The text is built from scoreNum2 when the request is served, so
    // the hoop gets 4 and not the 3 that was set when the flag went up.
    link->scoreNum2 = 4; // the value at serving time counts
    link->g_b_Req_Dummy = true;
    run(0.5);
    EXPECT_EQ(received("$TIM,5?"), 0u);
    // At least one and not exactly one, because a queued text can be written again before its
    // confirmation arrives.
    EXPECT_GE(received("$TIM,7?"), 1u);
    EXPECT_GE(received("$SCO,2,4?"), 1u);
    EXPECT_EQ(received("$?"), 0u); // consumed without a write
    EXPECT_EQ(link->g_n_Req_ShowTime, -1);
    EXPECT_FALSE(link->g_b_Req_AddScore2);
    EXPECT_FALSE(link->g_b_Req_Dummy);
    EXPECT_EQ(link->Get_RemainCount(), 0);
    const auto s = sim->hoop().currentState();
    EXPECT_EQ(s.time, 7);
    EXPECT_EQ(s.score2, 4);

    link->scoreNum1 = 12;
    // The score is requested before the clear, yet the order of setting the flags has no effect.
    // Were the score sent first, the clear would wipe it and the hoop would end with -1 in place
    // of 12.
    link->g_b_Req_AddScore1 = true;
    link->g_b_Req_Clear = true;
    run(0.5);
    EXPECT_GE(received("$SCO,1,12?"), 1u);
    EXPECT_GE(received("$END?"), 1u);
    // Served in a fixed order: the clear goes first, then the score.
    EXPECT_EQ(sim->hoop().currentState().time, -1);
    EXPECT_EQ(sim->hoop().currentState().score1, 12);
}

TEST_F(LinkTest, ATextIsUsuallyWrittenTwiceBecauseTheConfirmationComesLater) {
    connect();
    run(0.5);
    link->g_n_Req_ShowTime = 42;
    run(0.5);
    // The first write leaves the text in the queue until it is confirmed, and the next pass writes
    // it again in the meantime. A change in the timing of the confirmation or of the passes shows
    // here first.
    EXPECT_EQ(received("$TIM,42?"), 2u);
    // Each write raises the error count and a confirmation sets it back to 0, so a healthy link
    // does not creep towards the limit.
    EXPECT_EQ(link->g_nErrorCount, 0);
}

TEST_F(LinkTest, ThreeWaitingTextsAreWrittenInOnePassThenTheFirstIsDelivered) {
    connect();
    // Served in one fixed step, before any write was ever confirmed.
    link->g_b_Req_Clear = true;
    link->g_n_Req_ShowTime = 60;
    link->g_b_Req_AddScore2 = true;
    // Stops in the frame in which the third write is made, before a confirmation has been handled.
    // The next frame is then run alone, to see what one confirmation does.
    ASSERT_TRUE(runUntil([&] { return sim->hoop().currentState().writes >= 3; }, 0.5, 0.02));
    const auto& l = sim->hoop().commandLog();
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.end()),
              (std::vector<std::string>{"$END?", "$TIM,60?", "$SCO,2,0?"}));
    // Three writes without a confirmation count as three errors, although nothing is wrong yet.
    EXPECT_EQ(link->g_nErrorCount, 3);
    frame(0.02); // the first confirmation has arrived
    // The new pass starts at the front of the queue, so "$END?" is written a second time. The
    // confirmation takes it off the queue and resets the count, which leaves the two other texts
    // waiting.
    EXPECT_EQ(sim->hoop().commandLog().back(), "$END?");
    EXPECT_EQ(link->g_nErrorCount, 0);
    EXPECT_EQ(link->Get_RemainCount(), 2);
}

TEST_F(LinkTest, HoopSwitchedOffIsLostAfter101UnconfirmedWrites) {
    connect();
    // Without this the link would begin a new search after the loss and drop the waiting text, and
    // the frozen state checked below would not last.
    link->searchAllowed = [] { return false; }; // in a game: no new search
    run(0.5);
    sim->hoop().setPower(false);
    // A text has to be waiting for the loss to be noticed: it is the unconfirmed writes that are
    // counted, and an empty queue writes nothing.
    link->g_n_Req_ShowTime = 88;
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == -1; }, 5.0, 0.02));
    // The count passes 100 with the write that makes it 101, and the link then stops writing, so
    // no 102 is logged.
    EXPECT_EQ(link->g_nErrorCount, 101);
    EXPECT_TRUE(logged("Err 101"));
    EXPECT_FALSE(logged("Err 102"));
    // Frozen: the text stays and is not written again.
    const size_t writes = logCount("sendstring ");
    run(1.0);
    EXPECT_EQ(logCount("sendstring "), writes);
    EXPECT_EQ(link->Get_RemainCount(), 1);
    EXPECT_EQ(link->g_nErrorCount, 101);

    // The app shell's clean-up after the lost-hoop panel unfreezes it.
    link->g_nClean_ReloadScene = 1;
    frame(0.02);
    EXPECT_EQ(link->g_nClean_ReloadScene, 2);
    EXPECT_EQ(logCount("sendstring "), writes + 1);
    EXPECT_EQ(link->g_nErrorCount, 1);
}

TEST_F(LinkTest, TheQueueRefusesTextsWhileNotConnected) {
    start();
    // Both requests are taken although the queue refuses their texts, so neither is sent late when
    // a hoop connects afterwards.
    link->g_n_Req_ShowTime = 88;
    link->g_b_Req_Clear = true;
    frame(0.02);
    EXPECT_EQ(link->Get_RemainCount(), 0);
    EXPECT_EQ(link->g_n_Req_ShowTime, -1); // consumed all the same
    EXPECT_FALSE(link->g_b_Req_Clear);
}

TEST_F(LinkTest, RestartRequestStartsOverWithANewScanAndReloadsTheScene) {
    connect();
    run(0.2);
    sim->hoop().shot(2);
    run(0.2);
    sim->hoop().setPower(false);
    link->g_n_Req_ShowTime = 88;
    run(0.1);
    // Puts the count where a lost hoop would have brought it, without waiting for 101 writes.
    link->g_nErrorCount = 101;
    link->g_b_Req_Connect = true;
    frame(0.02);
    EXPECT_FALSE(link->g_b_Req_Connect);
    EXPECT_EQ(link->g_n_BluetoothReady_Recv, 0);
    EXPECT_EQ(link->g_n_BluetoothReady_Send, 0);
    EXPECT_EQ(link->g_nErrorCount, 0);
    // Either negative value will do, as the restart may have reached the scan or not within this
    // one frame.
    EXPECT_LT(link->g_n_BluetoothConnect, 0);
    EXPECT_TRUE(logged("start process ble"));
    EXPECT_TRUE(logged("reload scene"));
    EXPECT_FALSE(link->_connected);
    EXPECT_EQ(link->g_lis_SendBuff.size(), 30u); // the pool survives the reload
    // What waited for the lost hoop is dropped, so the count does not climb
    // again while the new scan finds nothing.
    EXPECT_EQ(link->Get_RemainCount(), 0);
    run(3.0);
    EXPECT_EQ(link->g_nErrorCount, 0);
    EXPECT_EQ(link->_state, States::Scan);
    sim->hoop().setPower(true);
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == 1; }, 3.0));
    // Still one start: the scan that was already running found the hoop once it had power, with no
    // second request.
    EXPECT_EQ(logCount("start process ble"), 1u);
}

// Lost with no one to restart it (a menu, or the home page once the error
// count was cleared): the link starts over after a moment of real time,
// also while the app's clock stands still under the hoop-lost panel, and
// connects once the hoop is back. A running scan is left to go on.
TEST_F(LinkTest, ALostHoopIsLookedForAgainAndConnectedWhenItIsBack) {
    // The second round repeats everything with an app clock that does not advance. The pause
    // before the search must be measured in real time, or that round would never get to the
    // search.
    for (const bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "app clock frozen" : "app clock running");
        LinkHarness h;
        h.connect();
        if (frozen) h.link->appDeltaTime = [] { return 0.0f; };
        h.run(0.5);
        h.sim->hoop().setPower(false);
        h.link->g_n_Req_ShowTime = 88;
        ASSERT_TRUE(h.runUntil([&] { return h.link->g_n_BluetoothConnect == -1; }, 5.0));
        // Slowed down only after the loss was noticed, so the writes that lead to the loss run
        // alike in both rounds.
        if (frozen) h.engine.time().timeScale = 0.01f;
        // Off: the link gives up the dead connection and then scans on.
        ASSERT_TRUE(h.runUntil([&] { return h.logged("ble search"); }, vn_ble_core::kSearchPause + 0.5));
        EXPECT_EQ(h.link->g_nErrorCount, 0);
        EXPECT_EQ(h.link->Get_RemainCount(), 0);
        h.run(10);
        EXPECT_EQ(h.link->_state, States::Scan);
        // One line after ten more seconds without a hoop: the pause starts a search for a lost
        // connection, not for a scan that is still under way.
        EXPECT_EQ(h.logCount("ble search"), 1u);
        h.sim->hoop().setPower(true);
        ASSERT_TRUE(h.runUntil([&] { return h.link->g_n_BluetoothConnect == 1; }, 4.0));
        EXPECT_TRUE(h.sim->subscribed());
        EXPECT_EQ(h.link->g_n_BluetoothReady_Recv, 1);
        // Unlike a restart by g_b_Req_Connect, this search leaves the scene and its widgets as
        // they are.
        EXPECT_FALSE(h.logged("reload scene"));
    }
}

// Off and on again before the loss is even noticed: the old connection is
// dead all the same, and the new search finds the hoop at once.
TEST_F(LinkTest, AHoopSwitchedOffAndOnQuicklyIsConnectedAnew) {
    connect();
    run(0.5);
    sim->hoop().setPower(false);
    run(0.3);
    sim->hoop().setPower(true);
    // Gives the link something to write. The hoop has power again but the old connection does not
    // confirm, and that is how the loss comes to light.
    link->g_n_Req_ShowTime = 88;
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect < 0; }, 5.0));
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == 1; }, vn_ble_core::kSearchPause + 4.0));
    // A status of 1 alone could belong to the dead connection. A command that arrives at the hoop
    // shows that the new one carries writes.
    link->g_n_Req_ShowTime = 7;
    EXPECT_TRUE(runUntilReceived("$TIM,7?"));
}

// Switched off just as the link connects, the hoop never answers the
// connect; once the connect has had its time the link scans anew.
TEST_F(LinkTest, AConnectThatNeverCompletesStartsOverWithANewScan) {
    start();
    // The power has to go exactly while the connect is pending: earlier the scan would find
    // nothing, later the link would already be connected.
    ASSERT_TRUE(runUntil([&] { return link->_state == States::Connect; }, 2.0));
    sim->hoop().setPower(false);
    run(1.0);
    sim->hoop().setPower(true);
    // One second has passed since the power went, so this ends half a second before
    // kConnectPatience runs out: 1.0 + (patience - 1.5) = patience - 0.5.
    run(vn_ble_core::kConnectPatience - 1.5);
    EXPECT_EQ(link->_state, States::Connect) << "the connect is given its time";
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == 1; }, 5.0));
    // The hoop was back long before, so it is the single new scan that connects it and not a late
    // answer to the old connect.
    EXPECT_EQ(logCount("ble search"), 1u);
}

// During a game the app shell allows no search: the lost link stays as it is.
TEST_F(LinkTest, NoSearchWhileTheShellForbidsIt) {
    bool allowed = false;
    connect();
    // Captures allowed by reference, so changing the variable later changes the answer the link
    // gets, as when a game ends.
    link->searchAllowed = [&] { return allowed; };
    run(0.5);
    sim->hoop().setPower(false);
    link->g_n_Req_ShowTime = 88;
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == -1; }, 5.0));
    sim->hoop().setPower(true);
    // The hoop has power again for these ten seconds, so only the missing permission keeps the
    // link from finding it.
    run(10);
    EXPECT_FALSE(logged("ble search"));
    EXPECT_EQ(link->g_n_BluetoothConnect, -1);
    allowed = true;
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == 1; }, vn_ble_core::kSearchPause + 4.0));
}

// A scan that finds nothing (no hoop at start-up) is not restarted.
TEST_F(LinkTest, AScanWithoutHoopIsNotRestarted) {
    start();
    // Switched off before a frame has run, so the scan never sees the hoop and there is no
    // connection that could count as lost.
    sim->hoop().setPower(false);
    run(12);
    EXPECT_EQ(link->_state, States::Scan);
    EXPECT_FALSE(logged("ble search"));
}

TEST_F(LinkTest, TheTeardownStepsReleaseTheHoopAndTheLibrary) {
    connect();
    sim->hoop().shot(2);
    run(0.2);
    // The second argument is the delay before the step is carried out. Unsubscribe then sets
    // Disconnect by itself, with a wait of its own.
    link->SetState(States::Unsubscribe, 0.1f);
    run(0.2);
    EXPECT_TRUE(logged("ble unsub"));
    EXPECT_EQ(link->_state, States::Disconnect);
    EXPECT_EQ(link->g_n_BluetoothConnect, -1);
    EXPECT_FALSE(sim->subscribed());
    // The wait of 4 s began within the 0.2 s run above, so 3.5 s more must not reach its end and
    // the further second must.
    run(3.5);
    EXPECT_FALSE(link->_state == States::None); // the disconnect waits 4 s
    run(1.0);
    EXPECT_TRUE(logged("ble disconn"));
    EXPECT_EQ(link->_state, States::None);
    EXPECT_FALSE(link->_connected);
    EXPECT_FALSE(sim->hoop().currentState().connected);

    // Without a connection only the library is released.
    LinkHarness scanning;
    scanning.start();
    scanning.run(0.5);
    // Asks for Disconnect straight from the scan. With nothing connected there is no hoop to let
    // go, so only the deinit line appears and the state still ends at None.
    scanning.link->SetState(States::Disconnect, 0.1f);
    scanning.run(0.5);
    EXPECT_TRUE(scanning.logged("ble deinit"));
    EXPECT_FALSE(scanning.logged("ble disconn"));
    EXPECT_EQ(scanning.link->_state, States::None);
    EXPECT_EQ(scanning.link->g_n_BluetoothConnect, -1);
}

TEST_F(LinkTest, DirectCommandsWriteAtOnce) {
    connect();
    run(0.5);
    link->onTestClear();
    link->SetScore_L(9);
    link->SetScore_R(8);
    link->SetTime(0);
    link->PlaySound(4);
    link->OnLED();
    const auto& l = sim->hoop().commandLog();
    // No frame runs between the calls and this check, so the commands cannot have gone through the
    // queue. onTestClear writes the first four of the nine and the other calls write one each;
    // OnLED is the "$TIM,23?" at the end.
    EXPECT_EQ(std::vector<std::string>(l.end() - 9, l.end()),
              (std::vector<std::string>{"$END?", "$SCO,1,0?", "$SCO,2,0?", "$TIM,0?", "$SCO,1,9?",
                                        "$SCO,2,8?", "$TIM,0?", "$AUD,4?", "$TIM,23?"}));
    const auto s = sim->hoop().currentState();
    EXPECT_EQ(s.score1, 9);
    EXPECT_EQ(s.sound, 4);
    // The hoop shows 23 and not the 0 of SetTime, because OnLED also writes a time and came last.
    EXPECT_EQ(s.time, 23);

    // 0x42 is the character B, sent as a value of one byte without the "$" and "?" of the text
    // commands.
    link->SendByte(0x42);
    run(0.1);
    EXPECT_EQ(sim->hoop().commandLog().back(), "B");
    EXPECT_TRUE(logged("Write Succeeded"));
}

TEST_F(LinkTest, QueuedBuildersUseTheScoreOfTheirDisplay) {
    connect();
    link->scoreNum1 = 5;
    link->scoreNum2 = 6;
    EXPECT_EQ(link->AddScore_Text(1), "$SCO,1,5?");
    EXPECT_EQ(link->AddScore_Text(2), "$SCO,2,6?");
    // Only display 1 reads scoreNum1. Display 7 takes scoreNum2 and its number goes into the text
    // unchecked.
    EXPECT_EQ(link->AddScore_Text(7), "$SCO,7,6?");
    EXPECT_EQ(link->Act_ShowTime_Text(0), "$TIM,0?");
    link->AddScore(1);
    link->Act_PlaySnd(2);
    link->Act_ShowTime(3);
    link->Act_ClearAll();
    // No frame has run since the four calls, so all the texts are still in the queue, ready for
    // the reset below to drop.
    EXPECT_EQ(link->Get_RemainCount(), 4);
    link->SBuff_Reset();
    EXPECT_EQ(link->Get_RemainCount(), 0);
}

TEST_F(LinkTest, ScriptCommandsDriveAndReportTheHoop) {
    connect();
    run(0.5);
    std::string out, err;
    ASSERT_EQ(command("hoopstate", &out), 0);
    EXPECT_EQ(out, "hoop time=-1 score1=-1 score2=-1 sound=-1 connected=true writes=0\n");

    link->scoreNum2 = 2;
    link->g_b_Req_AddScore2 = true;
    run(0.2);
    EXPECT_EQ(command("expect-hoop score2 2"), 0);
    // One request, two writes: the score text goes out again before its first confirmation is
    // handled, as with the time text in an earlier test.
    EXPECT_EQ(command("expect-hoop writes 2"), 0);
    // The exit codes differ: 1 is a value that does not match, with both values in the error text,
    // and 2 is a command that cannot be carried out, such as an unknown field or a missing value.
    EXPECT_EQ(command("expect-hoop score2 3", nullptr, &err), 1);
    EXPECT_NE(err.find("expected 3, got 2"), std::string::npos);
    EXPECT_EQ(command("expect-hoop colour red"), 2);
    EXPECT_EQ(command("expect-hoop score2"), 2);

    // "hoop shot" without a number means display 2. For notify, the rest of the line is the value,
    // space included, and the usual choice between two events applies to it.
    struct Case {
        const char* line;
        std::vector<bool> raised;
    } cases[] = {{"hoop shot", {false, true, false, false}},
                 {"hoop shot1", {true, false, false, false}},
                 {"hoop rim1", {false, false, true, false}},
                 {"hoop rim2", {false, false, false, true}},
                 {"hoop notify #SH1! #SHO,2!", {false, false, true, false}}};
    for (const auto& c : cases) {
        clearShots();
        EXPECT_EQ(command(c.line), 0) << c.line;
        run(0.2);
        EXPECT_EQ(shots(), c.raised) << c.line;
    }
    EXPECT_EQ(command("hoop dunk"), 2);
    EXPECT_EQ(command("hoop"), 2);
    EXPECT_EQ(command("hoop shooter 2 1.5"), 2);

    EXPECT_EQ(command("hoop off"), 0);
    // Switching the hoop off takes effect in its state at once, without a frame: the connection is
    // gone and the time is back at -1. The link itself learns of it only later.
    EXPECT_EQ(command("expect-hoop connected false"), 0);
    EXPECT_EQ(command("expect-hoop time -1"), 0);
    EXPECT_EQ(command("hoop on"), 0);
}

TEST_F(LinkTest, EveryFieldIsInTheInspector) {
    start();
    // For the pool the first and the last slot stand for the rest; index 29 exists only because
    // the pool has 30 entries. A field that is renamed or no longer registered fails here by name.
    for (const char* f : {"g_n_BluetoothConnect",
                          "g_n_BluetoothReady_Recv",
                          "g_n_BluetoothReady_Send",
                          "g_str_MsgStatus",
                          "g_b_Req_Connect",
                          "g_nClean_ReloadScene",
                          "g_b_Req_Dummy",
                          "g_b_Req_Clear",
                          "g_n_Req_ShowTime",
                          "g_b_Req_AddScore1",
                          "g_b_Req_AddScore2",
                          "scoreNum1",
                          "scoreNum2",
                          "g_b_Shot1_Hit",
                          "g_b_Shot2_Hit",
                          "g_b_Shot1_Vib",
                          "g_b_Shot2_Vib",
                          "g_nErrorCount",
                          "_state",
                          "_timeout",
                          "_connected",
                          "_deviceAddress",
                          "_foundSubscribeID",
                          "_foundWriteID",
                          "_dataBytes",
                          "_rssiOnly",
                          "_rssi",
                          "g_str_Box2DeviceMsg",
                          "g_f_Box2DeviceWait",
                          "DeviceName",
                          "ServiceUUID",
                          "WriteCharacteristic",
                          "SubscribeCharacteristic",
                          "g_lis_SendBuff.0.nStage",
                          "g_lis_SendBuff.29.sSendText",
                          "g_lis_SendBuff.29.nID"})
        EXPECT_TRUE(engine.inspector().has("vn_ble_core."s + f)) << f;
    EXPECT_EQ(engine.inspector().get("vn_ble_core.ServiceUUID"), "0000FEE9-0000-1000-8000-00805F9B34FB");
    EXPECT_EQ(engine.inspector().get("vn_ble_core.DeviceName"), "Zizir");
    EXPECT_EQ(engine.inspector().get("vn_ble_core.g_n_Req_ShowTime"), "-1");
}

} // namespace
