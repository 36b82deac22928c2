/*
 * Writes one ranking record into the widgets of a row, for the ranking and the ladder list alike.
 * Children the row lacks are skipped.
 */
#include "app/lists/rank_row_binding.h"

#include <charconv>

#include "app/rankings/rank_rules.h"
#include "app/vn_core.h"
#include "server/server_client.h"

namespace rank_rows {

void BindRankRow(engine::Widget& row, int index, const clsDat_Rank& data, engine::Color background,
                 std::int64_t serverNow) {
    if (auto* bg = row.childAs<engine::Image>("BackgroundImage")) bg->color = background;
    if (auto* t = row.childAs<engine::Text>("TitleText")) {
        // Sixteen characters hold any 32-bit int, and assign takes the end pointer, so no
        // terminator is needed. Index 0 is shown as "1".
        char buf[16];
        const auto end = std::to_chars(buf, buf + sizeof buf, index + 1).ptr;
        t->text.assign(buf, end);
    }
    if (auto* t = row.childAs<engine::Text>("Tex_Name")) t->text = data.sName;
    if (auto* t = row.childAs<engine::Text>("Tex_Last_Online"))
        rankings::lastOnlineInto(serverNow, data.nLastOnlineTime, t->text);
    if (auto* t = row.childAs<engine::Text>("Tex_Score")) t->text = data.sScore;
    if (auto* t = row.childAs<engine::Text>("Tex_Date")) t->text = data.sScoreTime;
    if (auto* pic = row.childAs<engine::Image>("Pic_User")) {
        // Both the stage and the pointer must agree; otherwise the old texture is released and the
        // default picture shows.
        if (data.nLoadImageStage == 1 && data.spr_pic) {
            pic->texture = data.spr_pic;
        } else {
            pic->texture.reset();
            if (pic->sprite != kDefaultPicture) pic->sprite = kDefaultPicture;
        }
    }
}

std::int64_t ServerNow(const vn_core& core) {
    // The delta is local time minus server time: local 1000 with a delta of 30 gives 970.
    return core.server().LocalSecondsSinceYear1() - core.g_l_Time2ServerDelta;
}

} // namespace rank_rows
