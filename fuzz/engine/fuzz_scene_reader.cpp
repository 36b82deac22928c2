// Feeds arbitrary bytes to the scene reader. It must never crash: a bad file
// gives no scene and an error; a scene it accepts must hold together
// (every widget reachable, names unique outside row templates, and each list
// view able to build and bind its rows).
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "engine/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto scene = engine::Scene::loadText(text, &error);
    if (!scene) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!error.empty()) std::abort();
    std::set<std::string> names;
    for (engine::Widget* w : scene->all()) {
        if (w->isTemplate) continue;
        if (!names.insert(w->name()).second) std::abort();
        if (scene->find(w->name()) != w) std::abort();
        (void)w->shown();
        if (auto* list = dynamic_cast<engine::ListView*>(w)) {
            if (!list->rowTemplate()) std::abort();
            int bound = 0;
            list->SetBinder([&bound](engine::Widget& row, int) {
                ++bound;
                (void)row.child("TitleText");
            });
            list->Insert(3);
            list->SetScrollOffset(150);
            (void)list->RowFor(2);
            list->RemoveAll();
            if (bound == 0) std::abort();
        }
    }
    for (engine::Panel* p : scene->panels())
        if (p->isTemplate) std::abort();
    return 0;
}
