/*
 * Assembles the app in its constructor and loads the scene only in start. Resources and the log
 * are set up first, then the embedded web server, then the components, whose order of adding is
 * also their order within a frame. vn_core comes first because the server, notice and picture
 * operations are registered through it. Problems with the log folder or the hoop backend are
 * logged and the app carries on; a false result comes only from start.
 */
#include "app/hoop_app.h"

#include "server/notice_requests.h"

#include <system_error>

#include "app/image_picker_core.h"
#include "app/lists/ach_list_adapter.h"
#include "app/lists/offline_list_adapter.h"
#include "app/lists/rank_list_adapter.h"
#include "app/lists/ranking_ladder_list_adapter.h"
#include "app/lists/shop_list_adapter.h"
#include "app/lists/tips_ann_list_adapter.h"
#include "app/push/push_toast.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "modes/game_feedback.h"
#include "modes/vn_mode_singleplayer.h"
#include "modes/vn_sfx_music.h"
#include "multiplayer/net_core_work.h"
#include "multiplayer/photon_core.h"
#include "multiplayer/photon_work.h"
#include "multiplayer/vn_mode_multiplayer.h"
#include "platform/ble/ble_factory.h"
#include "platform/http/http_client.h"
#include "platform/image/image_codec.h"
#include "server/embedded_peers.h"
#include "server/picture_transfers.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"
#include "server/vn_push_onesignal.h"

#ifndef HOOP_RESOURCE_DIR
// Used when the build defines no folder. The path is relative, so it depends on the working
// directory.
#define HOOP_RESOURCE_DIR "resources"
#endif

std::filesystem::path HoopApp::defaultResourceDir() { return HOOP_RESOURCE_DIR; }

// The engine's seed is read from options_, not from the moved-from parameter. This relies on
// options_ being declared before engine_ in the class, since members are initialised in
// declaration order.
HoopApp::HoopApp(engine::Clock& clock, HoopAppOptions options)
    : options_(std::move(options)), engine_(clock, options_.seed) {
    auto& res = engine_.resources();
    res.setRoot(options_.resourceDir.empty() ? defaultResourceDir() : options_.resourceDir);
    // Connects the platform's image codec to the engine's sprites. The pixels are moved, not
    // copied, and a failed decode returns false before the sprite is touched.
    res.setDecoder([](const std::vector<uint8_t>& bytes, engine::Sprite& out, std::string* error) {
        auto t = platform::image::decodeImage(bytes, error);
        if (!t) return false;
        out.width = t->width;
        out.height = t->height;
        out.rgba = std::move(t->rgba);
        return true;
    });
    res.onError = [this](const std::string& line) { engine_.log().line(line); };

    auto& log = engine_.log();
    log.setEcho(options_.logToStderr);
    if (!options_.config.dataDir.empty()) {
        // With an error code the call reports failure instead of throwing. If the folder cannot be
        // made, the file is not tried at all and the message goes through the log that is already
        // there.
        std::error_code ec;
        std::filesystem::create_directories(options_.config.dataDir, ec);
        if (ec || !log.openFile(options_.config.dataDir / "hoop.log"))
            log.line("log file cannot be opened in " + options_.config.dataDir.string());
    }

    // The stand-in web server first, so that vn_core gets its address.
    peers_ = EmbeddedPeers::start(options_.config, log);
    // The callback sets an input field as typing would. An empty result means success; any other
    // text is the reason for refusal.
    if (peers_)
        peers_->registerCommands(
            engine_.commands(), [this](const std::string& name, const std::string& text) {
                // A command may run before start has loaded a scene, so that is checked before the
                // scene is touched.
                auto* f = engine_.hasScene() ? engine_.scene().findAs<engine::InputField>(name) : nullptr;
                if (!f) return "no input field \"" + name + "\"";
                if (!f->shown()) return "\"" + name + "\" is not shown";
                f->text = text;
                engine::Event ev;
                ev.text = text;
                // Setting the text alone would not run the field's handler, so the change is fired
                // as an event too.
                engine_.fire(*f, ev);
                return std::string();
            });

    // Scene order: the order of every phase of a frame.
    core_ = &engine_.addComponent<vn_core>(options_.config);
    if (peers_) peers_->setBeforeStop([this] { core_->server().Http().closeIdleConnections(1.0); });
    core_->server().RegisterServerOperations(engine_.commands());
    core_->notices().RegisterOperations(engine_.commands());
    core_->pictures().RegisterOperations(engine_.commands());
    engine_.addComponent<vn_mode_multiplayer>();
    engine_.addComponent<vn_sfx_music>();
    {
        std::string error;
        auto central = ble::makeBleCentral(
            options_.config.hoop, clock, [this](std::string_view line) { engine_.log().line(line); }, &error);
        // An unknown backend does not end start-up: the reason is logged and the component below
        // is added with a null central.
        if (!central)
            log.line("hoop backend \"" + options_.config.hoop + "\" not known (" + error +
                     "), using the simulated hoop");
        engine_.addComponent<vn_ble_core>(std::move(central));
    }
    engine_.addComponent<PhotonCore>();
    engine_.addComponent<PhotonWork>();
    engine_.addComponent<vn_mode_singleplayer>();
    engine_.addComponent<GameFeedback>();
    engine_.addComponent<NetCoreWork>();
    engine_.addComponent<ImagePickerCore>();
    {
        PushSettings push{options_.config.pushBase, options_.config.pushAppId, {}};
        // An outside service keeps the device across runs, so the device keeps
        // its ids and cursor too; the in-process stand-in starts empty each run.
        const bool embeddedPush = peers_ && !peers_->pushBase().empty();
        // With data folder "data" the file is data/push_device.json. Without a data folder the
        // path stays empty, even for an outside service.
        if (!embeddedPush && !options_.config.dataDir.empty())
            push.stateFile = options_.config.dataDir / "push_device.json";
        engine_.addComponent<Vn_push_onesignal>(std::move(push));
        engine_.addComponent<PushToast>();
    }
    engine_.addComponent<qel_fb_work>();
    engine_.addComponent<qel_tt_work>();
    // The list adapters come last, so in each phase of a frame they run after the core, game and
    // network components added above.
    engine_.addComponent<achlistadapter>();
    engine_.addComponent<RankListAdapter>();
    engine_.addComponent<RankingLadderListAdapter>();
    engine_.addComponent<OfflineListAdapter>();
    engine_.addComponent<TipsAnnListAdapter>();
    engine_.addComponent<ShopListAdapter>();
}

// Defined here because the header only forward-declares EmbeddedPeers, and destroying the
// unique_ptr needs the complete type.
HoopApp::~HoopApp() = default;

bool HoopApp::start(std::vector<std::string>* errors) {
    // A scene file given in the options wins; otherwise the path is built from the resource root
    // that the constructor set.
    auto scene =
        options_.sceneFile.empty() ? engine_.resources().root() / "scene" / "main.json" : options_.sceneFile;
    return engine_.start(scene, errors);
}
