/*
 * Runs the radio link to the hoop as a state machine and carries events in and commands out.
 * Update counts _timeout down and, when it runs out, performs the step named by _state; the
 * central's callbacks then choose the next step. FixedUpdate turns received bytes into an event
 * text, turns request fields into queued commands and makes one delivery pass. The event text goes
 * back through Update, which raises it as a flag. Start must come first, because it supplies the
 * central and builds the queue's slots. An epoch counter silences callbacks left over from an
 * abandoned attempt.
 */
#include "device/vn_ble_core.h"

#include <algorithm>
#include <sstream>

#include "device/hoop_protocol.h"
#include "engine/engine.h"
#include "platform/ble/ble_factory.h"

vn_ble_core_instance::vn_ble_core_instance()
    : ServiceUUID(hoop::ToUpper(hoop::kServiceUUID)),
      WriteCharacteristic(hoop::ToUpper(hoop::kWriteCharacteristic)),
      SubscribeCharacteristic(hoop::ToUpper(hoop::kSubscribeCharacteristic)) {}

vn_ble_core::vn_ble_core(std::unique_ptr<ble::BleCentral> central) : central_(std::move(central)) {
    // Time passes for the link only at a time scale of exactly 1. At any other scale the step
    // timer and the event wait receive 0 and stand still.
    appDeltaTime = [this] {
        const engine::Time& t = engine().time();
        return t.timeScale == 1.0f ? t.deltaTime : 0.0f;
    };
}

vn_ble_core::~vn_ble_core() = default;

// The wrapper copies the epoch at the moment of wrapping and later runs f only if the counter is
// unchanged. Raising instanceEpoch_ therefore disables all callbacks wrapped before, without
// having to find or cancel them in the central.
template <class F> auto vn_ble_core::guarded(F f) {
    return [this, epoch = instanceEpoch_, f = std::move(f)](auto&&... args) {
        if (epoch == instanceEpoch_) f(std::forward<decltype(args)>(args)...);
    };
}

// The inspector is given addresses, not values, so these fields must stay where they are for as
// long as it uses them. That is why a reset assigns new values in place.
void vn_ble_core::RegisterFields(engine::Inspector& in) {
    const std::string p = "vn_ble_core.";
    in.add(p + "g_n_BluetoothConnect", &g_n_BluetoothConnect);
    in.add(p + "g_n_BluetoothReady_Recv", &g_n_BluetoothReady_Recv);
    in.add(p + "g_n_BluetoothReady_Send", &g_n_BluetoothReady_Send);
    in.add(p + "g_str_MsgStatus", &g_str_MsgStatus);
    in.add(p + "g_str_Msg", &g_str_Msg);
    in.add(p + "g_b_Req_Connect", &g_b_Req_Connect);
    in.add(p + "g_nClean_ReloadScene", &g_nClean_ReloadScene);
    in.add(p + "g_b_Req_Dummy", &g_b_Req_Dummy);
    in.add(p + "g_b_Req_Clear", &g_b_Req_Clear);
    in.add(p + "g_n_Req_ShowTime", &g_n_Req_ShowTime);
    in.add(p + "g_b_Req_AddScore1", &g_b_Req_AddScore1);
    in.add(p + "g_b_Req_AddScore2", &g_b_Req_AddScore2);
    in.add(p + "scoreNum1", &scoreNum1);
    in.add(p + "scoreNum2", &scoreNum2);
    in.add(p + "g_b_Shot1_Hit", &g_b_Shot1_Hit);
    in.add(p + "g_b_Shot2_Hit", &g_b_Shot2_Hit);
    in.add(p + "g_b_Shot1_Vib", &g_b_Shot1_Vib);
    in.add(p + "g_b_Shot2_Vib", &g_b_Shot2_Vib);
    in.add(p + "g_nErrorCount", &g_nErrorCount);
    in.add(p + "g_str_WriteRet", &g_str_WriteRet);
    in.add(p + "_state", &_state);
    in.add(p + "_timeout", &_timeout);
    in.add(p + "_connected", &_connected);
    in.add(p + "_deviceAddress", &_deviceAddress);
    in.add(p + "_foundSubscribeID", &_foundSubscribeID);
    in.add(p + "_foundWriteID", &_foundWriteID);
    in.add(p + "_dataBytes", &_dataBytes);
    in.add(p + "_rssiOnly", &_rssiOnly);
    in.add(p + "_rssi", &_rssi);
    in.add(p + "g_str_Box2DeviceMsg", &g_str_Box2DeviceMsg);
    in.add(p + "g_f_Box2DeviceWait", &g_f_Box2DeviceWait);
    in.add(p + "DeviceName", &DeviceName);
    in.add(p + "ServiceUUID", &ServiceUUID);
    in.add(p + "WriteCharacteristic", &WriteCharacteristic);
    in.add(p + "SubscribeCharacteristic", &SubscribeCharacteristic);
}

