// The upkeep both ranking lists run on every fixed step while their panel is
// shown: the drag-aware step counter that re-binds the visible rows every
// 90 steps, and the rebuild when the shared row list changes its size (rows
// with fresh random background colours, scrolled to the top). A list whose
// size is unchanged keeps its rows and shows new data at the next re-bind.
#pragma once

#include <vector>

#include "engine/random.h"
#include "engine/widgets.h"

class RankRowsUpkeep {
public:
    static constexpr int kRebindSteps = 90;

    // One fixed step over `list` for a shared list of `n` rows. `beforeBind`
    // runs before any pass that binds rows (the re-bind and the rebuild).
    // True when the rows were rebuilt.
    template <class BeforeBind>
    bool Step(engine::ListView& list, int n, engine::Random& random, BeforeBind beforeBind) {
        if (list.isDragging) {
            stepCounter_ = 0;
        } else if (++stepCounter_ > kRebindSteps) {
            beforeBind();
            list.Rebind();
            stepCounter_ = 0;
        }
        if (n != rowCountSeen_ && n >= 0) {
            rowCountSeen_ = n;
            changed_ = true;
        }
        if (list.count() > n) {
            rowCountSeen_ = n;
            list.RemoveAll();
        }
        if (!changed_ || n <= 0) return false;
        changed_ = false;
        colours_.resize(static_cast<size_t>(n));
        for (auto& c : colours_)
            c = {random.value(), random.value(), random.value(), random.value()};
        list.RemoveAll();
        started_ = true;
        beforeBind();
        list.Insert(n);
        list.ScrollToTop();
        return true;
    }

    bool started() const { return started_; }
    int rowCountSeen() const { return rowCountSeen_; }
    int stepCounter() const { return stepCounter_; }
    // The background colour chosen for row `i` when the rows were built.
    engine::Color colour(int i) const {
        return i >= 0 && i < static_cast<int>(colours_.size()) ? colours_[static_cast<size_t>(i)]
                                                               : engine::Color::white();
    }

private:
    int stepCounter_ = 60;
    int rowCountSeen_ = -1;
    bool started_ = false;
    bool changed_ = false;
    std::vector<engine::Color> colours_;
};
