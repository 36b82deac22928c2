// The tips a new database starts with, so that a new player's first list
// tells something useful about playing with the hoop.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace webserver {

// Server time the default tips carry: 2026-01-01 00:00 UTC.
inline constexpr std::int64_t kDefaultTipsTime = 315619200;

const std::vector<std::string_view>& defaultTips();

} // namespace webserver
