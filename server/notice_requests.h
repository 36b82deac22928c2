// NoticeRequests: vn_core's requests of the tips (notices on the wire) and
// announcements, the seen markers the lists send when they open, and the
// messages one player sends another. The fetched lists, the markers and the
// main menu's red spots and counts are vn_core's. Defined in
// server/vn_core_notices.cpp; registered under vn_core's names
// ("vn_core.Get_Notice").
#pragma once

#include <string>
#include <string_view>

#include "engine/routine.h"

namespace engine {
class Commands;
class Image;
class Text;
} // namespace engine

class vn_core;

class NoticeRequests {
public:
    explicit NoticeRequests(vn_core& core) : core_(core) {}
    NoticeRequests(const NoticeRequests&) = delete;
    NoticeRequests& operator=(const NoticeRequests&) = delete;

    engine::Routine Get_Notice();
    engine::Routine Get_Announce();
    // The seen marker: stype "Tips_Sec" or "Ann_Sec".
    engine::Routine Post_TipsAnn(std::string stype, int nValue);
    engine::Routine Post_Msg2Other(std::string sOtherPID, std::string sMsg, std::string sSenderGID,
                                   std::string sForSenderMsg);

    // The work of a fetched reply that carries its marker: the list, the
    // red spot and count, the seen marker. False (nothing changed) when a
    // record is unreadable.
    bool TakeTips(std::string_view reply);
    bool TakeAnnouncements(std::string_view reply);

    // Shows or hides one kind's red spot and count.
    static void ShowNewMark(engine::Image* spot, engine::Text* count, bool shown);

    void RegisterOperations(engine::Commands& commands);

private:
    vn_core& core_;
};
