/*
 * Plays the hoop's side of a BLE connection entirely in memory: it takes command strings in, keeps
 * what the displays would show, and sends notification strings out. A central first gets a token
 * from connectCentral() and passes it with each write. receiveWrite() logs the command and hands
 * it to apply(), which updates shown_. Shots and rim hits, whether asked for through act() or
 * produced by the shooter in advance(), go through emit() to the registered sinks. Switching the
 * power off changes generation_, which ends the life of the tokens handed out before.
 */
#include "platform/ble/simulated_hoop.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/ble/uuid.h"

namespace ble {

namespace {

// The log holds between one and two times this many entries once it has filled: at 8192 the oldest
// 4096 are dropped in one go.
constexpr size_t kCommandLogSize = 4096;

// "-"? digits, within int32, nothing else.
std::optional<int32_t> parseNumber(std::string_view s) {
    if (s.empty() || s == "-") return std::nullopt;
    int32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked
    // too: "12x" parses as 12 but leaves "x" and is refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// The comma-separated fields of a command body; no command has more than
// three, so a fourth means "not understood" (count 4).
struct Fields {
    std::array<std::string_view, 4> at{};
    size_t size = 0;
};

// Empty fields are kept and counted: "SCO,1," gives three fields, the last one empty, which
// parseNumber() then refuses. The views point into body, so the result must not outlive it.
Fields splitFields(std::string_view body) {
    Fields out;
    size_t start = 0;
    while (out.size < out.at.size()) {
        size_t comma = body.find(',', start);
        out.at[out.size++] =
            body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

} // namespace

// dice_ is seeded from the member config_, which is declared earlier and so already holds the
// configuration moved out of the parameter.
SimulatedHoop::SimulatedHoop(engine::Clock& clock, HoopConfig config)
    : clock_(clock), start_(clock.now()), config_(std::move(config)), dice_(config_.seed) {
    commands_.reserve(2 * kCommandLogSize);
}

double SimulatedHoop::now() const { return engine::secondsBetween(start_, clock_.now()); }

// The hoop's own service has no entry of its own; it shows up only through its characteristics.
// With both expose flags off, just the three generic entries remain.
std::vector<GattEntry> SimulatedHoop::gatt() const {
    std::vector<GattEntry> out = {{"1800", "2a00"}, {"1800", "2a01"}, {"180A", "2A29"}};
    if (config_.exposeNotify) out.push_back({config_.serviceUuid, config_.notifyCharacteristic});
    if (config_.exposeWrite) out.push_back({config_.serviceUuid, config_.writeCharacteristic});
    return out;
}

Bytes SimulatedHoop::advertisingData(int recordType) const {
    if (recordType != 255) return {};
    // Manufacturer data: a company id reserved for tests, then "HOOP".
    return {0xFF, 0xFF, 'H', 'O', 'O', 'P'};
}

std::optional<uint64_t> SimulatedHoop::connectCentral() {
    if (!on_) return std::nullopt;
    ++connections_;
    return generation_;
}

// A token from before a switch-off is ignored. Say token 1 was given out and the hoop was switched
// off and on: generation_ is now 2, and a late release of token 1 must not lower the count of the
// new connections.
void SimulatedHoop::releaseCentral(uint64_t token) {
    if (token == generation_ && connections_ > 0) --connections_;
}

// Compared through sameUuid() instead of as plain strings, because the configured ids mix short
// form and letter case.
bool SimulatedHoop::matchesService(std::string_view uuid) const {
    return sameUuid(uuid, config_.serviceUuid);
}

bool SimulatedHoop::matchesWrite(std::string_view service, std::string_view characteristic) const {
    return config_.exposeWrite && matchesService(service) &&
           sameUuid(characteristic, config_.writeCharacteristic);
}

bool SimulatedHoop::matchesNotify(std::string_view service, std::string_view characteristic) const {
    return config_.exposeNotify && matchesService(service) &&
           sameUuid(characteristic, config_.notifyCharacteristic);
}

bool SimulatedHoop::receiveWrite(uint64_t token, std::string_view service, std::string_view characteristic,
                                 std::string_view value) {
    // A refused write leaves no trace: it is neither counted nor logged, and the caller learns of
    // it only from the false result.
    if (!isLive(token) || !matchesWrite(service, characteristic)) return false;
    ++shown_.writes;
    if (commands_.size() >= 2 * kCommandLogSize)
        commands_.erase(commands_.begin(), commands_.begin() + kCommandLogSize);
    commands_.emplace_back(value);
    apply(value);
    return true;
}

// The firmware: "$" command fields "?"; anything it does not understand is
// received (and logged) but changes nothing.
void SimulatedHoop::apply(std::string_view command) {
    if (command.size() < 2 || command.front() != '$' || command.back() != '?') return;
    const Fields f = splitFields(command.substr(1, command.size() - 2));
    const std::string_view verb = f.at[0];
    // END blanks the time and both scores with -1 but leaves the last sound in place.
    if (verb == "END" && f.size == 1) {
        shown_.time = shown_.score1 = shown_.score2 = -1;
    } else if (verb == "TIM" && f.size == 2) {
        if (auto n = parseNumber(f.at[1])) shown_.time = *n;
    } else if (verb == "SCO" && f.size == 3) {
        // Both numbers must parse before either score changes. A display other than 1 or 2 is
        // ignored: "$SCO,2,15?" sets score2 to 15, "$SCO,3,15?" does nothing.
        auto display = parseNumber(f.at[1]);
        auto n = parseNumber(f.at[2]);
        if (display && n && *display == 1) shown_.score1 = *n;
        if (display && n && *display == 2) shown_.score2 = *n;
    } else if (verb == "AUD" && f.size == 2) {
        if (auto n = parseNumber(f.at[1])) shown_.sound = *n;
    }
}

int SimulatedHoop::addNotifySink(NotifySink sink) {
    sinks_.push_back({nextSinkId_, std::move(sink)});
    return nextSinkId_++;
}

void SimulatedHoop::removeNotifySink(int id) {
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [id](const Sink& s) { return s.id == id; }),
                 sinks_.end());
}

void SimulatedHoop::emit(const std::string& value) {
    if (!on_) return;
    // A sink may add or remove sinks; walk a snapshot of the ids.
    std::vector<int> ids;
    ids.reserve(sinks_.size());
    for (auto& s : sinks_)
        ids.push_back(s.id);
    for (int id : ids) {
        // The id is looked up afresh each time because an earlier sink may have removed this one,
        // or moved the vector's storage.
        auto it = std::find_if(sinks_.begin(), sinks_.end(), [id](const Sink& s) { return s.id == id; });
        if (it != sinks_.end()) {
            // Called through a copy, so a sink that removes itself does not destroy the function
            // while it is running.
            NotifySink fn = it->fn;
            fn(value);
        }
    }
}

void SimulatedHoop::advance() {
    if (shooterRate_ <= 0) return;
    const double t = now();
    const double interval = 1.0 / shooterRate_;
    // After a long stall, shoot on from now rather than all the missed shots at once.
    if (t - nextShot_ > 10.0) nextShot_ = t;
    // Catches up on each shot that came due. At rate 2 the interval is 0.5 s, so a call made 1.2 s
    // after nextShot_ shoots three times, for the offsets 0, 0.5 and 1.0.
    while (t >= nextShot_) {
        nextShot_ += interval;
        std::uniform_real_distribution<double> u(0.0, 1.0);
        // The draw is at least 0 and below 1, so accuracy 0 never scores and accuracy 1 always
        // does. A miss takes a second draw to pick the rim sensor.
        if (u(dice_) < shooterAccuracy_)
            shot(2);
        else
            rim(u(dice_) < 0.5 ? 1 : 2);
    }
}

bool SimulatedHoop::act(HoopAction action) {
    switch (action) {
    case HoopAction::Shot2: shot(2); return true;
    case HoopAction::Shot1: shot(1); return true;
    case HoopAction::Rim1: rim(1); return true;
    case HoopAction::Rim2: rim(2); return true;
    case HoopAction::PowerOff: setPower(false); return true;
    case HoopAction::PowerOn: setPower(true); return true;
    }
    return false;
}

bool SimulatedHoop::notifyRaw(std::string value) {
    emit(value);
    return true;
}

bool SimulatedHoop::setShooter(double rate, double accuracy) {
    shooterRate_ = rate > 0 ? std::min(rate, 50.0) : 0;
    shooterAccuracy_ = std::clamp(accuracy, 0.0, 1.0);
    // The first shot comes one full interval after the call, and setting the shooter again
    // restarts that wait.
    if (shooterRate_ > 0) nextShot_ = now() + 1.0 / shooterRate_;
    return true;
}

// Power and connection are filled in at the time of asking; shown_ itself is only kept up to date
// for the displays, the sound and the write count.
HoopState SimulatedHoop::currentState() const {
    HoopState s = shown_;
    s.poweredOn = on_;
    s.connected = on_ && connections_ > 0;
    return s;
}

void SimulatedHoop::shot(int sensor) { emit(sensor == 1 ? "#SHO,1!" : "#SHO,2!"); }

void SimulatedHoop::rim(int sensor) { emit(sensor == 1 ? "#SH1!" : "#SH2!"); }

void SimulatedHoop::setPower(bool on) {
    // Repeating the current setting changes nothing, so a second power-on does not blank the
    // displays.
    if (on == on_) return;
    on_ = on;
    // Off or on, the displays go dark: a hoop that powers up shows nothing yet.
    shown_.time = shown_.score1 = shown_.score2 = shown_.sound = -1;
    if (!on) {
        // The new generation makes isLive() fail for old tokens even after the hoop is switched on
        // again, so a central has to connect anew.
        ++generation_;
        connections_ = 0;
    }
}

const std::string& SimulatedHoop::lastCommand() const {
    static const std::string kNone;
    return commands_.empty() ? kNone : commands_.back();
}

} // namespace ble
