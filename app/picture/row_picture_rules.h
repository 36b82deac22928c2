// Which picture a list row shows, from its social ids (lengths in UTF-16
// units) and its picture flag: a download from an address, the built-in
// default picture, or none. Engine-free.
#pragma once

#include <string>
#include <string_view>

#include "platform/image/image_codec.h"

namespace picture {

enum class RowPictureKind { Download, Default, None };

struct RowPicture {
    RowPictureKind kind = RowPictureKind::None;
    std::string url; // for Download
};

struct PictureAddresses {
    std::string productionBase;      // the web server's production root ("http://host/")
    std::string facebookPictureBase; // "https://graph.facebook.com/"
    std::string twitterPictureBase;  // "https://twitter.com/"
};

// The small server picture of a player: production base +
// "app_db/vornet/userphoto/" + id + "ss.png".
std::string smallServerPicture(const PictureAddresses& a, const std::string& sID);

// Ranking, ladder and own-challenge rows: the server picture when the player
// has one, else Facebook's (id of 4 units or more), else Twitter's (id of 4
// or more, by screen name). Ids of 3 units give no picture.
RowPicture rankingRowPicture(const std::string& sFBID, const std::string& sTTID, int nImagePicked,
                             const std::string& sID, const std::string& sName, const PictureAddresses& a);

// Opponent rows: the server picture or the default; social pictures are not
// loaded in this list.
RowPicture opponentRowPicture(const std::string& sFBID, const std::string& sTTID, int nImagePicked,
                              const std::string& sID, const PictureAddresses& a);

// A body whose first three characters are "GIF" is decoded as a GIF.
bool isGifBody(std::string_view body);

// The largest side of a GIF picture body a download decodes.
inline constexpr int kMaxGifSide = 2048;

// What a downloaded picture body may be: a PNG or JPEG within the
// decoder's own limits, or the first frame of a GIF of at most kMaxGifSide.
inline platform::image::DecodeLimits downloadLimits() {
    platform::image::DecodeLimits limits;
    limits.maxGifSide = kMaxGifSide;
    return limits;
}

} // namespace picture
