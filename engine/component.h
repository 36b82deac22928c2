// A component: one object of each kind lives in a scene and is called in
// scene order in each phase of a frame.
#pragma once

#include <string_view>

namespace engine {

class Engine;
class SceneBinder;
class Handlers;
class Inspector;

class Component {
public:
    virtual ~Component() = default;
    virtual std::string_view typeName() const = 0;

    // Start-up: find widgets by name, then register handlers and fields.
    virtual void Bind(SceneBinder&) {}
    virtual void RegisterHandlers(Handlers&) {}
    virtual void RegisterFields(Inspector&) {}
    // Called once after every component is bound, in scene order.
    virtual void Start() {}

    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Scene reload: per-instance state goes back to its constructor values;
    // class-level state stays.
    virtual void ResetInstanceState() {}

    Engine& engine() const { return *engine_; }

private:
    friend class Engine;
    Engine* engine_ = nullptr;
};

} // namespace engine
