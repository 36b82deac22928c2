// Picks the BLE backend from a spec: "sim" (the in-process simulated hoop)
// or "socket:PATH" (hoop-sim on a Unix-domain socket).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/time.h"
#include "platform/ble/ble_central.h"

namespace ble {

// Null, with the reason in `error`, for a spec it does not know.
std::unique_ptr<BleCentral> makeBleCentral(std::string_view spec, engine::Clock& clock, LogSink log,
                                           std::string* error = nullptr);

// Where hoop-sim listens unless told otherwise: $XDG_RUNTIME_DIR/hoop-sim.sock,
// else /tmp/hoop-sim-UID.sock.
std::string defaultHoopSocketPath();

} // namespace ble
