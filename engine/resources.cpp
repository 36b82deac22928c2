/*
 * Looks up text and picture files by name under a root folder and keeps each result in a map. A
 * lookup tries the map first, then findFile(), and stores what it got, null included, so a failed
 * lookup is not repeated. putText() and putSprite() write into the same maps and so take
 * precedence over files.
 */
#include "engine/resources.h"

#include <fstream>
#include <sstream>

namespace engine {

void Resources::setRoot(std::filesystem::path root) {
    root_ = std::move(root);
    // Drops entries added by putText() and putSprite() too, and ends the life of pointers that
    // text() returned.
    texts_.clear();
    sprites_.clear();
}

std::filesystem::path Resources::findFile(std::string_view name,
                                          std::initializer_list<const char*> exts) const {
    // Resource names never climb out of the resource folder.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') return {};
    std::error_code ec;
    // The first extension with a regular file wins: a picture with both x.png and x.jpg uses
    // x.png.
    for (const char* ext : exts) {
        std::filesystem::path p = root_ / (std::string(name) + ext);
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

const std::string* Resources::text(std::string_view name) {
    std::string key(name);
    if (auto it = texts_.find(key); it != texts_.end()) return it->second.get();
    auto path = findFile(name, {".xml", ".json", ".txt", ""});
    std::unique_ptr<std::string> content;
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream ss;
            ss << in.rdbuf();
            content = std::make_unique<std::string>(ss.str());
        } else if (onError) {
            onError("resource " + key + " cannot be read");
        }
    }
    const std::string* out = content.get();
    // The string has its own allocation, so the returned pointer survives a rehash of the map, but
    // not a putText() of the same name.
    texts_.emplace(key, std::move(content));
    return out;
}

bool Resources::hasSprite(std::string_view name) const {
    // A stored null answers false without a look at the disk, also when the file exists but could
    // not be decoded.
    if (sprites_.count(std::string(name))) return sprites_.at(std::string(name)) != nullptr;
    return !findFile(name, {".png", ".jpg", ".jpeg", ".gif"}).empty();
}

std::shared_ptr<const Sprite> Resources::sprite(std::string_view name) {
    std::string key(name);
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    std::shared_ptr<Sprite> out;
    auto path = findFile(name, {".png", ".jpg", ".jpeg", ".gif"});
    if (!path.empty()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto s = std::make_shared<Sprite>();
        s->name = key;
        std::string error;
        if (decoder_ && decoder_(bytes, *s, &error)) {
            out = std::move(s);
        } else if (onError) {
            onError("picture " + key + " cannot be decoded" + (error.empty() ? "" : ": " + error));
        }
    }
    sprites_.emplace(key, out);
    return out;
}

void Resources::putText(std::string name, std::string content) {
    texts_[std::move(name)] = std::make_unique<std::string>(std::move(content));
}

void Resources::putSprite(std::string name, std::shared_ptr<const Sprite> sprite) {
    sprites_[std::move(name)] = std::move(sprite);
}

} // namespace engine
