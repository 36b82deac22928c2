// hoop-sim: a simulated hoop in a terminal, served to the app over a
// Unix-domain socket (hoop --hoop socket:PATH). It shows the hoop's time
// display, both score displays and its speaker, and takes keys:
//   space  made basket (sensor 2)      1  made basket (sensor 1)
//   r      rim hit (sensor 1)          t  rim hit (sensor 2)
//   o      switch the hoop off / on    a  automatic shooter on / off
//   q      quit
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <sstream>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "engine/time.h"
#include "peers/hoopsim/hoopsim_server.h"
#include "platform/ble/ble_factory.h"
#include "platform/ble/simulated_hoop.h"

namespace {

// The handlers only set these flags, about all that a signal handler may portably do; the main
// loop acts on them.
volatile std::sig_atomic_t g_quit = 0;
volatile std::sig_atomic_t g_resized = 0;

void onQuitSignal(int) { g_quit = 1; }
void onResize(int) { g_resized = 1; }

// Raw keys, no echo, the alternate screen and no cursor for the terminal's
// life; everything is put back on the way out.
class RawTerminal {
public:
    // Without a terminal on standard input nothing is changed and active_ stays false, so the
    // destructor has nothing to undo.
    RawTerminal() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios raw = saved_;
        // Without ICANON keys arrive without Enter; without ISIG Ctrl-C is no signal but a byte 3,
        // which the key switch in main() takes.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
        raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
        // With both at 0 a read returns at once with what is there, so it cannot hold up the loop
        // that also serves the socket.
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return;
        active_ = true;
        std::fputs("\x1b[?1049h\x1b[?25l", stdout);
        std::fflush(stdout);
    }
    ~RawTerminal() {
        if (!active_) return;
        // Undone in reverse: colours, cursor, then the normal screen, flushed before the terminal
        // gets its old settings back.
        std::fputs("\x1b[0m\x1b[?25h\x1b[?1049l", stdout);
        std::fflush(stdout);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    // A copy would restore the terminal a second time, perhaps while it is still in use.
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    bool active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

// Seven-segment style digits, 5 rows of 4 cells each.
const std::array<std::array<const char*, 5>, 11> kGlyphs = {{
    {"####", "#  #", "#  #", "#  #", "####"}, // 0
    {"   #", "   #", "   #", "   #", "   #"}, // 1
    {"####", "   #", "####", "#   ", "####"}, // 2
    {"####", "   #", "####", "   #", "####"}, // 3
    {"#  #", "#  #", "####", "   #", "   #"}, // 4
    {"####", "#   ", "####", "   #", "####"}, // 5
    {"####", "#   ", "####", "#  #", "####"}, // 6
    {"####", "   #", "   #", "   #", "   #"}, // 7
    {"####", "#  #", "####", "#  #", "####"}, // 8
    {"####", "#  #", "####", "   #", "####"}, // 9
    {"    ", "    ", "----", "    ", "    "}, // blank display
}};

bool utf8Terminal() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        // The first variable that is set and not empty decides alone, in the locale's own order of
        // precedence: LC_ALL=C gives false even when LANG names UTF-8.
        if (v && *v) {
            std::string s(v);
            return s.find("UTF-8") != std::string::npos || s.find("utf8") != std::string::npos ||
                   s.find("utf-8") != std::string::npos;
        }
    }
    return false;
}

// The rows of one display, `width` glyphs wide (right-aligned).
std::array<std::string, 5> bigNumber(int value, size_t width, bool utf8) {
    std::vector<int> glyphs;
    // A negative value is a blank display: glyph 10, the dashes, in every place.
    if (value < 0) {
        glyphs.assign(width, 10);
    } else {
        for (char c : std::to_string(value))
            glyphs.push_back(c - '0');
        // Fills up from the left with -1, an empty cell: 7 at width 2 becomes {-1, 7}. A number
        // with more digits than `width` is not cut and makes the rows wider.
        while (glyphs.size() < width)
            glyphs.insert(glyphs.begin(), -1);
    }
    std::array<std::string, 5> rows;
    for (int r = 0; r < 5; ++r) {
        for (int g : glyphs) {
            const char* cells = g < 0 ? "    " : kGlyphs[static_cast<size_t>(g)][static_cast<size_t>(r)];
            for (const char* p = cells; *p; ++p) {
                if (*p == '#')
                    rows[static_cast<size_t>(r)] += utf8 ? "\xE2\x96\x88" : "#";
                else
                    rows[static_cast<size_t>(r)] += *p;
            }
            // Each glyph takes 4 cells and these 2, so two make 12 and three make 18; draw() pads
            // them to 16 and 22.
            rows[static_cast<size_t>(r)] += "  ";
        }
    }
    return rows;
}