void vn_ble_core::Start() {
    // A central handed to the constructor is kept; the simulated one is made only when there is
    // none.
    if (!central_)
        central_ = ble::makeBleCentral("sim", engine().clock(), [this](std::string_view s) { LogLine(s); });
    if (!ioRegistered_) {
        engine().addIoSource(central_.get());
        ioRegistered_ = true;
    }
    RegisterCommands();
    StartProcess();
    // Build has to precede the loop below, which takes addresses inside the slots.
    queue_.Build();
    // The slots never move once built, so they can be inspected by index.
    auto& in = engine().inspector();
    for (size_t i = 0; i < g_lis_SendBuff.size(); ++i) {
        const std::string p = "vn_ble_core.g_lis_SendBuff." + std::to_string(i) + ".";
        in.add(p + "nStage", &g_lis_SendBuff[i].nStage);
        in.add(p + "sSendText", &g_lis_SendBuff[i].sSendText);
        in.add(p + "nID", &g_lis_SendBuff[i].nID);
    }
}

void vn_ble_core::ResetInstanceState() {
    // Assigning through the base reference replaces the per-scene part alone. central_ belongs to
    // the derived class, so it outlives the reset.
    static_cast<vn_ble_core_instance&>(*this) = vn_ble_core_instance{};
    searchWait_ = 0;
    searchStep_ = States::None;
    // Callbacks handed out before the reload belong to the old scene's link.
    ++instanceEpoch_;
}

// Also serves the queue: SendNormal's "Err" lines reach the engine log through this method.
void vn_ble_core::LogLine(std::string_view line) { engine().log().line(line); }

// --- frame work -----------------------------------------------------------------

void vn_ble_core::Update() {
    const float dt = appDeltaTime ? appDeltaTime() : 0.0f;
    HandOverEvent(dt);
    // While the link looks for a lost hoop outside a game, its steps run on
    // real time: the hoop-lost panel freezes the app's clock, and the panel
    // is only to close once the hoop is back.
    const bool searching = Searching();
    // The verdict is taken before the timer runs and is used again by WatchSearch. A step may
    // change the link status, for instance to 1 on subscribing, and both calls should still go by
    // the same answer within a frame.
    StepTimer(searching ? engine().time().unscaledDeltaTime : dt);
    WatchSearch(searching);
}

bool vn_ble_core::Searching() const {
    // Both negative values, -1 and -2, count as lost; 0 does not. Without a searchAllowed
    // function, searching is permitted.
    return g_n_BluetoothConnect < 0 && (!searchAllowed || searchAllowed());
}

