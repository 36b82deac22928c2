// vn_ble_core: the hoop link. It owns the BLE central, finds the hoop by its
// advertised name, connects, waits for both characteristics under the hoop's
// service, subscribes, and then turns notification texts into the four shot
// flags and the play modes' one-slot display requests into commands for the
// confirmed 30-slot queue. Phases: the fixed step parses the last
// notification, serves the restart and clean-up requests and the display
// requests, and runs one delivery pass of the queue; the frame work hands a
// parsed event over after 1/32 s and runs the step timer of the link's
// steps. Callbacks from the BLE central arrive from the frame loop's poll,
// before the fixed steps. Reads the app's frame clock through appDeltaTime
// (vn_core's deltaTime) and reloads the scene through the engine's services.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/send_buffer.h"
#include "engine/component.h"
#include "platform/ble/ble_central.h"

// The link's steps.
struct States {
    enum Value : int32_t {
        None = 0,
        Scan = 1,
        ScanRSSI = 2,
        Connect = 3,
        Subscribe = 4,
        Unsubscribe = 5,
        Disconnect = 6
    };
};

using cls_SendBuff = hoop::cls_SendBuff;

// Class-level state: survives a scene reload.
struct vn_ble_core_static {
    // Link status: 1 subscribed (not yet acknowledged by the app shell),
    // 2 connected and acknowledged, -1 lost or not connected (not yet
    // acknowledged), -2 not connected and acknowledged, or restart requested.
    int32_t g_n_BluetoothConnect = -2;
    int32_t g_n_BluetoothReady_Recv = 0;
    int32_t g_n_BluetoothReady_Send = 0;
    std::string g_str_MsgStatus;      // "Scanning...", "Connecting...", "Connected. (Sucessful)"
    std::string g_str_Msg;            // a free message line for the home page; the link leaves it empty
    bool g_b_Req_Connect = false;     // restart the link and reload the first scene
    int32_t g_nClean_ReloadScene = 0; // 1 from the app shell; answered with 2

    // One-slot display requests, served at the next fixed step.
    bool g_b_Req_Dummy = false;
    bool g_b_Req_Clear = false;
    int32_t g_n_Req_ShowTime = -1; // -1: none
    bool g_b_Req_AddScore1 = false;
    bool g_b_Req_AddScore2 = false;
    int32_t scoreNum1 = 0;
    int32_t scoreNum2 = 0;

    // Shot events: raised by the link, cleared by whoever consumes them.
    bool g_b_Shot1_Hit = false;
    bool g_b_Shot2_Hit = false;
    bool g_b_Shot1_Vib = false;
    bool g_b_Shot2_Vib = false;

    // The command queue.
    std::vector<cls_SendBuff> g_lis_SendBuff; // 30 slots once the link has started
    int32_t g_nErrorCount = 0;                // unconfirmed writes since the last confirmed one
    // Write confirmation: "good" once a write completed, "bad" after each check.
    std::string g_str_WriteRet;
};

// Per-instance state: back to these values on a scene reload.
struct vn_ble_core_instance {
    int32_t _state = States::None;
    float _timeout = 0; // seconds until the current step's action; 0: none pending
    bool _connected = false;
    std::string _deviceAddress; // "" : none
    bool _foundSubscribeID = false;
    bool _foundWriteID = false;
    std::string _dataBytes; // the last notification value; "" : none
    bool _rssiOnly = false;
    int32_t _rssi = 0;
    std::string g_str_Box2DeviceMsg; // event text waiting to be raised, or "none"
    float g_f_Box2DeviceWait = 0;

    std::string DeviceName = "Zizir";
    std::string ServiceUUID; // upper-cased when the link object is built
    std::string WriteCharacteristic;
    std::string SubscribeCharacteristic;

    vn_ble_core_instance();
};

class vn_ble_core : public engine::Component,
                    public vn_ble_core_static,
                    public vn_ble_core_instance,
                    private hoop::CommandWriter {
public:
    // Without a central the in-process simulated hoop is used.
    explicit vn_ble_core(std::unique_ptr<ble::BleCentral> central = nullptr);
    ~vn_ble_core() override;

    std::string_view typeName() const override { return "vn_ble_core"; }
    void RegisterFields(engine::Inspector& inspector) override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void ResetInstanceState() override;

    // The app's frame clock (vn_core's deltaTime). By default the engine's
    // frame time while the time scale is 1, and 0 otherwise.
    std::function<float()> appDeltaTime;
    // Whether the link may look for a lost hoop now (the app shell: no game
    // is running). Unset: always.
    std::function<bool()> searchAllowed;
    // Real seconds a lost link that waits for nothing stands before it
    // starts over; a connect gets longer for its discovery.
    static constexpr float kSearchPause = 1.0f;
    static constexpr float kConnectPatience = 5.0f;

    ble::BleCentral& central() { return *central_; }
    ble::HoopControl* hoopControl() { return central_ ? central_->hoopControl() : nullptr; }

    // Link.
    void StartProcess();
    void SetState(int32_t newState, float timeout);
    void Reset();
    void PeriodWork();

    // Queue.
    void SBuff_Add(std::string_view sSend);
    void SBuff_Send_Normal();
    bool SendString(const std::string& value) override;
    void SBuff_Reset();
    void SBuff_Clear_Repeat();
    int Get_RemainCount() const;
    void SendByte(uint8_t value);
    // Reset of the account state elsewhere clears the count of unconfirmed writes.
    void ClearErrorCountForReset() { g_nErrorCount = 0; }

    // Command texts and queued commands.
    std::string Act_ClearAll_Text() const;
    void Act_ClearAll();
    std::string Act_ShowTime_Text(int32_t n) const;
    void Act_ShowTime(int32_t n);
    std::string AddScore_Text(int32_t nType) const;
    void AddScore(int32_t nType);
    void Act_PlaySnd(int32_t n);
    std::string Act_Dummy() const;

    // Direct commands, written at once (test operations).
    void onTestClear();
    void SetTime(int32_t n);
    void SetScore_L(int32_t n);
    void SetScore_R(int32_t n);
    void PlaySound(int32_t n);
    void OnLED();

    // UUID helpers of the protocol.
    static std::string FullUUID(std::string_view uuid);
    static bool IsEqual(std::string_view uuid1, std::string_view uuid2);

private:
    void LogLine(std::string_view line) override;
    void HandOverEvent(float dt);
    void StepTimer(float dt);
    bool Searching() const;
    void WatchSearch(bool searching);
    void SearchAgain();
    void StartScan();
    void OnScanResult(const std::string& address, const std::string& name);
    void OnCharacteristic(const std::string& address, const std::string& service,
                          const std::string& characteristic);
    void ServeRequests();
    void TearDown();
    void RegisterCommands();
    // Wraps a callback so that it is dropped once the scene was reloaded.
    template <class F> auto guarded(F f);

    std::unique_ptr<ble::BleCentral> central_;
    bool ioRegistered_ = false;
    uint64_t instanceEpoch_ = 0; // bumped on every reload and every new search
    float searchWait_ = 0;       // real seconds the lost link has stood in searchStep_
    int32_t searchStep_ = States::None;
    bool initFailed_ = false; // the library reported an error when it was started
    std::string logBuffer_;
    hoop::SendBuffer queue_{g_lis_SendBuff, g_nErrorCount, g_n_BluetoothConnect};
};
