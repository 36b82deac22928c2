// The command line of a stand-in server, read against a table of options:
//   const peers::Option options[] = {
//       peers::portOption("--port", settings.port),
//       peers::textOption("--host", settings.host),
//       peers::flagOption("--legacy-clients", settings.legacyClients),
//   };
//   if (const auto exit = peers::parseCommandLine(argc, argv, "hoop-x", kUsage, options)) return *exit;
// "--help" (or "-h") prints the usage and ends the program with 0; an unknown
// option or one without its value prints the usage and ends it with 2; a
// value an option does not take prints "hoop-x: <what is wrong>" and ends it
// with 2.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace peers {

struct Option {
    std::string name;
    // Takes the option's value: nothing when it is taken, otherwise what is
    // wrong with it ("bad port 70000"). Null for a flag.
    std::function<std::optional<std::string>(const std::string& value)> takeValue;
    // Called for a flag (an option without a value).
    std::function<void()> onFlag;
};

Option textOption(std::string name, std::string& out);
Option flagOption(std::string name, bool& out);
// A whole number from `min` to `max`; anything else is "bad <what> VALUE".
Option integerOption(std::string name, int min, int max, std::string what, std::function<void(int)> take);
Option integerOption(std::string name, int& out, int min, int max, std::string what);
// A TCP port, 0 (any free port) to 65535.
Option portOption(std::string name, int& out);

// Reads argv[1..]: nothing when the program goes on, otherwise the code it
// exits with. The usage goes to standard error.
std::optional<int> parseCommandLine(int argc, char** argv, std::string_view program, std::string_view usage,
                                    std::span<const Option> options);

} // namespace peers