// A lost link that waits for nothing of its own (lost in the steady state,
// torn down, or stuck in a connect whose discovery never completes) starts
// over with a new scan once it has stood so for a moment (a connect for a
// few seconds); a running scan simply goes on. Nothing else would ever restart it away from the home
// page, and not even there once the error count was cleared.
void vn_ble_core::WatchSearch(bool searching) {
    // A library that failed to start is not tried again.
    if (!searching || initFailed_ || _state == States::Scan || _timeout > 0 || _state != searchStep_) {
        // The wait restarts whenever the step changes or a timer is pending, so it measures time
        // spent idle in one unchanged step. The first frame in a new step only records it.
        searchWait_ = 0;
        searchStep_ = _state;
        return;
    }
    searchWait_ += engine().time().unscaledDeltaTime;
    if (searchWait_ < (_state == States::Connect ? kConnectPatience : kSearchPause)) return;
    searchWait_ = 0;
    SearchAgain();
}

void vn_ble_core::SearchAgain() {
    g_n_BluetoothReady_Recv = g_n_BluetoothReady_Send = 0;
    central_->disconnectAll();
    // Callbacks of the attempt given up belong to no one any more.
    ++instanceEpoch_;
    // This must follow the increment above: StartProcess wraps its callbacks with the current
    // epoch, and raising the counter afterwards would silence the new attempt too.
    StartProcess();
    // Texts for the lost hoop are dropped, and the count that froze the queue
    // starts again, as on a restart request (without the scene reload).
    g_nErrorCount = 0;
    SBuff_Reset();
    LogLine("ble search");
}

// A parsed event text is raised once it has stood for 1/32 s; a newer text
// within that time replaces it unseen.
void vn_ble_core::HandOverEvent(float dt) {
    g_f_Box2DeviceWait += dt;
    // A new text sets the wait back to 0. At 30 frames a second one frame adds about 0.0333 s,
    // which is enough; at 60 it takes two frames of about 0.0167 s. While the app's time stands
    // still, the text simply stays pending.
    if (g_f_Box2DeviceWait <= 0.03125f || g_str_Box2DeviceMsg == "none") return;
    switch (hoop::EventForText(g_str_Box2DeviceMsg)) {
    case hoop::ShotEvent::Shot1Hit: g_b_Shot1_Hit = true; break;
    case hoop::ShotEvent::Shot2Hit: g_b_Shot2_Hit = true; break;
    case hoop::ShotEvent::Shot1Vib: g_b_Shot1_Vib = true; break;
    case hoop::ShotEvent::Shot2Vib: g_b_Shot2_Vib = true; break;
    case hoop::ShotEvent::None: break;
    }
    g_f_Box2DeviceWait = 0;
    g_str_Box2DeviceMsg = "none";
}

void vn_ble_core::StepTimer(float dt) {
    // Zero means that no step is scheduled. A state can then remain set while the link waits for a
    // callback, as Scan does until the hoop is found.
    if (_timeout <= 0) return;
    _timeout -= dt;
    if (_timeout > 0) return;
    // Cleared before the switch because a step may arm the next one: Unsubscribe sets 4 s for
    // Disconnect, and clearing afterwards would cancel it.
    _timeout = 0;
    switch (_state) {
    case States::Scan: StartScan(); break;
    case States::Connect:
        // Both characteristics have to be found anew in this attempt; a flag left from an earlier
        // one could let the link subscribe too early.
        _foundSubscribeID = _foundWriteID = false;
        central_->connectToPeripheral(_deviceAddress, nullptr, nullptr,
                                      guarded([this](const std::string& a, const std::string& s,
                                                     const std::string& c) { OnCharacteristic(a, s, c); }),
                                      nullptr);
        break;
    case States::Subscribe:
        g_str_MsgStatus = "Connected. (Sucessful)";
        central_->subscribeCharacteristicWithDeviceAddress(
            _deviceAddress, ServiceUUID, SubscribeCharacteristic, nullptr,
            guarded([this](const std::string&, const std::string&, const ble::Bytes& value) {
                // PeriodWork reads _dataBytes only in state None, and after subscribing it is the
                // first notification that brings this state about. The buffer holds one value, so
                // a later notification replaces whatever the fixed step has not yet read.
                _state = States::None;
                _dataBytes.assign(value.begin(), value.end());
            }));
        // The link counts as connected as soon as the subscription is requested; no confirmation
        // is awaited here.
        g_n_BluetoothConnect = 1;
        g_n_BluetoothReady_Recv = g_n_BluetoothReady_Send = 1;
        g_nErrorCount = 0;
        break;
    case States::Unsubscribe:
        central_->unSubscribeCharacteristic(_deviceAddress, ServiceUUID, SubscribeCharacteristic, nullptr);
        SetState(States::Disconnect, 4.0f);
        // The status turns negative at once, although the teardown itself follows only when the 4
        // s have passed.
        g_n_BluetoothConnect = -1;
        LogLine("ble unsub");
        break;
    case States::Disconnect: TearDown(); break;
    case States::None:
    case States::ScanRSSI: break;
    }
}

