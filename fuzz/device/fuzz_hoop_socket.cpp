// Feeds arbitrary bytes to both ends of the hoop socket protocol: to a
// hoop-sim session as if an app had sent them, and to the app's socket
// backend as if hoop-sim had answered with them (over a real Unix-domain
// socket). Besides not crashing: a session that gives up says why, and
// everything hoop-sim sends back is made of well-formed frames.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "peers/hoopsim/hoopsim_server.h"
#include "platform/ble/simulated_hoop.h"
#include "platform/ble/socket_central.h"
#include "platform/ble/socket_protocol.h"
#include "platform/ble/unix_socket.h"

namespace {

namespace wire = ble::wire;

void checkWellFormed(const std::string& out) {
    wire::FrameReader reader;
    if (!out.empty() && !reader.feed(out.data(), out.size())) std::abort();
    while (reader.next()) {
    }
    if (reader.failed() || reader.midFrame()) std::abort();
}

void feedHoopSim(std::string_view bytes) {
    static engine::ManualClock clock;
    static ble::SimulatedHoop hoop(clock);
    hoop.setPower(true);
    hoopsim::Session session(hoop, nullptr);
    // In two pieces, as a stream may cut it anywhere.
    const size_t cut = bytes.size() / 3;
    bool open = session.receive(bytes.data(), cut);
    if (open) {
        clock.advance(0.05);
        session.tick();
        open = session.receive(bytes.data() + cut, bytes.size() - cut);
    }
    if (!open && session.closeReason().empty()) std::abort();
    hoop.shot(2);
    clock.advance(0.05);
    session.tick();
    checkWellFormed(session.outbox());
}

struct FakeHoopSim {
    std::string path = "/tmp/hoop-fuzz-" + std::to_string(::getpid()) + ".sock";
    ble::UniqueFd listener;
    FakeHoopSim() {
        std::string error;
        listener = ble::listenUnix(path, &error);
        if (!listener.valid()) std::abort();
    }
    ~FakeHoopSim() { ::unlink(path.c_str()); }
};

void feedApp(std::string_view bytes) {
    static FakeHoopSim fake;
    engine::ManualClock clock; // never advanced: no reconnection attempts
    ble::SocketCentral central(fake.path, clock, nullptr);
    central.initialize(true, false, nullptr, nullptr);
    ble::UniqueFd peer = ble::acceptUnix(fake.listener.get());
    if (!peer.valid()) std::abort();
    central.scanForPeripheralsWithServices(
        {}, [](const std::string&, const std::string&) {}, nullptr, false, true, 255);
    std::string data(bytes);
    std::string error;
    ble::writeSome(peer.get(), data, &error);
    for (int i = 0; i < 3; ++i) {
        central.poll();
        // Once welcomed, a connection and a subscription let the replies reach their handlers.
        central.connectToPeripheral(
            "C4:4F:33:5A:10:E9", nullptr, nullptr,
            [](const std::string&, const std::string&, const std::string&) {}, nullptr);
        central.subscribeCharacteristicWithDeviceAddress(
            "C4:4F:33:5A:10:E9", "FEE9", "x", nullptr,
            [](const std::string&, const std::string&, const ble::Bytes&) {});
        uint8_t b = '$';
        central.writeCharacteristic("C4:4F:33:5A:10:E9", "FEE9", "y", &b, 1, true, [](const std::string&) {});
    }
    peer.reset();
    central.poll();
    central.poll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    feedHoopSim(bytes);
    feedApp(bytes);
    return 0;
}
