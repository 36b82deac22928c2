// The socket backend: a BLE central whose radio is a Unix-domain socket to
// hoop-sim. The socket plays the part of the air: while hoop-sim is not
// running the hoop is simply out of range (the backend is ready, a scan finds
// nothing, and it keeps trying to reach hoop-sim every half second).
//
// Single-threaded and non-blocking: poll() reads what arrived, decodes it and
// delivers the callbacks; waitForProgress() may read ahead so the headless
// runner sees answers arrive, but callbacks still wait for poll().
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/time.h"
#include "platform/ble/ble_central.h"
#include "platform/ble/socket_protocol.h"
#include "platform/ble/unix_socket.h"

namespace ble {

class SocketCentral final : public BleCentral, public HoopControl {
public:
    SocketCentral(std::string path, engine::Clock& clock, LogSink log);
    ~SocketCentral() override;

    const std::string& path() const { return path_; }
    // Connected to hoop-sim and welcomed by it.
    bool linked() const { return fd_.valid() && welcomed_; }

    void initialize(bool asCentral, bool asPeripheral, ReadyCallback onReady, ErrorCallback onError) override;
    void scanForPeripheralsWithServices(const std::vector<std::string>& serviceFilter, FoundCallback onFound,
                                        AdvertCallback onAdvert, bool rssiOnly, bool clearPeripheralList,
                                        int recordType) override;
    void stopScan() override;
    void connectToPeripheral(const std::string& address, AddressCallback onConnect, ServiceCallback onService,
                             CharacteristicCallback onCharacteristic, AddressCallback onDisconnect) override;
    void subscribeCharacteristicWithDeviceAddress(const std::string& address, const std::string& service,
                                                  const std::string& characteristic,
                                                  CharacteristicStateCallback onSubscribed,
                                                  NotifyCallback onNotify) override;
    void writeCharacteristic(const std::string& address, const std::string& service,
                             const std::string& characteristic, const uint8_t* data, size_t length,
                             bool withResponse, WriteCallback onWritten) override;
    void unSubscribeCharacteristic(const std::string& address, const std::string& service,
                                   const std::string& characteristic,
                                   CharacteristicStateCallback onUnsubscribed) override;
    void disconnectPeripheral(const std::string& address, AddressCallback onDisconnected) override;
    void deInitialize(DoneCallback onDone) override;
    void disconnectAll() override;
    void log(std::string_view text) override;
    HoopControl* hoopControl() override { return this; }

    void poll() override;
    // A request that hoop-sim has not answered yet.
    bool inFlight() const override;
    void waitForProgress(double seconds) override;

    // HoopControl, passed on to hoop-sim.
    bool act(HoopAction action) override;
    bool notifyRaw(std::string value) override;
    bool setShooter(double rate, double accuracy) override;
    std::optional<HoopState> state() const override;

private:
    struct Peripheral {
        AddressCallback onConnect;
        ServiceCallback onService;
        CharacteristicCallback onCharacteristic;
        AddressCallback onDisconnect;
        bool connectReported = false;
        std::set<std::string> services;
        bool subscribed = false;
        CharacteristicStateCallback onSubscribed;
        NotifyCallback onNotify;
    };
    struct PendingWrite {
        std::string characteristic;
        WriteCallback onWritten;
    };

    double now() const;
    void later(bool peripheral, std::function<void()> fn);
    void tryConnect();
    void closeLink(const std::string& reason);
    bool send(wire::MsgType type, const std::string& payload);
    void flush();
    void receive();
    void handle(const wire::Frame& frame);
    bool handleReply(const wire::Frame& frame);

    std::string path_;
    engine::Clock& clock_;
    engine::DateTime start_;
    LogSink log_;

    bool initialized_ = false;
    UniqueFd fd_;
    bool welcomed_ = false;
    double helloSentAt_ = 0;
    int acksAwaited_ = 0; // requests sent that hoop-sim has not acknowledged yet
    wire::FrameReader reader_;
    std::string in_;
    std::string out_;
    double nextAttempt_ = 0;
    bool unreachableLogged_ = false;

    bool scanning_ = false;
    FoundCallback onFound_;
    AdvertCallback onAdvert_;
    std::set<std::string> seen_;

    std::map<std::string, Peripheral> peripherals_;
    std::map<uint32_t, PendingWrite> writes_;
    uint32_t nextWriteId_ = 1;
    std::multimap<std::string, AddressCallback> disconnects_;
    std::optional<HoopState> mirror_;

    struct Event {
        uint64_t epoch; // 0: always delivered; else dropped once peripherals were released
        std::function<void()> fn;
    };
    std::vector<Event> events_;
    std::vector<Event> delivering_;
    uint64_t epoch_ = 1;
};

} // namespace ble