void vn_ble_core::StartScan() {
    g_str_MsgStatus = "Scanning...";
    // No service is asked for; the hoop is recognised by its advertised name in the callbacks.
    // With _rssiOnly set, a matching device only updates the signal strength and no connection
    // follows.
    central_->scanForPeripheralsWithServices(
        {}, guarded([this](const std::string& address, const std::string& name) {
            if (!_rssiOnly) OnScanResult(address, name);
        }),
        guarded([this](const std::string& address, const std::string& name, int rssi, const ble::Bytes&) {
            if (!_rssiOnly)
                OnScanResult(address, name);
            else if (hoop::IsHoopName(name, DeviceName))
                _rssi = rssi;
        }),
        false, true, 255);
    if (_rssiOnly) SetState(States::ScanRSSI, 0.5f);
}

void vn_ble_core::TearDown() {
    g_n_BluetoothConnect = -1;
    if (_connected) {
        // The library is shut down from inside the disconnect callback, so that the peripheral is
        // released first. _connected stays true until the shutdown reports back. If a new search
        // raises the epoch in the meantime, the rest of this chain is dropped.
        central_->disconnectPeripheral(_deviceAddress, guarded([this](const std::string&) {
                                           central_->deInitialize(guarded([this] {
                                               _connected = false;
                                               _state = States::None;
                                               LogLine("ble disconn");
                                               g_n_BluetoothConnect = -1;
                                           }));
                                       }));
    } else {
        central_->deInitialize(guarded([this] {
            LogLine("ble deinit");
            _state = States::None;
            g_n_BluetoothConnect = -1;
        }));
    }
}

// --- fixed step -------------------------------------------------------------------

void vn_ble_core::FixedUpdate() {
    // The order matters. Received bytes are parsed before a restart can clear them, and requests
    // are served before the delivery pass, so a command asked for since the last step can be
    // written in this one.
    PeriodWork();
    if (g_b_Req_Connect) {
        g_b_Req_Connect = false;
        g_n_BluetoothConnect = -2;
        g_n_BluetoothReady_Recv = g_n_BluetoothReady_Send = 0;
        central_->disconnectAll();
        StartProcess();
        g_nErrorCount = 0;
        // Texts for the hoop that was lost would otherwise be written on
        // into the void, climb past 100 again and make the home page ask
        // for restart after restart while no hoop is found. The queue is
        // reset on the next connection anyway.
        SBuff_Reset();
        engine().services().ReloadScene();
        LogLine("start process ble");
    }
    if (g_nClean_ReloadScene == 1) {
        // Moving from 1 to 2 makes this happen once per reload: the error count is cleared a
        // single time and may then grow again.
        g_nClean_ReloadScene = 2;
        g_nErrorCount = 0;
    }
    ServeRequests();
    SBuff_Send_Normal();
}

