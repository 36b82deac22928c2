// App services: quit, open a web address, reload the scene, key-down state
// and the debug log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace engine {

class Services {
public:
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Headless runs record the address; the desktop also hands it to the
    // system's browser through `opener` when one is set.
    void OpenURL(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return opened_; }
    void (*opener)(const std::string&) = nullptr;

    // The window's picture as drawn (RGBA rows, top first) and its size; the
    // desktop sets it, headless runs have no screen to read.
    std::function<std::vector<std::uint8_t>(int* width, int* height)> readScreen;

    void ReloadScene() { reloadRequested_ = true; }
    bool takeReloadRequest() {
        bool r = reloadRequested_;
        reloadRequested_ = false;
        return r;
    }

    // Keys that went down this frame ("Y", "G", "Escape", ...).
    void pressKey(std::string key) { keysDown_.push_back(std::move(key)); }
    bool GetKeyDown(std::string_view key) const;
    void clearKeys() { keysDown_.clear(); }

    Log& log() { return log_; }

private:
    bool quitRequested_ = false;
    bool reloadRequested_ = false;
    std::vector<std::string> opened_;
    std::vector<std::string> keysDown_;
    Log log_;
};

} // namespace engine
