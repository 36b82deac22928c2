// Fills the children of a ranking or ladder row from its record: rank,
// name, last-online text, score, date, picture and background colour. The
// texts are assigned into the widgets' own strings, so binding an unchanged
// row allocates nothing.
#pragma once

#include <cstdint>

#include "app/records.h"
#include "engine/widgets.h"

class vn_core;

namespace rank_rows {

inline constexpr const char* kDefaultPicture = "pic/top_userphoto_default";

void BindRankRow(engine::Widget& row, int index, const clsDat_Rank& data, engine::Color background,
                 std::int64_t serverNow);

// The server's current time in whole seconds, as the last-online texts use it.
std::int64_t ServerNow(const vn_core& core);

} // namespace rank_rows