void vn_ble_core::PeriodWork() {
    if (_connected && _state == States::None && !_dataBytes.empty()) {
        // A value already parsed is kept zero-filled; it holds no event and is
        // not logged again at every step.
        if (!hoop::AllZero(_dataBytes)) {
            const std::string text = hoop::DecodeUtf8(_dataBytes);
            LogLine(hoop::LogSafe(text));
            const std::string_view found = hoop::FindEventText(text);
            if (!found.empty()) {
                g_str_Box2DeviceMsg.assign(found);
                // Restarting the wait gives the new text its full 1/32 s, even if an older one was
                // about to be raised.
                g_f_Box2DeviceWait = 0;
            }
            std::fill(_dataBytes.begin(), _dataBytes.end(), '\0');
        }
    }
    // With no connection and no step under way the link is reported as lost. During Scan, Connect
    // and the other steps the status is left alone, so a -2 from a restart request can last
    // through them.
    if (!_connected && (_state == States::None || _state == States::Disconnect)) g_n_BluetoothConnect = -1;
}

void vn_ble_core::ServeRequests() {
    // A request is cleared even if the queue refuses its text. One made while the link is down is
    // thus dropped, not saved up for the next connection.
    if (g_b_Req_Dummy) {
        SBuff_Add(Act_Dummy());
        g_b_Req_Dummy = false;
    }
    if (g_b_Req_Clear) {
        SBuff_Add(Act_ClearAll_Text());
        g_b_Req_Clear = false;
    }
    // -1 stands for no request because 0 is a time that can be shown: a request of 0 queues
    // "$TIM,0?".
    if (g_n_Req_ShowTime >= 0) {
        SBuff_Add(Act_ShowTime_Text(g_n_Req_ShowTime));
        g_n_Req_ShowTime = -1;
    }
    if (g_b_Req_AddScore1) {
        // The score is read now, not when the request was raised. With scoreNum1 at 12 the text
        // becomes "$SCO,1,12?".
        SBuff_Add(AddScore_Text(1));
        g_b_Req_AddScore1 = false;
    }
    if (g_b_Req_AddScore2) {
        SBuff_Add(AddScore_Text(2));
        g_b_Req_AddScore2 = false;
    }
}

// --- the link's steps ---------------------------------------------------------------

void vn_ble_core::StartProcess() {
    // Must come before initialize: Reset sets the state to None and the timer to 0, which would
    // wipe out the Scan step if the ready callback had already armed it.
    Reset();
    initFailed_ = false;
    central_->initialize(true, false, guarded([this] { SetState(States::Scan, 0.1f); }),
                         guarded([this](const std::string& error) {
                             // This stops WatchSearch from retrying; only another StartProcess,
                             // such as a restart request brings, clears it.
                             initFailed_ = true;
                             central_->log("Error during initialize: " + error);
                         }));
}

void vn_ble_core::SetState(int32_t newState, float timeout) {
    // The state names the step to come, and the timeout says when it runs: SetState(Scan, 0.1f)
    // starts the scan after 0.1 s. From a ready library to the subscription these delays add up to
    // 0.1 + 0.5 + 2 = 2.6 s, besides the time taken by scanning and discovery.
    _state = newState;
    _timeout = timeout;
}

void vn_ble_core::Reset() {
    // Only the connection attempt is forgotten. Link status, error count and queued texts are
    // untouched, so callers that want those cleared do it themselves.
    _connected = false;
    _dataBytes.clear();
    _rssi = 0;
    _timeout = 0;
    _state = States::None;
    _deviceAddress.clear();
    _foundSubscribeID = _foundWriteID = false;
}

// --- callbacks ------------------------------------------------------------------

void vn_ble_core::OnScanResult(const std::string& address, const std::string& name) {
    if (!hoop::IsHoopName(name, DeviceName)) return;
    central_->stopScan();
    SetState(States::Connect, 0.5f);
    // Kept in a field because the Connect step needs it half a second later, as do the
    // subscription and every write after that.
    _deviceAddress = address;
}

