// The in-process backend: a BLE central whose only radio contact is a
// simulated hoop (and any look-alike peripherals a test adds). Everything is
// timed by the engine clock, so a run on the manual clock repeats exactly:
// callbacks are queued with a due time and delivered by poll().
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ble/ble_central.h"
#include "platform/ble/simulated_hoop.h"

namespace ble {

class SimCentral final : public BleCentral {
public:
    SimCentral(engine::Clock& clock, LogSink log, HoopConfig config = {});
    ~SimCentral() override;

    SimulatedHoop& hoop() { return hoop_; }
    // A peripheral that advertises and connects but has no hoop service.
    void addBystander(std::string name, std::string address);
    // initialize() reports this error instead of getting ready (empty: ready).
    void setInitializeError(std::string error) { initError_ = std::move(error); }
    bool scanning() const { return scanning_; }
    bool subscribed() const;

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
    HoopControl* hoopControl() override { return &hoop_; }

    void poll() override;
    // Nothing here waits for real time: confirmations and notifications come
    // due by the engine clock, so there is never anything in flight.
    bool inFlight() const override { return false; }

private:
    struct Bystander {
        std::string name;
        std::string address;
    };
    struct Connection {
        std::string address;
        bool isHoop = false;
        uint64_t token = 0; // the hoop's connection token
        bool lost = false;  // the hoop went away and onDisconnect was given
        bool subscribed = false;
        NotifyCallback onNotify;
        AddressCallback onDisconnect;
    };
    struct Pending {
        double due;
        uint64_t epoch; // 0: survives disconnects; else the peripheral epoch it belongs to
        std::function<void()> fn;
    };
    // A write waiting for its confirmation: kept apart from the other
    // callbacks so that a write costs no allocation once the lists are grown.
    struct PendingWrite {
        double due;
        uint64_t epoch;
        uint64_t token;
        WriteCallback onWritten;
    };

    double now() const { return hoop_.now(); }
    void queue(double delay, bool peripheral, std::function<void()> fn);
    Connection* find(const std::string& address);
    void dropConnections();
    void advertise();

    SimulatedHoop hoop_;
    LogSink log_;
    std::string initError_;
    bool initialized_ = false;
    std::vector<Bystander> bystanders_;
    std::vector<Connection> connections_;
    std::vector<Pending> pending_;
    std::vector<Pending> ready_;
    std::vector<PendingWrite> writes_;
    std::vector<PendingWrite> writesReady_;
    uint64_t epoch_ = 1; // bumped whenever peripherals are released
    int sinkId_ = 0;

    bool scanning_ = false;
    FoundCallback onFound_;
    AdvertCallback onAdvert_;
    int recordType_ = 255;
    double nextAdvert_ = 0;
    std::set<std::string> seen_;
};

} // namespace ble
