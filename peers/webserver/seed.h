// The seed file: content the server offers that no request creates. JSON,
// every member optional (see README.md):
//
//   {
//     "rankShowQty": 20, "virtualRoomAllow": 4,
//     "tips": [{"time": 220000000, "text": "..."}],
//     "announcements": [{"time": 220000000, "text": "..."}],
//     "virtualRooms": ["Court 1", "Court 2"],
//     "aiAccounts": [{"username": "HoopBot", "password": "...", "country": "Japan"}],
//     "countries": [{"name": "Japan", "iso2": "JP"}]
//   }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "peers/webserver/countries.h"
#include "peers/webserver/store.h"

namespace webserver {

struct AiAccount {
    std::string username;
    std::string password;
    std::string country;
};

struct Seed {
    int rankShowQty = 20;
    int virtualRoomAllow = 4;
    std::vector<TimedText> tips;
    std::vector<TimedText> announcements;
    std::vector<std::string> virtualRooms;
    std::vector<AiAccount> aiAccounts;
    std::vector<Country> countries;
};

std::optional<Seed> parseSeed(const std::string& json, std::string* error);
std::optional<Seed> loadSeedFile(const std::string& path, std::string* error);

} // namespace webserver
