// The app's command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    bool console = false;
    bool realtime = false;
    bool logToStderr = false;
    std::string script; // file, or "-" for standard input
    uint64_t seed = 0;
    bool seedGiven = false;
    std::filesystem::path dataDir;
    std::filesystem::path configFile;
    std::filesystem::path resourceDir;
    std::optional<std::string> hoop;     // --hoop sim|socket:PATH
    std::optional<std::string> deviceIp; // --device-ip
    std::optional<std::string> db;       // --db: database of the in-process web server
    std::filesystem::path picturesDir;   // --pictures: the desktop photo picker's folder
    bool help = false;
};

// Parses argv; on a bad argument returns nullopt with the reason in `error`.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string* error);
const char* usageText();
// $XDG_DATA_HOME/hoop, else ~/.local/share/hoop.
std::filesystem::path defaultDataDir();
