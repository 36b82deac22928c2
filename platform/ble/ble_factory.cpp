/*
 * Turns a backend spec into a central and works out the default socket path; a path that
 * socketPathFits() refuses ends in an error before a SocketCentral is made.
 */
#include "platform/ble/ble_factory.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/ble/sim_central.h"
#include "platform/ble/socket_central.h"
#include "platform/ble/unix_socket.h"

namespace ble {

std::unique_ptr<BleCentral> makeBleCentral(std::string_view spec, engine::Clock& clock, LogSink log,
                                           std::string* error) {
    if (spec == "sim") return std::make_unique<SimCentral>(clock, std::move(log));
    constexpr std::string_view kSocket = "socket:";
    // "socket:/run/h.sock" leaves "/run/h.sock", and a bare "socket:" takes the default path.
    // substr() clips a shorter spec, so the comparison just fails.
    if (spec.substr(0, kSocket.size()) == kSocket) {
        std::string path(spec.substr(kSocket.size()));
        if (path.empty()) path = defaultHoopSocketPath();
        std::string why;
        if (!socketPathFits(path, &why)) {
            if (error) *error = "hoop backend \"" + std::string(spec) + "\": " + why;
            return nullptr;
        }
        return std::make_unique<SocketCentral>(std::move(path), clock, std::move(log));
    }
    if (error) *error = "unknown hoop backend \"" + std::string(spec) + "\" (use sim or socket:PATH)";
    return nullptr;
}

// An unset or empty directory, or a path that does not fit, leads to /tmp, where the user id keeps
// users apart.
std::string defaultHoopSocketPath() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        std::string p = std::string(dir) + "/hoop-sim.sock";
        if (socketPathFits(p, nullptr)) return p;
    }
    return "/tmp/hoop-sim-" + std::to_string(::getuid()) + ".sock";
}

} // namespace ble
