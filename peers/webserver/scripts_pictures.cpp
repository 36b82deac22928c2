/*
 * Takes uploaded profile pictures and serves them again, with the file name as the key for both.
 * An upload passes through multipart parsing, the name check, the account lookup, decoding and
 * re-encoding, and reaches the store only if each step succeeds. Serving applies the same name
 * check before it asks the store. Nothing is kept between calls; the state is in the store.
 */
#include "peers/webserver/scripts_pictures.h"

#include <cstdint>
#include <span>

#include "peers/webserver/multipart.h"
#include "platform/image/image_codec.h"

namespace webserver {
namespace {

constexpr std::string_view kUploadPaths[] = {"/app_db/vornet/uploadpic.php",
                                             "/Vornet2020/API/php_aws/uploadpic.php"};
constexpr std::string_view kPictureFolder = "/app_db/vornet/userphoto/";
constexpr std::string_view kNotFoundPage =
    "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>\n";

// A picture file name: letters, digits, "_" and "-", then ".png"; no path.
bool isPictureName(std::string_view name) {
    // The length test must come first: with a shorter name, size() - 4 would wrap around and
    // substr would throw. A bare ".png" is refused, and the part before the extension can have at
    // most 76 characters.
    if (name.size() <= 4 || name.size() > 80 || name.substr(name.size() - 4) != ".png") return false;
    for (char c : name.substr(0, name.size() - 4)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

PictureAnswer refuse(int status, std::string_view why) {
    return {status, "ERROR " + std::string(why) + "\n"};
}

} // namespace

bool isUploadPath(std::string_view path) {
    for (auto p : kUploadPaths)
        if (path == p) return true;
    return false;
}

// substr stops at the end of a short path, so one shorter than the folder just compares unequal.
bool isPicturePath(std::string_view path) { return path.substr(0, kPictureFolder.size()) == kPictureFolder; }

// The result is a view into path and lives only as long as its text. The folder path alone gives
// an empty name, which servePicture answers with 404.
std::string_view pictureOfPath(std::string_view path) {
    return isPicturePath(path) ? path.substr(kPictureFolder.size()) : std::string_view();
}

PictureAnswer uploadPicture(Backend& backend, std::string_view contentType, std::string_view body) {
    if (body.size() > kMaxUploadBytes) return refuse(413, "request too large");
    const auto parts = parseMultipart(contentType, body);
    if (!parts) return refuse(400, "malformed upload");
    // Points into parts, which must outlive it. Parts with another name or without a file name are
    // skipped.
    const MultipartPart* file = nullptr;
    for (const auto& p : *parts) {
        if (p.name != "file" || !p.hasFileName) continue;
        if (file) return refuse(400, "more than one file");
        file = &p;
    }
    if (!file) return refuse(400, "missing file");
    const std::string& name = file->fileName;
    if (!isPictureName(name)) return refuse(400, "bad file name");

    // The small picture is the id + "ss.png", the full one the id + ".png".
    const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
    std::string gid;
    bool dbError = false;
    // The shorter id is tried first. For "abcss.png" that is "abc"; if no such account exists,
    // "abcss" is looked up as a full id. A database error stops the second lookup.
    if (stem.size() > 2 && stem.substr(stem.size() - 2) == "ss" &&
        backend.store.accountByGid(stem.substr(0, stem.size() - 2), &dbError))
        gid = std::string(stem.substr(0, stem.size() - 2));
    else if (!dbError && backend.store.accountByGid(stem, &dbError))
        gid = std::string(stem);
    // Must precede the empty test, or a database failure would be reported as an unknown player.
    if (dbError) return refuse(500, "server problem");
    if (gid.empty()) return refuse(404, "unknown player");

    platform::image::DecodeLimits limits;
    limits.maxSide = kMaxUploadSide;
    limits.maxGifSide = kMaxUploadSide;
    limits.maxBytes = kMaxUploadBytes;
    std::string why;
    const auto bytes = std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(file->content.data()), file->content.size());
    const auto picture = platform::image::decodeImage(bytes, limits, &why);
    if (!picture) return refuse(415, "not a picture: " + why);
    const auto png = platform::image::encodePng(*picture);
    if (png.empty()) return refuse(500, "server problem");
    const StoreResult r = backend.store.putPicture(
        gid, name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), backend.now());
    // The account was found above, but the store can still answer that it is gone.
    if (r == StoreResult::NotFound) return refuse(404, "unknown player");
    if (r != StoreResult::Ok) return refuse(500, "server problem");
    return {200, "stored " + name + "\n"};
}

PictureAnswer servePicture(Store& store, std::string_view name) {
    if (!isPictureName(name)) return {404, std::string(kNotFoundPage), "text/html; charset=utf-8"};
    bool dbError = false;
    auto png = store.picture(name, &dbError);
    // Tells a failed read (500) from a picture that does not exist (404).
    if (dbError) return refuse(500, "server problem");
    if (!png) return {404, std::string(kNotFoundPage), "text/html; charset=utf-8"};
    return {200, std::move(*png), "image/png"};
}

} // namespace webserver
