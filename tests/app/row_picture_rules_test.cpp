// Which picture a list row shows: the two row rules over id lengths in
// UTF-16 units.
#include <gtest/gtest.h>

#include "app/picture/row_picture_rules.h"

using namespace picture;

namespace {
// Three different hosts, so the expected address alone shows which source the rule chose.
const PictureAddresses kAt{"http://srv/", "http://fb/", "http://tw/"};
const std::string kThreeUnits = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"; // 9 bytes, 3 units
const std::string kTwoUnitsFourBytes = "\xf0\x9f\x98\x80";              // one emoji: 2 units
} // namespace

// An id under three units counts as absent and one over three as present; exactly three is
// neither. The first id wins when both are present, and the picked flag matters only when both are
// absent. Counted in bytes, the emoji (4) and kThreeUnits (9) would wrongly count as present.
TEST(RowPictureRules, RankingRows) {
    struct Case {
        std::string fb, tt;
        int picked;
        RowPictureKind kind;
        std::string url;
    } cases[] = {
        {"", "", 1, RowPictureKind::Download, "http://srv/app_db/vornet/userphoto/P1ss.png"},
        {"12", "ab", 1, RowPictureKind::Download, "http://srv/app_db/vornet/userphoto/P1ss.png"},
        {kTwoUnitsFourBytes, "", 1, RowPictureKind::Download, "http://srv/app_db/vornet/userphoto/P1ss.png"},
        {"", "", 0, RowPictureKind::Default, ""},
        {"1234", "", 0, RowPictureKind::Download, "http://fb/1234/picture?type=square"},
        {"1234", "abcd", 1, RowPictureKind::Download, "http://fb/1234/picture?type=square"},
        {"123", "ab", 1, RowPictureKind::None, ""},
        {kThreeUnits, "", 1, RowPictureKind::None, ""},
        {"123", "abcd", 1, RowPictureKind::Download, "http://tw/Ann/profile_image?size=normal"},
        {"", "abc", 1, RowPictureKind::None, ""},
    };
    for (const auto& k : cases) {
        // "P1" ends up in the app's own photo address, "Ann" in the one built from the third host.
        const auto p = rankingRowPicture(k.fb, k.tt, k.picked, "P1", "Ann", kAt);
        EXPECT_EQ(p.kind, k.kind) << k.fb << "/" << k.tt;
        EXPECT_EQ(p.url, k.url) << k.fb << "/" << k.tt;
    }
}

TEST(RowPictureRules, OpponentRowsNeverLoadSocialPictures) {
    // The length limits are those of the ranking rows, but a present id gives the default picture
    // even when the picked flag is 1.
    EXPECT_EQ(opponentRowPicture("", "", 1, "P2", kAt).url, "http://srv/app_db/vornet/userphoto/P2ss.png");
    EXPECT_EQ(opponentRowPicture("", "", 0, "P2", kAt).kind, RowPictureKind::Default);
    EXPECT_EQ(opponentRowPicture("1234567890", "", 1, "P2", kAt).kind, RowPictureKind::Default);
    EXPECT_EQ(opponentRowPicture("", "abcd", 1, "P2", kAt).kind, RowPictureKind::Default);
    EXPECT_EQ(opponentRowPicture("123", "", 1, "P2", kAt).kind, RowPictureKind::None);
    EXPECT_TRUE(isGifBody("GIF89a..."));
    // A body shorter than the signature has to be refused, not read past its end.
    EXPECT_FALSE(isGifBody("GI"));
    EXPECT_FALSE(isGifBody("\x89PNG"));
}
