/*
 * Builds options as closures over the caller's variables and runs argv against them. The variables
 * must outlive the option table, because the callbacks write to them by reference. The parser
 * walks the arguments once and applies each option as it meets it, so values taken before an error
 * stay written.
 */
#include "peers/common/command_line.h"

#include <iostream>
#include <utility>

#include "platform/text/invariant_number.h"

namespace peers {

Option textOption(std::string name, std::string& out) {
    return {std::move(name), [&out](const std::string& v) -> std::optional<std::string> {
                out = v;
                return std::nullopt;
            }};
}

Option flagOption(std::string name, bool& out) {
    return {std::move(name), nullptr, [&out] { out = true; }};
}

Option integerOption(std::string name, int min, int max, std::string what, std::function<void(int)> take) {
    return {std::move(name),
            [min, max, what = std::move(what),
             take = std::move(take)](const std::string& v) -> std::optional<std::string> {
                // A refused value never reaches `take`, so the target keeps what it had: for a
                // port 65535 passes, 65536 does not.
                const auto n = platform::text::parseIntStrict(v);
                if (!n || *n < min || *n > max) return "bad " + what + " " + v;
                take(*n);
                return std::nullopt;
            }};
}

Option integerOption(std::string name, int& out, int min, int max, std::string what) {
    return integerOption(std::move(name), min, max, std::move(what), [&out](int n) { out = n; });
}

Option portOption(std::string name, int& out) {
    return integerOption(std::move(name), out, 0, 65535, "port");
}

std::optional<int> parseCommandLine(int argc, char** argv, std::string_view program, std::string_view usage,
                                    std::span<const Option> options) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cerr << usage;
            return 0;
        }
        const Option* option = nullptr;
        // The search runs on after a match, so of two entries with one name the later wins.
        for (const Option& o : options)
            if (o.name == a) option = &o;
        if (option && !option->takeValue) {
            option->onFlag();
            continue;
        }
        if (!option || i + 1 >= argc) {
            std::cerr << usage;
            return 2;
        }
        // The next argument is taken as it stands, even one that looks like an option: a text
        // option followed by "--help" stores "--help".
        if (const auto wrong = option->takeValue(argv[++i])) {
            std::cerr << program << ": " << *wrong << "\n";
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace peers
