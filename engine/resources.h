// Resources by the names the app uses: "xml/dat_countries" is a text file
// under the resource folder, "pic/bluetooth1" a picture. A missing resource
// is a null result that the caller handles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A decoded picture, RGBA8, rows top to bottom.
struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class Resources {
public:
    using Decoder = std::function<bool(const std::vector<uint8_t>& bytes, Sprite& out, std::string* error)>;
    explicit Resources(std::filesystem::path root = {}) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    void setRoot(std::filesystem::path root);
    void setDecoder(Decoder d) { decoder_ = std::move(d); }

    // Text resource ("xml/dat_countries" -> <root>/xml/dat_countries.xml), or null.
    const std::string* text(std::string_view name);
    // Picture resource ("pic/x" -> <root>/pic/x.png or .jpg), decoded once, or null.
    std::shared_ptr<const Sprite> sprite(std::string_view name);
    bool hasSprite(std::string_view name) const;
    // Register a resource held in memory (tests, generated content).
    void putText(std::string name, std::string content);
    void putSprite(std::string name, std::shared_ptr<const Sprite> sprite);

    // Called with a line for every resource that exists but cannot be read.
    std::function<void(const std::string&)> onError;

private:
    std::filesystem::path findFile(std::string_view name, std::initializer_list<const char*> exts) const;
    std::filesystem::path root_;
    Decoder decoder_;
    std::unordered_map<std::string, std::unique_ptr<std::string>> texts_;
    std::unordered_map<std::string, std::shared_ptr<const Sprite>> sprites_;
};

} // namespace engine
