// A simulated hoop: the peripheral side of the hoop's BLE module and the
// firmware behind it. It advertises a name, exposes its service with the
// write and notify characteristics (the service in the 4-character short
// form, the characteristics in mixed letter case, next to the generic
// services every BLE device carries), keeps what its time display, two score
// displays and speaker show, logs every command it receives, and notifies
// made baskets and rim hits when asked or when its shooter model shoots.
// Switched off, it stops advertising, drops its connections, and neither
// confirms, receives nor notifies anything.
//
// The hoop knows nothing of centrals' callbacks: the in-process backend and
// the hoop-sim server connect to it through the peripheral operations below.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time.h"
#include "platform/ble/ble_central.h"

namespace ble {

struct HoopConfig {
    std::string name = "Zizir-Hoop";
    std::string address = "C4:4F:33:5A:10:E9";
    std::string serviceUuid = "FEE9";
    std::string writeCharacteristic = "D44BC439-abfd-45A2-b575-925416129600";
    std::string notifyCharacteristic = "d44bc439-ABFD-45a2-B575-925416129601";
    bool exposeWrite = true;
    bool exposeNotify = true;
    double confirmDelay = 0.02; // seconds from a write to its confirmation
    double advertInterval = 0.1;
    int32_t rssi = -58;
    uint64_t seed = 1; // the shooter's dice
};

struct GattEntry {
    std::string service;
    std::string characteristic;
};

class SimulatedHoop final : public HoopControl {
public:
    explicit SimulatedHoop(engine::Clock& clock, HoopConfig config = {});

    HoopConfig& config() { return config_; }
    const HoopConfig& config() const { return config_; }
    double now() const;

    // Peripheral side.
    bool poweredOn() const { return on_; }
    // Services and characteristics as this hoop reports them.
    std::vector<GattEntry> gatt() const;
    // Advertising data for a record type (255: manufacturer data).
    Bytes advertisingData(int recordType) const;
    // A central connects: a connection token, or nothing while switched off.
    std::optional<uint64_t> connectCentral();
    void releaseCentral(uint64_t token);
    // False once the hoop was switched off after the connection was made.
    bool isLive(uint64_t token) const { return on_ && token == generation_; }
    bool matchesService(std::string_view uuid) const;
    bool matchesWrite(std::string_view service, std::string_view characteristic) const;
    bool matchesNotify(std::string_view service, std::string_view characteristic) const;
    // A write on a live connection: true when the hoop received it (it then
    // confirms after config().confirmDelay).
    bool receiveWrite(uint64_t token, std::string_view service, std::string_view characteristic,
                      std::string_view value);
    // Notification values go to every sink; a sink decides whom it reaches.
    using NotifySink = std::function<void(const std::string& value)>;
    int addNotifySink(NotifySink sink);
    void removeNotifySink(int id);
    // Runs the shooter up to the clock's time.
    void advance();

    // Control (HoopControl).
    bool act(HoopAction action) override;
    bool notifyRaw(std::string value) override;
    bool setShooter(double rate, double accuracy) override;
    std::optional<HoopState> state() const override { return currentState(); }
    HoopState currentState() const;

    void shot(int sensor);
    void rim(int sensor);
    void setPower(bool on);
    // The commands received, oldest first (the last few thousand).
    const std::vector<std::string>& commandLog() const { return commands_; }
    const std::string& lastCommand() const;

private:
    void apply(std::string_view command);
    void emit(const std::string& value);

    engine::Clock& clock_;
    engine::DateTime start_;
    HoopConfig config_;
    bool on_ = true;
    uint64_t generation_ = 1; // changes at each switch-off, ending every connection
    int connections_ = 0;
    HoopState shown_;
    // Storage reserved once and its older half dropped when full, so that a
    // command written in a frame costs no allocation.
    std::vector<std::string> commands_;
    struct Sink {
        int id;
        NotifySink fn;
    };
    std::vector<Sink> sinks_;
    int nextSinkId_ = 1;
    double shooterRate_ = 0;
    double shooterAccuracy_ = 0;
    double nextShot_ = 0;
    std::mt19937_64 dice_;
};

} // namespace ble
