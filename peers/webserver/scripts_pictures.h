// The picture store: "uploadpic.php" takes one multipart file part named
// "file" and keeps it as a player's profile picture; "userphoto/NAME" serves
// the stored pictures. The protocol gives an upload no hash and no session,
// so what is stored is held to what the app sends: a file named after an
// existing player (its id + ".png" or + "ss.png", nothing else), within
// kMaxUploadBytes (checked on the request head), that decodes as a PNG, JPEG
// or GIF within kMaxUploadSide and is stored re-encoded as PNG, so nothing
// but a picture is ever served.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "peers/webserver/scripts.h"

namespace webserver {

inline constexpr std::size_t kMaxUploadBytes = std::size_t{2} << 20;
inline constexpr int kMaxUploadSide = 2048;

// Both base layouts' "uploadpic.php".
bool isUploadPath(std::string_view path);
// Whether the path lies in the production layout's picture folder, and the
// file name after it (possibly empty or not a picture's name).
bool isPicturePath(std::string_view path);
std::string_view pictureOfPath(std::string_view path);

struct PictureAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

// The upload of a multipart body; the reply is a short text line.
PictureAnswer uploadPicture(Backend& backend, std::string_view contentType, std::string_view body);
// A stored picture as image/png, or a page containing "404 Not Found".
PictureAnswer servePicture(Store& store, std::string_view name);

} // namespace webserver
