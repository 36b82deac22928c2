// The hoop's message protocol, as pure functions: the identifiers, the UUID
// comparison, every command text the app writes ("$...?") and the search for
// the event texts the hoop notifies ("#...!"). No engine, no BLE.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hoop {

// A scan result is the hoop when its advertised name contains this text.
inline constexpr std::string_view kDeviceName = "Zizir";
inline constexpr std::string_view kServiceUUID = "0000fee9-0000-1000-8000-00805f9b34fb";
inline constexpr std::string_view kWriteCharacteristic = "d44bc439-abfd-45a2-b575-925416129600";
inline constexpr std::string_view kSubscribeCharacteristic = "d44bc439-abfd-45a2-b575-925416129601";

// ASCII upper-casing; other bytes stay as they are.
std::string ToUpper(std::string_view text);

// A 4-character identifier becomes "0000" + it + the Bluetooth base UUID
// suffix; any other text is returned unchanged.
std::string FullUUID(std::string_view uuid);

// Both sides expanded by FullUUID, upper-cased and compared exactly.
bool IsEqual(std::string_view uuid1, std::string_view uuid2);

// Case-sensitive substring test of an advertised name.
bool IsHoopName(std::string_view advertisedName, std::string_view deviceName);

// Command texts.
std::string ClearCommand();                             // "$END?"
std::string TimeCommand(int32_t seconds);               // "$TIM," n "?"
std::string ScoreCommand(int32_t nType, int32_t value); // "$SCO," nType "," n "?"
std::string SoundCommand(int32_t sound);                // "$AUD," n "?"
std::string LedTestCommand();                           // "$TIM,23?"
std::string DummyCommand();                             // "$?"

// The event texts, in the order a notification value is searched.
inline constexpr std::string_view kEventShot1Hit = "#SHO,1!";
inline constexpr std::string_view kEventShot2Hit = "#SHO,2!";
inline constexpr std::string_view kEventShot1Vib = "#SH1!";
inline constexpr std::string_view kEventShot2Vib = "#SH2!";

enum class ShotEvent { None, Shot1Hit, Shot2Hit, Shot1Vib, Shot2Vib };

// Searches the value for the four event texts in search order and returns the
// last one of that order that occurs anywhere in it, or "" when none does.
// "#SH1!" then "#SHO,2!" in one value gives "#SH1!": the order of the search,
// not the order in the value, decides.
std::string_view FindEventText(std::string_view value);

// The shot event whose text is exactly `text`; None for any other text.
ShotEvent EventForText(std::string_view text);

// Notification bytes as UTF-8 text: each maximal ill-formed subsequence becomes one U+FFFD,
// ASCII bytes always come through unchanged, so the event search sees them.
std::string DecodeUtf8(std::string_view bytes);

// A notification text made fit for a log line: control bytes as "\xNN",
// at most `maxBytes` of it, with the full length noted when cut.
std::string LogSafe(std::string_view text, size_t maxBytes = 160);

// True when every byte is zero (a value that was already parsed and cleared).
bool AllZero(std::string_view bytes);

} // namespace hoop
