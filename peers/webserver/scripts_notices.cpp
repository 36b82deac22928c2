// Notice scripts: the tips (notices on the wire) and announcements with their
// server times, the player's seen markers, and the messages one player sends
// another (kept for the push delivery).
#include "peers/webserver/scripts.h"
#include "platform/text/utf8.h"

namespace webserver {
namespace {

// A player message is plain text of at most this many bytes; it is stored as
// sent and never interpreted.
constexpr std::size_t kMessageBytes = 512;

Outcome noticeList(Backend& b, NoticeKind kind, const char* marker) {
    const auto items = b.store.notices(kind);
    if (!items) return failure(500, "server problem");
    Reply reply{marker, {}};
    for (const auto& item : *items)
        reply.add(Record().number(item.time).text(item.text));
    return success(reply);
}

Outcome getNotice(Backend& b, const Request&) { return noticeList(b, NoticeKind::Tip, "GETNOTICE_OK"); }
Outcome getAnnounce(Backend& b, const Request&) {
    return noticeList(b, NoticeKind::Announcement, "GETANN_OK");
}

Outcome postTipsAnn(Backend& b, const Request& r) {
    const std::string& type = r["TYPE"];
    const auto sec = r.integer("Sec");
    if ((type != "Tips_Sec" && type != "Ann_Sec") || !sec || *sec < 0) return failure(400, "malformed field");
    const StoreResult res = b.store.setSeenMarker(
        r["GID"], type == "Tips_Sec" ? NoticeKind::Tip : NoticeKind::Announcement, *sec);
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(Reply{"POSTTIPSANN", {}}.add(Record().text("Done0")));
}

Outcome pushMsg2Other(Backend& b, const Request& r) {
    if (!platform::text::isValidUtf8(r["msg"]) || !platform::text::isValidUtf8(r["ForSenderMsg"]))
        return failure(400, "malformed field");
    const StoreResult res =
        b.store.storeMessage(r["GIDSender"], r["TargetGID"], r["msg"], r["ForSenderMsg"], b.now());
    if (res != StoreResult::Ok) return storeFailure(res);
    if (b.messagesWaiting) b.messagesWaiting();
    return success(Reply{"PUSHMSG2OTHER", {}}.add(Record().text("Done0")));
}

} // namespace

void addNoticeScripts(ScriptTable& t) {
    // The lists are the same for every player: the id is signed but reveals nothing.
    t.add("get_notice.php", {{{"GID", kIdBytes}, {"hash", kHashBytes}}, {"GID"}, getNotice});
    t.add("get_announce.php", {{{"GID", kIdBytes}, {"hash", kHashBytes}}, {"GID"}, getAnnounce});
    // The hash covers the type text, not the player id.
    t.add("posttipsann.php", {{{"GID", kIdBytes}, {"TYPE", 16}, {"Sec", kIntBytes}, {"hash", kHashBytes}},
                              {"TYPE"},
                              postTipsAnn,
                              Access::OwnSession});
    // Sent in the sender's name: only with the sender's own session. The two
    // bases name the script differently; both names are served under both.
    const Script message{{{"msg", kMessageBytes},
                          {"TargetGID", kIdBytes},
                          {"GIDSender", kIdBytes},
                          {"ForSenderMsg", kMessageBytes},
                          {"hash", kHashBytes}},
                         {"TargetGID"},
                         pushMsg2Other,
                         Access::OwnSession,
                         "GIDSender"};
    t.add("pushmsg2other_T3.php", message);
    t.add("pushmsg2other_T2.php", message);
}

} // namespace webserver
