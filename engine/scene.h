// A scene: the widget tree read from a scene file, the audio clip lists, and
// the lookups components use to bind widgets by name.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/widgets.h"

namespace engine {

struct AudioClipInfo {
    std::string name;
    float length = 0; // seconds; 0 when unknown
};

class Scene {
public:
    Scene();
    // Reads a scene file. On failure returns null and sets `error` to a line
    // that names the file and what is wrong.
    static std::unique_ptr<Scene> loadFile(const std::filesystem::path& file, std::string* error);
    static std::unique_ptr<Scene> loadText(std::string_view json, std::string* error);

    Widget& root() { return *root_; }
    // The widget of that name outside the list views' row templates, or null.
    Widget* find(std::string_view name) const;
    template <class T> T* findAs(std::string_view name) const { return dynamic_cast<T*>(find(name)); }
    // Top-level and nested panels in scene order (depth first), templates excluded.
    const std::vector<Panel*>& panels() const { return panels_; }
    // Every widget in scene order, templates included.
    const std::vector<Widget*>& all() const { return all_; }

    // Audio clip lists by group ("sfx", "voice", "music").
    const std::vector<AudioClipInfo>& clips(std::string_view group) const;
    const std::unordered_map<std::string, std::vector<AudioClipInfo>>& clipGroups() const { return clips_; }

    // Rebuilds the name index after widgets were added by hand (tests).
    void reindex();

private:
    friend struct SceneReader;
    std::unique_ptr<Widget> root_;
    std::unordered_map<std::string, Widget*> byName_;
    std::vector<Panel*> panels_;
    std::vector<Widget*> all_;
    std::unordered_map<std::string, std::vector<AudioClipInfo>> clips_;
};

// Collects widget bindings of the components. A name the code needs and the
// scene lacks, or of the wrong kind, is recorded and fails start-up.
class SceneBinder {
public:
    explicit SceneBinder(Scene& scene) : scene_(scene) {}
    template <class T> void bind(T*& field, std::string_view name) {
        Widget* w = scene_.find(name);
        field = dynamic_cast<T*>(w);
        if (!w)
            errors_.push_back("scene lacks widget \"" + std::string(name) + "\"");
        else if (!field)
            errors_.push_back("widget \"" + std::string(name) + "\" is a " + kindName(w->kind()) +
                              ", not the kind the code needs");
    }
    Scene& scene() { return scene_; }
    const std::vector<std::string>& errors() const { return errors_; }
    void fail(std::string message) { errors_.push_back(std::move(message)); }

private:
    Scene& scene_;
    std::vector<std::string> errors_;
};

} // namespace engine
