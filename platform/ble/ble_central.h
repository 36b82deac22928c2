// The BLE central the hoop link talks to: the operations a BLE central
// library offers (initialise, scan, connect with characteristic discovery,
// subscribe, write with response, unsubscribe, disconnect, de-initialise,
// disconnect all, log), behind one interface with several backends.
//
// Every callback is delivered on the main thread from poll(), between frames,
// never from inside the call that caused it. A backend may use a thread or a
// socket inside itself; what it hands to the app goes through poll().
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io_source.h"

namespace ble {

using Bytes = std::vector<uint8_t>;

using ReadyCallback = std::function<void()>;
using ErrorCallback = std::function<void(const std::string& error)>;
using DoneCallback = std::function<void()>;
using AddressCallback = std::function<void(const std::string& address)>;
// A peripheral seen by the scan: (address, name).
using FoundCallback = std::function<void(const std::string& address, const std::string& name)>;
// An advertisement: (address, name, RSSI, the advertising data of the requested record type).
using AdvertCallback =
    std::function<void(const std::string& address, const std::string& name, int rssi, const Bytes& data)>;
// (address, service UUID)
using ServiceCallback = std::function<void(const std::string& address, const std::string& service)>;
// One discovered characteristic: (address, service UUID, characteristic UUID), as the peripheral reports
// them.
using CharacteristicCallback = std::function<void(const std::string& address, const std::string& service,
                                                  const std::string& characteristic)>;
// (address, characteristic UUID)
using CharacteristicStateCallback =
    std::function<void(const std::string& address, const std::string& characteristic)>;
// One notification: (address, characteristic UUID, the raw value).
using NotifyCallback =
    std::function<void(const std::string& address, const std::string& characteristic, const Bytes& value)>;
// A write with response was confirmed: (characteristic UUID).
using WriteCallback = std::function<void(const std::string& characteristic)>;

// Writes a line to the owner's log.
using LogSink = std::function<void(std::string_view line)>;

// What a simulated hoop shows, as far as the backend knows it. Displays and
// the sound are -1 while nothing is shown.
struct HoopState {
    int32_t time = -1;
    int32_t score1 = -1;
    int32_t score2 = -1;
    int32_t sound = -1;
    bool poweredOn = true;
    bool connected = false; // a central holds a live connection to the hoop
    int64_t writes = 0;     // command writes the hoop has received
};

enum class HoopAction : uint8_t { Shot2 = 1, Shot1 = 2, Rim1 = 3, Rim2 = 4, PowerOff = 5, PowerOn = 6 };

// Test, script and keyboard access to a simulated hoop behind a backend.
class HoopControl {
public:
    virtual ~HoopControl() = default;
    // False when the request cannot reach the hoop (no connection to it).
    virtual bool act(HoopAction action) = 0;
    // One notification value holding whatever text is given (several events at once).
    virtual bool notifyRaw(std::string value) = 0;
    // A shooter that attempts `rate` shots a second, making `accuracy` (0..1)
    // of them; the rest strike the rim. A rate of 0 stops it.
    virtual bool setShooter(double rate, double accuracy) = 0;
    // What the hoop shows, or nothing when it is not known (not reachable).
    virtual std::optional<HoopState> state() const = 0;
};

class BleCentral : public engine::IoSource {
public:
    ~BleCentral() override = default;

    // Exactly one of the two callbacks follows.
    virtual void initialize(bool asCentral, bool asPeripheral, ReadyCallback onReady,
                            ErrorCallback onError) = 0;
    // Reports peripherals until stopScan. An empty service filter reports all.
    // `onFound` comes once per peripheral and scan, `onAdvert` for each advertisement.
    virtual void scanForPeripheralsWithServices(const std::vector<std::string>& serviceFilter,
                                                FoundCallback onFound, AdvertCallback onAdvert, bool rssiOnly,
                                                bool clearPeripheralList, int recordType) = 0;
    virtual void stopScan() = 0;
    // Connects and discovers; one `onCharacteristic` per discovered characteristic, in any order.
    virtual void connectToPeripheral(const std::string& address, AddressCallback onConnect,
                                     ServiceCallback onService, CharacteristicCallback onCharacteristic,
                                     AddressCallback onDisconnect) = 0;
    virtual void subscribeCharacteristicWithDeviceAddress(const std::string& address,
                                                          const std::string& service,
                                                          const std::string& characteristic,
                                                          CharacteristicStateCallback onSubscribed,
                                                          NotifyCallback onNotify) = 0;
    // With response: `onWritten` comes once the peripheral confirmed the write.
    virtual void writeCharacteristic(const std::string& address, const std::string& service,
                                     const std::string& characteristic, const uint8_t* data, size_t length,
                                     bool withResponse, WriteCallback onWritten) = 0;
    virtual void unSubscribeCharacteristic(const std::string& address, const std::string& service,
                                           const std::string& characteristic,
                                           CharacteristicStateCallback onUnsubscribed) = 0;
    virtual void disconnectPeripheral(const std::string& address, AddressCallback onDisconnected) = 0;
    virtual void deInitialize(DoneCallback onDone) = 0;
    // Releases every peripheral at once; no callback.
    virtual void disconnectAll() = 0;
    // The library's log.
    virtual void log(std::string_view text) = 0;

    // The simulated hoop behind this backend, when there is one.
    virtual HoopControl* hoopControl() { return nullptr; }
};

} // namespace ble
