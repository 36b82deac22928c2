/*
 * Decides a row's picture from the lengths of two social ids and a flag, and builds the address
 * when it is a download. Both row rules first handle the case where neither id is longer than 2
 * units; there the flag alone chooses between server picture and default. Otherwise the flag is
 * not consulted and the longer ids decide.
 */
#include "app/picture/row_picture_rules.h"

#include "platform/text/hex.h"
#include "platform/text/text_units.h"

namespace picture {

namespace {
std::size_t units(const std::string& s) { return platform::text::unitLength(s); }

// An id or name from a server row as one path segment: every byte but
// letters, digits and "-._~" as %XX, so no "/", "?" or "#" changes the address.
std::string segment(const std::string& s) {
    std::string out;
    // The unsigned type keeps bytes above 127 positive for the hex step; a UTF-8 "é" (C3 A9)
    // becomes "%C3%A9".
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            platform::text::appendHexByte(out, c, platform::text::HexCase::Upper);
        }
    }
    return out;
}
} // namespace

std::string smallServerPicture(const PictureAddresses& a, const std::string& sID) {
    return a.productionBase + "app_db/vornet/userphoto/" + sID + "ss.png";
}

RowPicture rankingRowPicture(const std::string& sFBID, const std::string& sTTID, int nImagePicked,
                             const std::string& sID, const std::string& sName, const PictureAddresses& a) {
    // Both ids must be short. With ids of 2 and 3 units this test fails, and so do both tests for
    // 4 units, so the row gets no picture even if the flag is set.
    if (units(sFBID) <= 2 && units(sTTID) <= 2) {
        if (nImagePicked != 0) return {RowPictureKind::Download, smallServerPicture(a, sID)};
        return {RowPictureKind::Default, {}};
    }
    // Tested before Twitter, so a row with two long ids uses Facebook.
    if (units(sFBID) >= 4)
        return {RowPictureKind::Download, a.facebookPictureBase + segment(sFBID) + "/picture?type=square"};
    if (units(sTTID) >= 4)
        return {RowPictureKind::Download,
                a.twitterPictureBase + segment(sName) + "/profile_image?size=normal"};
    return {};
}

RowPicture opponentRowPicture(const std::string& sFBID, const std::string& sTTID, int nImagePicked,
                              const std::string& sID, const PictureAddresses& a) {
    if (units(sFBID) <= 2 && units(sTTID) <= 2) {
        if (nImagePicked != 0) return {RowPictureKind::Download, smallServerPicture(a, sID)};
        return {RowPictureKind::Default, {}};
    }
    if (units(sFBID) >= 4 || units(sTTID) >= 4) return {RowPictureKind::Default, {}};
    return {};
}

// substr shortens to what is there, so an empty or two-byte body compares unequal instead of
// failing.
bool isGifBody(std::string_view body) { return body.substr(0, 3) == "GIF"; }

} // namespace picture