void vn_ble_core::OnCharacteristic(const std::string& address, const std::string& service,
                                   const std::string& characteristic) {
    (void)address;
    if (!IsEqual(service, ServiceUUID)) return;
    if (IsEqual(characteristic, SubscribeCharacteristic)) _foundSubscribeID = true;
    if (IsEqual(characteristic, WriteCharacteristic)) _foundWriteID = true;
    // Characteristics are reported one by one and in any order, so the two flags collect them. A
    // further report from this service passes here again and starts the 2 s over.
    if (_foundSubscribeID && _foundWriteID) {
        _connected = true;
        SetState(States::Subscribe, 2.0f);
        g_str_MsgStatus = "Connecting...";
        SBuff_Reset();
    }
}

// --- queue ------------------------------------------------------------------------

void vn_ble_core::SBuff_Add(std::string_view sSend) { queue_.Add(sSend); }

// The link is its own writer: the pass calls back into SendString for each text it tries.
void vn_ble_core::SBuff_Send_Normal() { queue_.SendNormal(*this); }

bool vn_ble_core::SendString(const std::string& value) {
    // Such a text counts as delivered without being written. The dummy "$?" has two characters:
    // the queue accepts it for its "$", then this line returns true, which frees the slot, sets
    // the error count to 0 and ends the pass, all without using the radio.
    if (value.size() < 3 || value.find('$') == std::string::npos) return true;
    // One reused buffer: a delivery pass allocates nothing of its own.
    logBuffer_.assign("sendstring ");
    logBuffer_ += value;
    LogLine(logBuffer_);
    // The confirmation comes later, from poll(); the check below sees the
    // confirmation of an earlier write.
    central_->writeCharacteristic(_deviceAddress, ServiceUUID, WriteCharacteristic,
                                  reinterpret_cast<const uint8_t*>(value.data()), value.size(), true,
                                  [this](const std::string&) { g_str_WriteRet = "good"; });
    // Suppose one text waits and no confirmation is pending. The first pass writes it, reads "bad"
    // and keeps it. Its confirmation arrives, and the next pass writes it again, reads "good" and
    // frees the slot. A queued command can therefore reach the hoop more than once.
    const bool delivered = g_str_WriteRet == "good";
    logBuffer_.assign("RetMsg ");
    logBuffer_ += g_str_WriteRet;
    LogLine(logBuffer_);
    // Uses up the confirmation, so that one "good" vouches for one text at most.
    g_str_WriteRet = "bad";
    return delivered;
}

void vn_ble_core::SBuff_Reset() { queue_.Reset(); }

void vn_ble_core::SBuff_Clear_Repeat() { queue_.ClearRepeat(); }

int vn_ble_core::Get_RemainCount() const { return queue_.RemainCount(); }

void vn_ble_core::SendByte(uint8_t value) {
    // Bypasses the queue, and its confirmation is merely logged. g_str_WriteRet stays as it is, so
    // this write cannot pass for the delivery of a queued text.
    central_->writeCharacteristic(_deviceAddress, ServiceUUID, WriteCharacteristic, &value, 1, true,
                                  [this](const std::string&) { LogLine("Write Succeeded"); });
}

// --- commands ---------------------------------------------------------------------

std::string vn_ble_core::Act_ClearAll_Text() const { return hoop::ClearCommand(); }
void vn_ble_core::Act_ClearAll() { SBuff_Add(Act_ClearAll_Text()); }
std::string vn_ble_core::Act_ShowTime_Text(int32_t n) const { return hoop::TimeCommand(n); }
void vn_ble_core::Act_ShowTime(int32_t n) { SBuff_Add(Act_ShowTime_Text(n)); }
std::string vn_ble_core::AddScore_Text(int32_t nType) const {
    // Type 1 takes the first score and any other type the second, while nType itself goes into the
    // text unchanged.
    return hoop::ScoreCommand(nType, nType == 1 ? scoreNum1 : scoreNum2);
}
void vn_ble_core::AddScore(int32_t nType) { SBuff_Add(AddScore_Text(nType)); }
void vn_ble_core::Act_PlaySnd(int32_t n) { SBuff_Add(hoop::SoundCommand(n)); }
std::string vn_ble_core::Act_Dummy() const { return hoop::DummyCommand(); }

