// UUID matching as a BLE stack does it: letter case does not matter, and a
// 16-bit short form ("fee9") stands for its full form on the Bluetooth base UUID.
#pragma once

#include <string>
#include <string_view>

namespace ble {

// The 128-bit form in lower case ("0000fee9-0000-1000-8000-00805f9b34fb").
std::string canonicalUuid(std::string_view uuid);
bool sameUuid(std::string_view a, std::string_view b);

} // namespace ble
