// TipsAnnListAdapter: the list of the tips and announcements screen, shared
// by both kinds. It starts with placeholder rows; on every fixed step while
// its panel is shown it rebuilds for the kind vn_core's
// g_n_tipsannounce_type names, by the rule of tips_rules::needsRebuild.
#pragma once

#include "engine/component.h"

class vn_core;
namespace engine {
class ListView;
class Widget;
} // namespace engine

class TipsAnnListAdapter : public engine::Component {
public:
    std::string_view typeName() const override { return "TipsAnnListAdapter"; }
    void Bind(engine::SceneBinder& b) override;
    void Start() override;
    void FixedUpdate() override;
    void ResetInstanceState() override;
    // "TipsAnnListAdapter.builtType" and ".builtCount" (-1 before the first
    // rebuild), and ".rows", the rows the list holds.
    void RegisterFields(engine::Inspector& in) override;

    // Remembers the type and its list's size, removes every row and adds
    // one per item of that list.
    void Rebuild();
    void BindRow(engine::Widget& row, int index) const;

    int builtType() const { return lastType_; }
    int builtCount() const { return lastCount_; }

private:
    vn_core* core_ = nullptr;
    engine::ListView* list_ = nullptr;
    int lastType_ = -1;
    int lastCount_ = -1;
    int rows_ = 0;
};