void vn_ble_core::onTestClear() {
    // The test commands write directly: they take no slot and are not repeated when unconfirmed.
    // They do share g_str_WriteRet with the queue, so a direct write can use up a confirmation
    // that a waiting text would have counted.
    SendString(hoop::ClearCommand());
    SendString(hoop::ScoreCommand(1, 0));
    SendString(hoop::ScoreCommand(2, 0));
    SendString(hoop::TimeCommand(0));
}
void vn_ble_core::SetTime(int32_t n) { SendString(hoop::TimeCommand(n)); }
void vn_ble_core::SetScore_L(int32_t n) { SendString(hoop::ScoreCommand(1, n)); }
void vn_ble_core::SetScore_R(int32_t n) { SendString(hoop::ScoreCommand(2, n)); }
void vn_ble_core::PlaySound(int32_t n) { SendString(hoop::SoundCommand(n)); }
void vn_ble_core::OnLED() { SendString(hoop::LedTestCommand()); }

std::string vn_ble_core::FullUUID(std::string_view uuid) { return hoop::FullUUID(uuid); }
bool vn_ble_core::IsEqual(std::string_view uuid1, std::string_view uuid2) {
    return hoop::IsEqual(uuid1, uuid2);
}

// --- script commands ----------------------------------------------------------------

namespace {

std::string stateLine(const ble::HoopState& s) {
    std::ostringstream o;
    o << "hoop time=" << s.time << " score1=" << s.score1 << " score2=" << s.score2 << " sound=" << s.sound
      << " connected=" << (s.connected ? "true" : "false") << " writes=" << s.writes;
    return o.str();
}

std::optional<std::string> stateValue(const ble::HoopState& s, std::string_view key) {
    if (key == "time") return std::to_string(s.time);
    if (key == "score1") return std::to_string(s.score1);
    if (key == "score2") return std::to_string(s.score2);
    if (key == "sound") return std::to_string(s.sound);
    if (key == "connected") return std::string(s.connected ? "true" : "false");
    if (key == "writes") return std::to_string(s.writes);
    // An empty result marks an unknown key, which expect-hoop relies on to check its first
    // argument.
    return std::nullopt;
}

// The rest of a line after its first word and the spaces around it.
std::string_view afterFirstWord(std::string_view line) {
    // Working on the raw line keeps the spaces inside the text, which separate arguments would
    // lose. "notify  a  b" gives "a  b".
    size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) return {};
    size_t value = line.find_first_not_of(' ', end);
    return value == std::string_view::npos ? std::string_view{} : line.substr(value);
}

std::optional<double> parseNonNegative(const std::string& s) {
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    double v = 0;
    // The number must fill the whole text: "0.5" passes, while "0.5x", "-1" and an empty text are
    // refused. The classic locale keeps the decimal sign a point on every system.
    if (!(in >> v) || !in.eof() || v < 0) return std::nullopt;
    return v;
}

} // namespace

