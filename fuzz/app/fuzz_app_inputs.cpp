// Feeds arbitrary bytes to the app's readers of outside files: the save file
// (and its sealed password) and the three XML tables. One app is built once;
// each input replaces the file or table and runs the reader again.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "engine/widgets.h"

namespace {

struct Harness {
    engine::ManualClock clock;
    std::filesystem::path dir;
    std::unique_ptr<HoopApp> app;
    Harness() {
        dir = std::filesystem::temp_directory_path() / ("hoop-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        HoopAppOptions opt;
        opt.config.dataDir = dir;
        app = std::make_unique<HoopApp>(clock, opt);
        if (!app->start(nullptr)) std::abort();
        // A real key file, so sealed passwords are tried against it.
        app->core().g_str_Password = "seed";
        app->core().Game_Save();
    }
    ~Harness() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    auto& core = h.app->core();
    std::string input(reinterpret_cast<const char*>(data), size);

    // The first byte picks the reader; the rest is the file.
    int which = size ? data[0] % 4 : 0;
    std::string body = size ? input.substr(1) : input;
    auto& res = h.app->engine().resources();
    switch (which) {
    case 0: {
        std::ofstream(h.dir / "gamedat.es3", std::ios::binary | std::ios::trunc) << body;
        core.Game_Load();
        break;
    }
    case 1:
        res.putText("xml/dat_countries", body);
        core.pgAcc_DD_Region->ClearOptions();
        core.pgRank_DP_Country->ClearOptions();
        core.XML_Load_Countries();
        if (core.pgAcc_DD_Region->options.size() != core.g_lis_DAT_countries.size()) std::abort();
        break;
    case 2:
        res.putText("xml/dat_achievement", body);
        core.g_lis_AchieveSource.clear();
        core.XML_Load_AchieveSource();
        break;
    case 3:
        res.putText("xml/dat_vplayer", body);
        core.XML_Load_VPlayer();
        if (core.g_n_vplayer_sel < 0 || core.g_n_vplayer_sel >= static_cast<int>(core.g_lis_vplayer.size()))
            std::abort();
        break;
    }
    h.app->engine().log().takeNew();
    return 0;
}