// Visible width of a row (each block character is one cell).
size_t cells(const std::string& s) {
    size_t n = 0;
    // Counts the bytes that begin a UTF-8 character, skipping continuation bytes (10xxxxxx): the
    // three bytes of a block count as 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string pad(const std::string& s, size_t width) {
    size_t w = cells(s);
    // Padded by cells and not by bytes, or the columns would shift with UTF-8 blocks. Text that is
    // already wide enough comes back whole.
    return w >= width ? s : s + std::string(width - w, ' ');
}

struct Options {
    std::string socketPath = ble::defaultHoopSocketPath();
    ble::HoopConfig hoop;
    // 0 starts with the shooter off; the "a" key then uses a rate of its own.
    double shooterRate = 0;
    double shooterAccuracy = 0.6;
};

void usage() {
    std::puts(
        "usage: hoop-sim [--socket PATH] [--name NAME] [--confirm-delay SECONDS] [--shooter RATE,ACCURACY]\n"
        "                [--seed N]\n"
        "A simulated basketball hoop for the hoop app: start the app with --hoop socket:PATH.\n"
        "keys: space basket (sensor 2), 1 basket (sensor 1), r rim (sensor 1), t rim (sensor 2),\n"
        "      o switch off/on, a automatic shooter, q quit");
}

