// The engine: owns the clock, time, scene, resources, audio, routines,
// handlers, inspector and the components, and runs frames in a fixed order:
//   1. deliver what arrived (I/O sources, queued widget events);
//   2. the fixed steps that are due;
//   3. every component's frame work, in scene order;
//   4. routines waiting for the next frame or a time that has passed;
//   5. every component's late work, in scene order;
// then routines waiting for the end of the frame, and a requested scene reload.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/commands.h"
#include "engine/component.h"
#include "engine/handlers.h"
#include "engine/inspector.h"
#include "engine/io_source.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/time.h"

namespace engine {

class Engine {
public:
    explicit Engine(Clock& clock, uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Components in scene order; the engine owns them.
    template <class T, class... Args> T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        c->engine_ = this;
        components_.push_back(std::move(c));
        return ref;
    }
    template <class T> T* component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Loads the scene file, binds every component, checks handlers both ways
    // and runs Start. Returns false with every problem in `errors`.
    bool start(const std::filesystem::path& sceneFile, std::vector<std::string>* errors);
    bool startWithScene(std::unique_ptr<Scene> scene, std::vector<std::string>* errors);
    bool started() const { return started_; }

    // Runs one frame at the clock's current time.
    void frame();

    // Widget events from a frontend or the script runner: run the widget's
    // handler now (between frames, on the main thread).
    bool fire(Widget& w, Event ev);

    void addIoSource(IoSource* s) { io_.push_back(s); }
    void removeIoSource(IoSource* s);
    bool ioInFlight() const;
    void waitForIo(double seconds);

    void quit(); // runs every component's quit work once
    void pause(bool paused);

    Clock& clock() { return clock_; }
    Time& time() { return time_; }
    Scene& scene() { return *scene_; }
    bool hasScene() const { return scene_ != nullptr; }
    Resources& resources() { return resources_; }
    Audio& audio() { return audio_; }
    RoutineRunner& routines() { return routines_; }
    Handlers& handlers() { return handlers_; }
    Inspector& inspector() { return inspector_; }
    Services& services() { return services_; }
    Log& log() { return services_.log(); }
    Random& random() { return random_; }
    Commands& commands() { return commands_; }

    RoutineId StartCoroutine(Routine r) { return routines_.start(std::move(r)); }

private:
    bool bindAll(std::vector<std::string>* errors);
    void reloadScene();

    Clock& clock_;
    Time time_;
    DateTime lastFrame_{};
    DateTime startedAt_{};
    double fixedAccumulator_ = 0;
    double scaledTime_ = 0;
    double realTime_ = 0;
    bool started_ = false;
    bool quitDone_ = false;
    std::filesystem::path sceneFile_;
    std::unique_ptr<Scene> scene_;
    Resources resources_;
    Audio audio_;
    RoutineRunner routines_;
    Handlers handlers_;
    Inspector inspector_;
    Services services_;
    Random random_;
    Commands commands_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<IoSource*> io_;
};

} // namespace engine
