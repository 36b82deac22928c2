// The screens the navigator builds, by screen code, and the back rule. Pure
// tables: which panels a code shows, how it sets the bar buttons, the mode
// picture and the title; and which code the return button leads to.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nav {

// Panels a screen shows (bit flags).
enum Panel : uint32_t {
    Home = 1u << 0,
    Logon = 1u << 1,
    Account = 1u << 2,
    MainMenu = 1u << 3,
    ButtonBar = 1u << 4,
    LogoBar = 1u << 5,
    ModeBar = 1u << 6,
    PictureRank = 1u << 7,
    SingleMenu = 1u << 8,
    MpMain = 1u << 9,
    MpRoomSettings = 1u << 10,
    MpInRoom = 1u << 11,
    MpMatch = 1u << 12,
    ReadyBanner = 1u << 13,
    Timer = 1u << 14,
    ChallengeGame = 1u << 15,
    MpResult = 1u << 16,
    Achievements = 1u << 17,
    MpRoomList = 1u << 18,
    MpPassword = 1u << 19,
    OfflineList = 1u << 20,
    SingleGame = 1u << 21,
    SingleResult = 1u << 22,
    ChallengeResult = 1u << 23,
    Ranking = 1u << 24,
    TipsAnnounce = 1u << 25,
    Shop = 1u << 26,
    LadderMenu = 1u << 27,
    LadderRanking = 1u << 28,
    Bars = ButtonBar | LogoBar | ModeBar,
};

enum class Show : uint8_t { Keep, On, Off };

// What else a screen does when it is built, beyond panels, bars and title.
enum class Extra : uint8_t {
    None,
    Home,         // version texts, logo picture hidden
    Logon,        // the Facebook logon button not clickable
    AccountForm,  // logo picture shown
    MainMenu,     // spots hidden, version texts, logo shown, game mode -1, new verified user's form
    MainMenuRank, // logo shown, picture-rank text, game mode -1
    SingleMenu,   // game mode -1
    InRoom,       // the virtual player restarts its wait
    VirtualMatch, // game mode 35
    OfflineGame,  // picture-rank text
    ChallengeResultNoRematch,
    Achievements, // list tab shown and tinted
    Tips,         // picture-rank panel hidden
    LadderMenu,   // ladder buttons by score, single game panel hidden, game mode -1
};

struct Screen {
    std::string_view code;
    uint32_t panels;
    Show ret, pause, settings;
    std::string_view modePicture; // empty: unchanged
    enum class Title : uint8_t { Keep, Hidden, Text } title;
    std::string_view titleText;
    Extra extra;
};

// The row for a code, or null for a code the navigator only clears.
const Screen* findScreen(std::string_view code);

struct BackRule {
    std::string_view to;
    enum class Effect : uint8_t { None, LeaveRoom, RoomUpdate, LadderRanking } effect;
};
// Where the return button leads from `code`; nullopt leaves it unchanged.
std::optional<BackRule> backFrom(std::string_view code);

} // namespace nav
