// Feeds arbitrary bytes as one notification value, both to the pure event
// search and through the whole hoop link (simulated hoop, engine frames).
// Besides not crashing: decoding never changes which event is found, and the
// link raises exactly the flag of the last event of the search order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device/hoop_protocol.h"
#include "device/testing/link_app.h"
#include "device/vn_ble_core.h"

namespace {

struct Link : hoop::testing::LinkApp {
    Link() {
        if (!connect(120)) std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view found = hoop::FindEventText(bytes);
    const std::string text = hoop::DecodeUtf8(bytes);
    if (hoop::FindEventText(text) != found) std::abort();
    if (hoop::LogSafe(text).size() > 160 * 4 + 32) std::abort();

    static Link app;
    vn_ble_core& l = *app.link;
    l.g_b_Shot1_Hit = l.g_b_Shot2_Hit = l.g_b_Shot1_Vib = l.g_b_Shot2_Vib = false;
    app.sim->hoop().notifyRaw(std::string(bytes));
    app.frame();
    app.frame();
    const hoop::ShotEvent want = hoop::EventForText(found);
    if (l.g_b_Shot1_Hit != (want == hoop::ShotEvent::Shot1Hit) ||
        l.g_b_Shot2_Hit != (want == hoop::ShotEvent::Shot2Hit) ||
        l.g_b_Shot1_Vib != (want == hoop::ShotEvent::Shot1Vib) ||
        l.g_b_Shot2_Vib != (want == hoop::ShotEvent::Shot2Vib))
        std::abort();
    return 0;
}