void vn_ble_core::RegisterCommands() {
    engine::Commands& commands = engine().commands();

    // The direct test commands and the queue's housekeeping, for "call".
    commands.addOperation("vn_ble_core.onTestClear", [this] { onTestClear(); });
    commands.addOperation("vn_ble_core.OnLED", [this] { OnLED(); });
    commands.addOperation("vn_ble_core.SBuff_Reset", [this] { SBuff_Reset(); });
    commands.addOperation("vn_ble_core.SBuff_Clear_Repeat", [this] { SBuff_Clear_Repeat(); });

    commands.add("hoop", [this](engine::CommandContext& c) -> int {
        ble::HoopControl* hoop = hoopControl();
        // Usage is checked before the backend, so the help appears even where no simulated hoop
        // exists.
        if (c.args.empty()) {
            c.err << "hoop: expected shot, shot1, rim1, rim2, off, on, notify TEXT or shooter RATE "
                     "ACCURACY|off\n";
            return 2;
        }
        if (!hoop) {
            c.err << "hoop: this hoop backend has no simulated hoop\n";
            return 2;
        }
        const std::string& what = c.args[0];
        bool passed = false;
        // Plain "shot" stands for Shot2; the other one has to be named "shot1".
        if (what == "shot")
            passed = hoop->act(ble::HoopAction::Shot2);
        else if (what == "shot1")
            passed = hoop->act(ble::HoopAction::Shot1);
        else if (what == "rim1")
            passed = hoop->act(ble::HoopAction::Rim1);
        else if (what == "rim2")
            passed = hoop->act(ble::HoopAction::Rim2);
        else if (what == "off")
            passed = hoop->act(ble::HoopAction::PowerOff);
        else if (what == "on")
            passed = hoop->act(ble::HoopAction::PowerOn);
        else if (what == "notify" && c.args.size() >= 2)
            passed = hoop->notifyRaw(std::string(afterFirstWord(c.rest)));
        else if (what == "shooter" && c.args.size() == 2 && c.args[1] == "off")
            passed = hoop->setShooter(0, 0);
        else if (what == "shooter" && c.args.size() == 3) {
            auto rate = parseNonNegative(c.args[1]);
            auto accuracy = parseNonNegative(c.args[2]);
            // Accuracy is a fraction: "shooter 0.5 0.8" is accepted, "shooter 0.5 80" is not. The
            // rate has no upper bound here.
            if (!rate || !accuracy || *accuracy > 1) {
                c.err << "hoop shooter: RATE is shots per second, ACCURACY between 0 and 1\n";
                return 2;
            }
            passed = hoop->setShooter(*rate, *accuracy);
        } else {
            c.err << "hoop: unknown action \"" << c.rest << "\"\n";
            return 2;
        }
        if (!passed) {
            c.err << "hoop: the simulated hoop is not reachable\n";
            return 2;
        }
        return 0;
    });

    commands.add("hoopstate", [this](engine::CommandContext& c) -> int {
        ble::HoopControl* hoop = hoopControl();
        // A backend without a simulated hoop and a hoop that gives no state both end in an empty
        // optional, hence the shared message.
        auto s = hoop ? hoop->state() : std::nullopt;
        if (!s) {
            c.err << "hoopstate: the simulated hoop is not reachable\n";
            return 2;
        }
        c.out << stateLine(*s) << "\n";
        return 0;
    });

    commands.add("expect-hoop", [this](engine::CommandContext& c) -> int {
        // A default state serves only to test the key, so a misspelt one is reported as such even
        // when no hoop can be reached. It also makes the dereference further down valid.
        if (c.args.size() != 2 || !stateValue(ble::HoopState{}, c.args[0])) {
            c.err << "expect-hoop: expected KEY VALUE, KEY one of time, score1, score2, sound, connected, "
                     "writes\n";
            return 2;
        }
        ble::HoopControl* hoop = hoopControl();
        auto s = hoop ? hoop->state() : std::nullopt;
        if (!s) {
            c.err << "expect-hoop: the simulated hoop is not reachable\n";
            return 2;
        }
        const std::string actual = *stateValue(*s, c.args[0]);
        // Values are compared as text, so they must be spelt as hoopstate prints them: a score of
        // 7 matches "7" but not "07", and connected is "true" or "false".
        if (actual != c.args[1]) {
            c.err << "expect-hoop " << c.args[0] << ": expected " << c.args[1] << ", got " << actual << "\n";
            // 1 means that the hoop answered with another value; 2 is kept for wrong usage or an
            // unreachable hoop, so a script can tell the two apart.
            return 1;
        }
        return 0;
    });
}
