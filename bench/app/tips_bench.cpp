// Fetching and showing 200 tips: the reply read into the tips list (dates,
// red spot, count, seen marker) and the list rebuilt with its rows in view
// bound, in a whole app on the tips screen.
#include <benchmark/benchmark.h>

#include "app/hoop_app.h"
#include "app/lists/tips_ann_list_adapter.h"
#include "app/vn_core.h"
#include "bench/app/screen_app.h"
#include "engine/widgets.h"
#include "server/notice_requests.h"

namespace {

std::string tipsReply(int n) {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?><VNResult><Marker>GETNOTICE_OK</Marker>";
    for (int i = 0; i < n; ++i)
        s += "<GResult><Pxy0>" + std::to_string(340000000 + i * 3600) + "</Pxy0><Pxy1>Tip " +
             std::to_string(i) +
             ": keep your elbow under the ball &amp; follow through after every shot.</Pxy1></GResult>";
    return s + "</VNResult>";
}

void BM_TipsFetchAndShow(benchmark::State& state) {
    ScreenApp s("tips");
    if (!s.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    auto& c = s.app.core();
    c.g_str_Menu_Cur = "3.6";
    c.g_n_tipsannounce_type = 0;
    s.frame();
    const std::string reply = tipsReply(static_cast<int>(state.range(0)));
    auto* adapter = s.app.engine().component<TipsAnnListAdapter>();
    for (auto _ : state) {
        c.g_n_Tips_Sec = 0;
        if (!c.notices().TakeTips(reply)) state.SkipWithError("reply not read");
        adapter->Rebuild();
    }
    state.counters["rows"] = static_cast<double>(adapter->builtCount());
}
BENCHMARK(BM_TipsFetchAndShow)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
