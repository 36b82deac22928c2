/*
 * Translates between the app's hoop link and the desktop's hoop strip: hoopPanelView() takes a
 * snapshot as display strings, and hoopKey() turns a key into a hoop action. Both look up the link
 * component on each call and keep no state of their own, and both accept that the link or its hoop
 * control may be absent.
 */
#include "frontend/desktop/hoop_panel.h"

#include "app/hoop_app.h"
#include "device/vn_ble_core.h"

namespace desktop {

namespace {

// A negative value stands for a blank display; zero is shown as "0".
std::string display(int32_t v) { return v < 0 ? "--" : std::to_string(v); }

} // namespace

HoopPanelView hoopPanelView(HoopApp& app) {
    HoopPanelView v;
    const std::string& backend = app.options().config.hoop;
    v.external = backend.rfind("socket:", 0) == 0;
    // "socket:" is 7 characters long, so "socket:/run/hoop" yields "/run/hoop".
    v.backend = v.external ? "hoop-sim at " + backend.substr(7) : "simulated hoop";
    auto* link = app.engine().component<vn_ble_core>();
    if (!link) {
        v.link = "no hoop link";
        return v;
    }
    switch (link->g_n_BluetoothConnect) {
    case 1:
    case 2:
        v.link = "connected";
        v.linked = true;
        break;
    case -1: v.link = "lost"; break;
    case -2: {
        // Lost and handled. The link's status text keeps its last words
        // ("Connected. (Sucessful)") until a new search writes its own, so
        // the strip says what the link is doing itself.
        bool searching = link->_state == States::Scan || link->_state == States::ScanRSSI ||
                         link->_state == States::Connect;
        v.link = searching ? "lost, looking for it" : "lost";
        break;
    }
    default: v.link = link->g_str_MsgStatus.empty() ? "not connected" : link->g_str_MsgStatus; break;
    }
    if (v.external) return v; // its displays are in its own terminal
    if (ble::HoopControl* hoop = link->hoopControl()) {
        // Without a state `known` stays false, and the display strings stay empty rather than
        // "--".
        if (auto s = hoop->state()) {
            v.known = true;
            v.time = display(s->time);
            v.score1 = display(s->score1);
            v.score2 = display(s->score2);
            v.poweredOn = s->poweredOn;
        }
    }
    return v;
}

// True means the key belongs to the hoop, even when the action did not get through; only `message`
// tells the difference.
bool hoopKey(HoopApp& app, char key, std::string* message) {
    ble::HoopAction action;
    const char* what;
    auto* link = app.engine().component<vn_ble_core>();
    ble::HoopControl* hoop = link ? link->hoopControl() : nullptr;
    switch (key) {
    case ' ': action = ble::HoopAction::Shot2, what = "basket"; break;
    case '1': action = ble::HoopAction::Shot1, what = "sensor 1"; break;
    case 'r': action = ble::HoopAction::Rim1, what = "rim hit 1"; break;
    case 't': action = ble::HoopAction::Rim2, what = "rim hit 2"; break;
    case 'o': {
        // If the power state cannot be read the hoop is taken to be on, so 'o' then asks for power
        // off.
        bool on = true;
        if (hoop)
            if (auto s = hoop->state()) on = s->poweredOn;
        action = on ? ble::HoopAction::PowerOff : ble::HoopAction::PowerOn;
        what = on ? "hoop off" : "hoop on";
        break;
    }
    default: return false;
    }
    bool passed = hoop && hoop->act(action);
    if (message) *message = passed ? std::string(what) : std::string(what) + ": the hoop is not reachable";
    return true;
}

} // namespace desktop
