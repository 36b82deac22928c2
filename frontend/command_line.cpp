/*
 * Turns the argument list into a CommandLine, and provides the help text and the default data
 * folder. Parsing goes left to right and stops at the first bad argument, with a message in
 * `error` and an empty result. Checks that involve several options wait until the loop has ended,
 * so the order of options doesn't matter to them. When an option is repeated, the last value wins.
 */
#include "frontend/command_line.h"

#include <cstdlib>

#include "platform/text/invariant_number.h"

const char* usageText() {
    return "usage: hoop [options]\n"
           "  --headless            run without a window, driven by --script or --console\n"
           "  --script FILE         run the commands in FILE ('-' reads standard input)\n"
           "  --console             read commands interactively\n"
           "  --realtime            headless on the wall clock instead of 1/30 s per frame\n"
           "  --seed N              seed of the app's random source\n"
           "  --data-dir DIR        folder of the save file, key file and log\n"
           "  --config FILE         JSON settings (server bases, request key, addresses, ...)\n"
           "  --resources DIR       resource folder (scene, tables, pictures)\n"
           "  --hoop sim|socket:P   the simulated hoop in-process, or hoop-sim at socket P\n"
           "  --device-ip IP        the address the app believes it has (0.0.0.0: no network)\n"
           "  --db FILE             database of the in-process web server (used when the config\n"
           "                        names no server bases; headless default: in memory)\n"
           "  --log-stderr          echo the debug log to standard error\n"
           "  --pictures DIR        the window's photo picker shows the pictures of DIR\n"
           "                        (default: $XDG_PICTURES_DIR or ~/Pictures)\n";
}

// Tries XDG_DATA_HOME, then HOME, then a folder relative to the working directory. A variable that
// is set but empty counts as unset; otherwise the path would start from an empty base.
std::filesystem::path defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "hoop";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "share" / "hoop";
    return std::filesystem::path(".hoop-data");
}

// `error` must point to a string, since failures write through it unchecked; on success it is left
// untouched.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error) {
    CommandLine c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and advances the loop's own index, so the value
        // isn't parsed as an option next. It is accepted whatever it looks like, which lets
        // "--script -" through. `a` still refers to the option itself after the step.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            c.headless = true;
        else if (a == "--console")
            c.console = true;
        else if (a == "--realtime")
            c.realtime = true;
        else if (a == "--log-stderr")
            c.logToStderr = true;
        else if (a == "--help" || a == "-h")
            c.help = true;
        else if (a == "--script") {
            if (!value(c.script)) return std::nullopt;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            auto n = platform::text::parseInt64Strict(v);
            // The empty result is tested before it is dereferenced. Zero is accepted, and the
            // upper limit is that of a signed 64-bit integer.
            if (!n || *n < 0) {
                *error = "--seed needs a whole number";
                return std::nullopt;
            }
            c.seed = static_cast<uint64_t>(*n);
            // Lets the caller tell an explicit "--seed 0" from no seed at all.
            c.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            c.dataDir = v;
        } else if (a == "--config") {
            if (!value(v)) return std::nullopt;
            c.configFile = v;
        } else if (a == "--resources") {
            if (!value(v)) return std::nullopt;
            c.resourceDir = v;
        } else if (a == "--hoop") {
            if (!value(v)) return std::nullopt;
            c.hoop = v;
        } else if (a == "--pictures") {
            if (!value(v)) return std::nullopt;
            c.picturesDir = v;
        } else if (a == "--device-ip") {
            if (!value(v)) return std::nullopt;
            c.deviceIp = v;
        } else if (a == "--db") {
            if (!value(v)) return std::nullopt;
            c.db = v;
        } else {
            *error = "unknown argument " + a;
            return std::nullopt;
        }
    }
    // A script or console implies headless, so "--console" alone is enough. This comes before the
    // next check, which then rejects only a headless run with no source of commands.
    if ((!c.script.empty() || c.console) && !c.headless) c.headless = true;
    if (c.headless && c.script.empty() && !c.console) {
        *error = "--headless needs --script FILE or --console";
        return std::nullopt;
    }
    return c;
}
