/*
 * Brings a scene up, runs its frames and reloads it. Starting registers the components' fields,
 * binds them to the scene, and calls Start only if binding found no problem. Each frame takes one
 * clock reading and derives scaled and real time from it before anything else runs. A reload swaps
 * the widgets but keeps the component objects, so the fields registered by address stay valid and
 * are not registered again.
 */
#include "engine/engine.h"

#include <algorithm>

namespace engine {

void Services::OpenURL(std::string_view url) {
    opened_.emplace_back(url);
    log_.line("open url " + std::string(url));
    if (opener) opener(opened_.back());
}

bool Services::GetKeyDown(std::string_view key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

// startedAt_ copies lastFrame_, which works because lastFrame_ is declared before it and so is
// initialised first.
Engine::Engine(Clock& clock, uint64_t seed)
    : clock_(clock), lastFrame_(clock.now()), startedAt_(lastFrame_), random_(seed) {
    io_.reserve(8);
    inspector_.add("Time.timeScale", &time_.timeScale);
    inspector_.add("Time.deltaTime", &time_.deltaTime);
    inspector_.add("Time.unscaledDeltaTime", &time_.unscaledDeltaTime);
    inspector_.add("Time.fixedDeltaTime", &time_.fixedDeltaTime);
    inspector_.add("Time.frameCount", &time_.frameCount);
    inspector_.add("Time.time", &time_.time);
    inspector_.add("Time.unscaledTime", &time_.unscaledTime);
    inspector_.add("Time.targetFrameRate", &time_.targetFrameRate);
}

// Members are destroyed in reverse order of declaration, so components_ would go before routines_
// without this.
Engine::~Engine() {
    // Routines may refer to components; end them first.
    routines_.stopAll();
}

bool Engine::start(const std::filesystem::path& sceneFile, std::vector<std::string>* errors) {
    sceneFile_ = sceneFile;
    std::string error;
    auto scene = Scene::loadFile(sceneFile, &error);
    if (!scene) {
        if (errors) errors->push_back(error);
        return false;
    }
    return startWithScene(std::move(scene), errors);
}

bool Engine::startWithScene(std::unique_ptr<Scene> scene, std::vector<std::string>* errors) {
    scene_ = std::move(scene);
    for (auto& [group, list] : scene_->clipGroups())
        for (auto& c : list)
            if (c.length > 0) audio_.setClipLength(c.name, c.length);
    for (auto& c : components_)
        c->RegisterFields(inspector_);
    if (!bindAll(errors)) return false;
    // The clock is read again after loading and binding, so that time does not count towards the
    // first frame.
    startedAt_ = lastFrame_ = clock_.now();
    started_ = true;
    for (auto& c : components_)
        c->Start();
    return true;
}

bool Engine::bindAll(std::vector<std::string>* errors) {
    SceneBinder binder(*scene_);
    // Start-up and reload both come through here; clearing first drops the handlers registered for
    // the previous binding.
    handlers_.clear();
    for (auto& c : components_) {
        c->Bind(binder);
        c->RegisterHandlers(handlers_);
    }
    // Binding errors and handler errors are gathered together, so one failed start reports them
    // all.
    std::vector<std::string> problems = binder.errors();
    auto h = handlers_.check(*scene_);
    problems.insert(problems.end(), h.begin(), h.end());
    if (!problems.empty()) {
        for (auto& p : problems)
            log().warn("start-up: " + p);
        if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
        return false;
    }
    return true;
}

void Engine::frame() {
    DateTime now = clock_.now();
    // A clock that was set back gives a frame of 0 seconds, not a negative one.
    double real = std::max(0.0, secondsBetween(lastFrame_, now));
    lastFrame_ = now;

    time_.unscaledDeltaTime = static_cast<float>(real);
    time_.deltaTime = static_cast<float>(real * time_.timeScale);
    realTime_ += real;
    scaledTime_ += real * time_.timeScale;
    time_.unscaledTime = static_cast<float>(realTime_);
    time_.time = static_cast<float>(scaledTime_);
    ++time_.frameCount;
    routines_.beginFrame();
    routines_.setTimes(scaledTime_, realTime_);
    // Sources count their clips down before anything this frame starts one.
    audio_.update(real);

    // 1. What arrived since the last frame.
    for (size_t i = 0; i < io_.size(); ++i)
        io_[i]->poll();

    // 2. Fixed steps: one per whole fixed step of scaled time, at most
    // maximumDeltaTime worth per frame.
    fixedAccumulator_ += std::min<double>(real * time_.timeScale, time_.maximumDeltaTime);
    const double step = time_.fixedDeltaTime;
    // The step can be changed by name through the inspector; with 0 the loop below would never use
    // up the accumulator.
    if (step > 0) {
        // A tiny tolerance keeps 1/30 s frames from drifting a step late.
        while (fixedAccumulator_ + 1e-9 >= step) {
            // At time scale 1 and a step of 0.02 s, a frame of 0.05 s runs two steps and leaves
            // 0.01 s for the next frame.
            fixedAccumulator_ -= step;
            for (auto& c : components_)
                c->FixedUpdate();
        }
    }

    // 3. Frame work.
    for (auto& c : components_)
        c->Update();
    // 4. Routines due this frame.
    routines_.resumeFrame();
    // 5. Late work.
    for (auto& c : components_)
        c->LateUpdate();
    routines_.resumeEndOfFrame();

    services_.clearKeys();
    // Reloading waits until all phases are done, because it replaces the widgets that components
    // and handlers may still be using during the frame.
    if (services_.takeReloadRequest()) reloadScene();
}

void Engine::reloadScene() {
    log().line("reload scene");
    routines_.stopAll();
    std::string error;
    std::unique_ptr<Scene> fresh;
    if (!sceneFile_.empty()) fresh = Scene::loadFile(sceneFile_, &error);
    if (!fresh) {
        // Without a file (tests) or when it cannot be read again, keep the
        // current widgets; component state is still reset below.
        if (!error.empty()) log().warn("reload scene: " + error);
    } else {
        scene_ = std::move(fresh);
    }
    // The reset has to come before binding, or it could wipe what Bind and Start set up in the
    // instance.
    for (auto& c : components_)
        c->ResetInstanceState();
    std::vector<std::string> errors;
    if (!bindAll(&errors)) {
        log().warn("reload scene failed; quitting");
        services_.Quit();
        return;
    }
    for (auto& c : components_)
        c->Start();
}

// Returns true only if a handler ran. The event is taken by value, so the sender and the scene's
// fixed argument can be filled in here; that argument overrides the caller's.
bool Engine::fire(Widget& w, Event ev) {
    if (w.handler.empty()) return false;
    const Handler* h = handlers_.find(w.handler);
    if (!h) return false;
    ev.sender = &w;
    if (w.hasHandlerArg) ev.arg = w.handlerArg;
    (*h)(ev);
    return true;
}

void Engine::removeIoSource(IoSource* s) { io_.erase(std::remove(io_.begin(), io_.end(), s), io_.end()); }

bool Engine::ioInFlight() const {
    return std::any_of(io_.begin(), io_.end(), [](IoSource* s) { return s->inFlight(); });
}

void Engine::waitForIo(double seconds) {
    // Waits on the first source with work in flight only; the others get their turn when the next
    // frame polls them all.
    for (auto* s : io_)
        if (s->inFlight()) {
            s->waitForProgress(seconds);
            return;
        }
}

void Engine::quit() {
    if (quitDone_) return;
    // Set before the loop, so a component that calls quit from its own quit work does not start a
    // second round.
    quitDone_ = true;
    for (auto& c : components_)
        c->OnApplicationQuit();
}

void Engine::pause(bool paused) {
    for (auto& c : components_)
        c->OnApplicationPause(paused);
}

} // namespace engine
