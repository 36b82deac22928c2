// The hoop at hand: what the strip beside the phone frame shows about the
// simulated hoop (its time and two score displays, power, the app's link
// state), and the keys that play the ball. No SDL here.
#pragma once

#include <string>

class HoopApp;

namespace desktop {

struct HoopPanelView {
    bool external = false;            // hoop-sim in its own terminal (--hoop socket:PATH)
    std::string backend;              // "simulated hoop" or "hoop-sim at PATH"
    bool known = false;               // the displays below are known
    std::string time, score1, score2; // "--" while a display shows nothing
    bool poweredOn = true;
    std::string link;    // the app's link state in words
    bool linked = false; // the app holds a subscribed link
};

HoopPanelView hoopPanelView(HoopApp& app);

// A key of the hoop: ' ' made basket (sensor 2), '1' sensor 1, 'r' and 't'
// rim hits, 'o' power off or on. Returns false for any other key; `message`
// tells what happened (also when the hoop cannot be reached).
bool hoopKey(HoopApp& app, char key, std::string* message);

} // namespace desktop
