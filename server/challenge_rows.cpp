/*
 * Copies reply fields by position into a PersonRow, with 0 for an integer that cannot be read, and
 * builds the "_"-joined identity text. ChallengeRow takes apart an info text in the same order
 * that IdentityText writes: flag, id, then the two outside ids.
 */
#include "server/challenge_rows.h"

#include <algorithm>

#include "platform/text/invariant_number.h"
#include "platform/text/text_units.h"

namespace server {

PersonRow OpponentRow(const ReplyRecord& r) {
    PersonRow p;
    p.sID = r.text(0);
    p.sFBID = r.text(1);
    p.sTTID = r.text(2);
    p.nImagePicked = r.integer(3).value_or(0);
    p.nAC_High = r.integer(4).value_or(0);
    p.sBestAC = r.text(5);
    p.sName = r.text(6);
    p.lastSeen = r.integer(7).value_or(0);
    return p;
}

PersonRow ChallengeRow(const ReplyRecord& r) {
    PersonRow p;
    p.sRef_4 = r.text(0);
    p.sRef_1 = r.text(1);
    p.sRef_0 = r.text(3);
    p.sRef_2 = r.text(4);
    p.sRef_3 = r.text(5);
    p.sBestAC = r.text(10);
    const bool to = p.sRef_1 == "To", from = p.sRef_1 == "From";
    if (to || from) {
        p.sName = r.text(to ? 7 : 6);
        p.sID = r.text(2);
        const std::string& info = r.text(to ? 9 : 8);
        std::vector<std::string_view> parts;
        size_t start = 0;
        // The split yields one part even for an empty info text, so parts[0] exists below;
        // "1_55555_na_77777" gives four.
        for (;;) {
            size_t at = info.find('_', start);
            parts.emplace_back(std::string_view(info).substr(
                start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) break;
            start = at + 1;
        }
        p.nImagePicked = platform::text::parseIntStrict(parts[0]).value_or(0);
        // parts[1] is passed over because sID was already read from child 2. A "na" part is kept
        // as that text, not turned into an empty id.
        if (parts.size() > 2) p.sFBID = std::string(parts[2]);
        if (parts.size() > 3) p.sTTID = std::string(parts[3]);
    }
    const bool open = p.sRef_0 == "wait" || p.sRef_0 == "Wait";
    p.lastSeen = r.integer64(open ? 13 : 14).value_or(0);
    return p;
}

std::string IdentityText(int pictureFlag, std::string_view id, std::string_view fbId, std::string_view ttId) {
    // With flag 1, id "12345", an empty fbId and ttId "abc", the result is "1_12345_na_na".
    auto part = [](std::string_view s) {
        return platform::text::unitLength(s) < 4 ? std::string("na") : std::string(s);
    };
    return std::to_string(pictureFlag) + "_" + part(id) + "_" + part(fbId) + "_" + part(ttId);
}

} // namespace server