bool parseDouble(const std::string& s, double& out) {
    std::istringstream in(s);
    // The classic locale reads "0.5" with a point wherever the program runs.
    in.imbue(std::locale::classic());
    // eof() demands that the whole text was the number: "0.5x" fails, and so does a space after
    // it.
    return static_cast<bool>(in >> out) && in.eof();
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves `i` past it. When there is none it returns false, no
        // later branch matches either, and the option ends in the final else as an error.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            usage();
            std::exit(0);
        } else if (a == "--socket" && value(v)) {
            o.socketPath = v;
        } else if (a == "--name" && value(v)) {
            o.hoop.name = v;
        } else if (a == "--confirm-delay" && value(v)) {
            if (!parseDouble(v, o.hoop.confirmDelay) || o.hoop.confirmDelay < 0) return false;
        } else if (a == "--seed" && value(v)) {
            o.hoop.seed = std::strtoull(v.c_str(), nullptr, 10);
        } else if (a == "--shooter" && value(v)) {
            // "0.5,0.8" is split at the comma into the rate 0.5 and the accuracy 0.8; the accuracy
            // has to lie between 0 and 1.
            auto comma = v.find(',');
            if (comma == std::string::npos || !parseDouble(v.substr(0, comma), o.shooterRate) ||
                !parseDouble(v.substr(comma + 1), o.shooterAccuracy) || o.shooterRate < 0 ||
                o.shooterAccuracy < 0 || o.shooterAccuracy > 1)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

class Screen {
public:
    Screen(bool fancy, const Options& options) : fancy_(fancy), utf8_(utf8Terminal()), options_(options) {}

    // Plain output prints the line at once. On a terminal the last 8 lines are kept and draw()
    // paints them, told by dirty_ that there is something new.
    void log(std::string_view line) {
        if (!fancy_) {
            std::cout << line << std::endl;
            return;
        }
        lines_.emplace_back(line);
        if (lines_.size() > 8) lines_.pop_front();
        dirty_ = true;
    }

    void draw(const ble::SimulatedHoop& hoop, const hoopsim::Server& server, bool shooterOn) {
        const ble::HoopState s = hoop.currentState();
        // A key for the terminal picture: while it is the same as last time, and no line was
        // logged and the window not resized, nothing is painted.
        const std::string summary =
            std::to_string(s.time) + " " + std::to_string(s.score1) + " " + std::to_string(s.score2) + " " +
            std::to_string(s.sound) + " " + std::to_string(s.writes) + (s.poweredOn ? " on" : " off") +
            (s.connected ? " c" : "") + std::to_string(server.sessionCount()) + (shooterOn ? " a" : "");
        if (!fancy_) {
            // One line per change of what the hoop shows.
            std::ostringstream plain;
            plain << "hoop time=" << s.time << " score1=" << s.score1 << " score2=" << s.score2
                  << " sound=" << s.sound << " connected=" << (s.connected ? "true" : "false")
                  << " writes=" << s.writes << (s.poweredOn ? "" : " (off)");
            // In plain mode last_ holds the printed line itself, so the loop's many passes print
            // only changes.
            if (plain.str() != last_) std::cout << plain.str() << std::endl;
            last_ = plain.str();
            return;
        }
        if (summary == last_ && !dirty_ && !g_resized) return;
        last_ = summary;
        dirty_ = false;
        // Cleared before painting, so a resize that comes during it leads to another paint.
        g_resized = 0;

        // Starts at the top left and paints over the old picture instead of clearing it, which
        // would flicker; for the same reason everything is gathered in `out` and written in one
        // go.
        std::string out = "\x1b[H";
        // "\x1b[K" erases what a longer line left there before.
        auto line = [&](const std::string& text) { out += text + "\x1b[K\r\n"; };
        const char* bold = "\x1b[1m";
        const char* dim = "\x1b[2m";
        const char* reset = "\x1b[0m";
        const char* lit = s.poweredOn ? "\x1b[1;31m" : "\x1b[2m";
        std::string status = s.poweredOn ? "\x1b[1;32mON\x1b[0m" : "\x1b[1;31mOFF\x1b[0m";
        std::string app = s.connected ? "app connected" : (server.sessionCount() ? "app waiting" : "no app");
        line(std::string(bold) + " hoop-sim" + reset + "  " + hoop.config().name + "  [" + status + "]  " +
             app);
        line(std::string(dim) + " socket " + server.path() + reset);
        line("");
        const auto t = bigNumber(s.time, 2, utf8_);
        const auto a = bigNumber(s.score1, 3, utf8_);
        const auto b = bigNumber(s.score2, 3, utf8_);
        line(std::string(bold) + "  " + pad("TIME", 16) + pad("SCORE 1", 22) + "SCORE 2" + reset);
        for (size_t r = 0; r < 5; ++r)
            line(std::string("  ") + lit + pad(t[r], 16) + pad(a[r], 22) + b[r] + reset);
        line("");
        line("  sound " + (s.sound < 0 ? std::string("-") : std::to_string(s.sound)) + "    writes " +
             std::to_string(s.writes) + "    last command " +
             (hoop.lastCommand().empty() ? std::string("-") : hoop.lastCommand()) +
             (shooterOn ? "    shooter ON" : ""));
        line("");
        line(std::string(dim) +
             "  keys: space basket(2)  1 basket(1)  r rim(1)  t rim(2)  o off/on  a shooter  q quit" + reset);
        line("");
        for (const auto& l : lines_)
            line("  " + l);
        // Erases whatever is left below the last line.
        out += "\x1b[J";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }

private:
    bool fancy_;
    bool utf8_;
    const Options& options_;
    std::deque<std::string> lines_;
    std::string last_;
    bool dirty_ = true;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArgs(argc, argv, options)) {
        usage();
        // Exit code 2 is a wrong command line, 1 below a socket that could not be opened.
        return 2;
    }
    // Set before the terminal goes raw: a signal then ends the loop, and main() returns through
    // the destructors that restore the terminal and remove the socket file.
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    std::signal(SIGHUP, onQuitSignal);
    std::signal(SIGWINCH, onResize);
    // Writing to an app that has gone then gives an error to handle instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);

    // The order of these objects matters, since they are destroyed in reverse: the server uses the
    // hoop until its end, the hoop gets the clock, and the server's log writes to the screen.
    engine::WallClock clock;
    ble::SimulatedHoop hoop(clock, options.hoop);
    if (options.shooterRate > 0) hoop.setShooter(options.shooterRate, options.shooterAccuracy);
    bool shooterOn = options.shooterRate > 0;

    // The painted display needs both ends on a terminal; with either one redirected, plain lines
    // are printed.
    const bool fancy = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    Screen screen(fancy, options);
    hoopsim::Server server(hoop, [&](std::string_view line) { screen.log(line); });
    std::string error;
    if (!server.listen(options.socketPath, &error)) {
        std::cerr << "hoop-sim: " << error << "\n";
        return 1;
    }

    // Only after listen() succeeded, so its error message appears on the normal screen and is not
    // lost with the alternate one.
    RawTerminal terminal;
    screen.log("serving " + hoop.config().name + " on " + options.socketPath);
    bool stdinOpen = true;
    std::vector<pollfd> fds;
    while (!g_quit) {
        fds.clear();
        // Standard input has to come first, because the code below reads its result from fds[0].
        if (stdinOpen) fds.push_back({STDIN_FILENO, POLLIN, 0});
        // The wait ends after 10 ms at the latest, so the hoop's timed work goes on without any
        // input. The results start at 0, so a wait cut short by a signal reads no keys.
        server.addPollFds(fds);
        ::poll(fds.data(), fds.size(), 10);

        if (stdinOpen && !fds.empty() && (fds[0].revents & (POLLIN | POLLHUP))) {
            char keys[64];
            ssize_t n = ::read(STDIN_FILENO, keys, sizeof keys);
            // At the end of input it is no longer polled, since it would wake the loop at once
            // every time; the hoop goes on being served without keys. An interrupted or empty read
            // changes nothing.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) stdinOpen = false;
            for (ssize_t i = 0; i < n; ++i) {
                switch (keys[i]) {
                case ' ':
                    hoop.shot(2);
                    // The shot is passed on in either case; only the message depends on the power.
                    screen.log(hoop.poweredOn() ? "basket (sensor 2)" : "basket, but the hoop is off");
                    break;
                case '1':
                    hoop.shot(1);
                    screen.log(hoop.poweredOn() ? "basket (sensor 1)" : "basket, but the hoop is off");
                    break;
                case 'r':
                    hoop.rim(1);
                    screen.log(hoop.poweredOn() ? "rim hit (sensor 1)" : "rim hit, but the hoop is off");
                    break;
                case 't':
                    hoop.rim(2);
                    screen.log(hoop.poweredOn() ? "rim hit (sensor 2)" : "rim hit, but the hoop is off");
                    break;
                case 'o':
                    hoop.setPower(!hoop.poweredOn());
                    // Read after the switch, so it names the new state.
                    screen.log(hoop.poweredOn() ? "switched on" : "switched off");
                    break;
                case 'a':
                    shooterOn = !shooterOn;
                    // A rate of 0 turns the shooter off. Turned on, it uses the rate from
                    // --shooter, or 0.5 when none was given, with the accuracy of the options, 0.6
                    // by default.
                    hoop.setShooter(shooterOn ? (options.shooterRate > 0 ? options.shooterRate : 0.5) : 0,
                                    options.shooterAccuracy);
                    screen.log(shooterOn ? "automatic shooter on" : "automatic shooter off");
                    break;
                case 'q':
                case 'Q':
                case 3: // Ctrl-C in raw mode
                // 4 is Ctrl-D, which raw mode also delivers as a plain byte. The loop still
                // finishes this pass before it sees g_quit.
                case 4: g_quit = 1; break;
                default: break;
                }
            }
        }
        // After the keys and before the drawing, so a key press reaches the apps and the screen in
        // the same pass.
        server.step();
        screen.draw(hoop, server, shooterOn);
    }
    return 0;
}
