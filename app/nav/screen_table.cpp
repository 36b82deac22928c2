/*
 * Holds two constant tables and the look-ups over them: what a screen code shows, and where return
 * leads from a code. Both look-ups scan in row order and compare whole codes, so 3.1 does not
 * match 3.1.0. The tables are independent of each other: 3.0.0 has a back row but no screen row,
 * and 3.2.0 has a screen row but no back row. Nothing here changes at run time; the navigator
 * applies the rows.
 */
#include "app/nav/screen_table.h"

#include <array>

namespace nav {

namespace {

using S = Show;
using T = Screen::Title;
// K leaves a control as the screens before it left it, while On and Off force a state.
constexpr S K = S::Keep, On = S::On, Off = S::Off;

// After the code and panel flags come the states of return, pause and settings, then picture,
// title handling, title text and the extra step. So 3.2.0 shows five panels, turns return off and
// pause on, leaves settings alone and writes Offline Mode as the title. No row turns on both
// return and pause, and a title text is given only with T::Text. The picture is set even where
// ModeBar is not among the flags, as in 3.1.1.0.
constexpr std::array kScreens{
    Screen{"0", Home, K, K, K, "", T::Keep, "", Extra::Home},
    Screen{"1", Logon, K, K, K, "", T::Keep, "", Extra::Logon},
    Screen{"2", Account | LogoBar, K, K, K, "", T::Keep, "", Extra::AccountForm},
    Screen{"3", MainMenu | ButtonBar | LogoBar | PictureRank, Off, Off, On, "", T::Hidden, "",
           Extra::MainMenu},
    Screen{"3.9", MainMenu | ButtonBar | LogoBar | PictureRank, Off, Off, K, "", T::Hidden, "",
           Extra::MainMenuRank},
    Screen{"3.0", SingleMenu | Bars, On, Off, On, "mode/top_singleplayer", T::Hidden, "", Extra::SingleMenu},
    Screen{"3.1", MpMain | Bars, On, Off, K, "mode/top_multiplayer", T::Keep, "", Extra::None},
    Screen{"3.1.0", MpMain | MpRoomSettings | Bars, On, Off, K, "mode/top_multiplayer", T::Keep, "",
           Extra::None},
    Screen{"3.1.1", MpInRoom | Bars, On, Off, K, "mode/top_multiplayer", T::Keep, "", Extra::InRoom},
    Screen{"3.1.1.0", MpMatch | ReadyBanner | Timer | ButtonBar | LogoBar, Off, On, K, "mode/top_multiplayer",
           T::Text, "Multi-Player Challenge", Extra::None},
    Screen{"3.1.1.1", ChallengeGame | ReadyBanner | Timer | ButtonBar | LogoBar, Off, On, K,
           "mode/top_multiplayer", T::Text, "Multi-Player Challenge", Extra::VirtualMatch},
    Screen{"3.1.1.0.0", MpResult | Bars, On, Off, K, "mode/top_result", T::Text, "Multi-Player Challenge",
           Extra::None},
    Screen{"3.1.1.0.1", MpResult | Achievements | Bars, On, Off, K, "mode/top_result", T::Text,
           "Multi-Player Challenge", Extra::None},
    Screen{"3.1.2", MpRoomList | Bars, On, Off, K, "mode/top_multiplayer", T::Keep, "", Extra::None},
    Screen{"3.1.3", MpRoomList | MpPassword | Bars, On, Off, K, "mode/top_multiplayer", T::Keep, "",
           Extra::None},
    Screen{"3.2", OfflineList | Bars, On, Off, K, "mode/top_offlinechallenge", T::Hidden, "", Extra::None},
    Screen{"3.2.0", SingleGame | ReadyBanner | Timer | ButtonBar | LogoBar, Off, On, K,
           "mode/top_offlinechallenge", T::Text, "Offline Mode", Extra::OfflineGame},
    Screen{"3.2.0.0", SingleResult | Bars, On, Off, K, "mode/top_result", T::Text, "Offline Mode",
           Extra::OfflineGame},
    Screen{"3.2.0.1", SingleResult | Achievements | Bars, On, Off, K, "mode/top_result", T::Text,
           "Offline Mode", Extra::OfflineGame},
    Screen{"3.2.1", ChallengeGame | ReadyBanner | Timer | ButtonBar | LogoBar, Off, On, K,
           "mode/top_offlinechallenge", T::Text, "Offline Challenge", Extra::None},
    Screen{"3.2.1.0", ChallengeResult | Bars, On, Off, K, "mode/top_result", T::Text, "Offline Challenge",
           Extra::None},
    Screen{"3.2.1.1", ChallengeResult | Timer | ButtonBar | LogoBar, On, Off, K, "mode/top_result", T::Text,
           "Offline Challenge", Extra::ChallengeResultNoRematch},
    Screen{"3.3", Ranking | Bars, On, Off, K, "mode/top_ranking", T::Hidden, "", Extra::None},
    Screen{"3.4", Achievements | Bars, On, Off, K, "mode/top_achievement", T::Keep, "", Extra::Achievements},
    Screen{"3.6", TipsAnnounce | Bars, On, Off, K, "mode/top_tips", T::Hidden, "", Extra::Tips},
    Screen{"3.7", TipsAnnounce | Bars, On, Off, K, "mode/top_announce", T::Hidden, "", Extra::Tips},
    Screen{"3.8", Shop | Bars, On, Off, K, "mode/top_shop", T::Hidden, "", Extra::None},
    Screen{"3.20", LadderMenu | Bars, On, Off, On, "mode/top_ladder", T::Hidden, "", Extra::LadderMenu},
    Screen{"3.20.2", LadderRanking | Bars, On, Off, K, "mode/top_ranking_ladder", T::Hidden, "", Extra::None},
    Screen{"3.20.2.0", ChallengeGame | ReadyBanner | Timer | ButtonBar | LogoBar, Off, On, K,
           "mode/top_offlinechallenge", T::Text, "Ladder Arcade Challenge", Extra::None},
    Screen{"3.20.2.1", ChallengeGame | ReadyBanner | Timer | ButtonBar | LogoBar, Off, On, K,
           "mode/top_offlinechallenge", T::Text, "Ladder Single Ball Challenge", Extra::None},
    Screen{"3.20.2.0.0", ChallengeResult | Bars, On, Off, K, "mode/top_result", T::Text,
           "Ladder Arcade Challenge", Extra::None},
    Screen{"3.20.2.1.0", ChallengeResult | Bars, On, Off, K, "mode/top_result", T::Text,
           "Ladder  Single Ball Challenge", Extra::None},
};

// Keeps the key apart from the rule, so that backFrom() can hand out the destination and effect
// alone.
struct BackRow {
    std::string_view from;
    BackRule rule;
};
using E = BackRule::Effect;
constexpr std::array kBack{
    BackRow{"3.0", {"3", E::None}},
    BackRow{"3.1", {"3", E::None}},
    BackRow{"3.2", {"3", E::None}},
    BackRow{"3.3", {"3", E::None}},
    BackRow{"3.4", {"3", E::None}},
    BackRow{"3.6", {"3", E::None}},
    BackRow{"3.7", {"3", E::None}},
    BackRow{"3.8", {"3", E::None}},
    BackRow{"3.20", {"3", E::None}},
    BackRow{"3.0.0", {"3.0", E::None}},
    BackRow{"3.0.0.0", {"3.0", E::None}},
    BackRow{"3.0.1", {"3.0", E::None}},
    BackRow{"3.0.1.0", {"3.0", E::None}},
    BackRow{"3.0.2", {"3.0", E::None}},
    BackRow{"3.0.0.1", {"3.0.0.0", E::None}},
    BackRow{"3.0.1.1", {"3.0.1.0", E::None}},
    BackRow{"3.0.2.0.0", {"3.0.2", E::None}},
    BackRow{"3.1.0", {"3.1", E::None}},
    BackRow{"3.1.2", {"3.1", E::None}},
    BackRow{"3.1.3", {"3.1.2", E::None}},
    BackRow{"3.1.1", {"3.1", E::LeaveRoom}},
    BackRow{"3.1.1.0", {"3.1.1", E::RoomUpdate}},
    BackRow{"3.1.1.0.0", {"3.1.1", E::RoomUpdate}},
    BackRow{"3.1.1.0.1", {"3.1.1.0.0", E::None}},
    BackRow{"3.2.0.0", {"3.2", E::None}},
    BackRow{"3.2.1.0", {"3.2", E::None}},
    BackRow{"3.2.0.1", {"3.2.0.0", E::None}},
    BackRow{"3.2.1.1", {"3.2.1.0", E::None}},
    BackRow{"3.3.0", {"3.3", E::None}},
    BackRow{"3.20.0", {"3.20", E::None}},
    BackRow{"3.20.0.0", {"3.20", E::None}},
    BackRow{"3.20.1", {"3.20", E::None}},
    BackRow{"3.20.1.0", {"3.20", E::None}},
    BackRow{"3.20.2", {"3.20", E::None}},
    BackRow{"3.20.0.1", {"3.20.0.0", E::None}},
    BackRow{"3.20.1.1", {"3.20.1.0", E::None}},
    BackRow{"3.20.2.0", {"3.20.2", E::LadderRanking}},
    BackRow{"3.20.2.1", {"3.20.2", E::LadderRanking}},
    BackRow{"3.20.2.0.0", {"3.20.2", E::LadderRanking}},
    BackRow{"3.20.2.1.0", {"3.20.2", E::LadderRanking}},
};

} // namespace

// The pointer refers to a constant table with static lifetime, so it stays valid and the caller
// does not free it. If a code were listed twice, the earlier row would win and the later one would
// never be reached.
const Screen* findScreen(std::string_view code) {
    for (auto& s : kScreens)
        if (s.code == code) return &s;
    return nullptr;
}

// Returns a copy of the rule. Its destination is a view of a string literal, so it remains valid
// after the caller changes the code it asked about. For example, 3.1.1 gives 3.1 with LeaveRoom.
std::optional<BackRule> backFrom(std::string_view code) {
    for (auto& b : kBack)
        if (b.from == code) return b.rule;
    // The top codes 0, 1, 2 and 3 end here, as do running games such as 3.2.0.
    return std::nullopt;
}

} // namespace nav
