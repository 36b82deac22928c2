/*
 * Builds the server's parts on first use, then starts and stops them. The first start() or
 * noticeCommand() opens the database, applies the seed and wires the store, the service and the
 * HTTP listener; later calls reuse them, with a non-null store as the mark of an opened server. A
 * request goes from the listener's handler to the picture functions or to Service, and the result
 * returns as an HttpAnswer. start(), stop() and noticeCommand() exclude each other through one
 * mutex.
 */
#include "peers/webserver/web_server.h"

#include <filesystem>
#include <mutex>

#include "peers/webserver/demo_players.h"
#include "peers/webserver/http_listener.h"
#include "peers/webserver/message_delivery.h"
#include "peers/webserver/notice_commands.h"
#include "peers/webserver/password_hash.h"
#include "peers/webserver/scripts_pictures.h"
#include "peers/webserver/service.h"
#include "peers/webserver/social_check.h"

namespace webserver {

// The listener's handler keeps pointers and references to other members, so they stay in place
// until destruction, and ~WebServer stops the listener before they go.
struct WebServer::Impl {
    Options options;
    Settings settings;
    std::mutex mutex;
    std::unique_ptr<Store> store;
    std::unique_ptr<MessageDelivery> delivery; // null without a push service
    Seed seed;
    CountryTable countries;
    std::unique_ptr<NumberVerifier> verifier;
    std::unique_ptr<Service> service;
    std::unique_ptr<HttpListener> listener;
    std::unique_ptr<SocialAccounts> social;
    // The port of the last bind made from the options, 0 before the first.
    int lastPort = 0;

    bool open(std::string* error);
    bool applySeed(std::string* error);
};

// Every failing return leaves `store` null, so the next start() or noticeCommand() goes through
// the whole opening again.
bool WebServer::Impl::open(std::string* error) {
    if (options.key.empty()) {
        if (error) *error = "a request key is required";
        return false;
    }
    const std::string countryFile = defaultCountryResource();
    std::error_code ec;
    // A missing country file is accepted; one that exists but does not load ends the opening. With
    // `ec`, exists() reports failure as false instead of throwing.
    if (std::filesystem::exists(countryFile, ec) && !loadCountryXml(countryFile, countries, error))
        return false;
    if (!options.seedFile.empty()) {
        auto loaded = loadSeedFile(options.seedFile, error);
        if (!loaded) return false;
        seed = std::move(*loaded);
    }
    store = Store::open(options.dbPath, error);
    if (!store) return false;
    if (!applySeed(error)) {
        // If the store stayed, start() would take the server for opened and use a listener that
        // was not made yet.
        store.reset();
        return false;
    }
    verifier = makeOtpCheckClient(options.otpCheckBase, options.otpCheckSecret);
    Backend backend{*store, *settings.clock, seed, countries, settings.passwordIterations, verifier.get()};
    if (!options.pushBase.empty() && !options.pushRestKey.empty()) {
        delivery = std::make_unique<MessageDelivery>(
            *store, *settings.clock, PushTarget{options.pushBase, options.pushAppId, options.pushRestKey},
            DeliveryTiming{settings.deliveryRetryFirst, settings.deliveryRetryLongest,
                           settings.pushSendTimeout},
            settings.log);
        backend.messagesWaiting = [d = delivery.get()] { d->wake(); };
    }
    if (options.demoPlayers > 0)
        addDemoPlayers(*store, options.demoPlayers, serverSeconds(settings.clock->unixSeconds()));
    FormLimits limits;
    limits.maxBytes = settings.maxBodyBytes;
    social = makeSocialClient(options.socialBase);
    // Has to be set before the service and the handler are made: the handler captures a copy of
    // the backend, which a later change here would not reach.
    backend.social = social.get();
    service = std::make_unique<Service>(backend, options.key, limits, settings.legacyClients);
    listener = std::make_unique<HttpListener>(
        [svc = service.get(), backend](const HttpExchange& ex) mutable {
            if (ex.method == "GET" && isPicturePath(ex.path)) {
                PictureAnswer a = servePicture(backend.store, pictureOfPath(ex.path));
                return HttpAnswer{a.status, std::move(a.body), std::move(a.contentType)};
            }
            // Tested ahead of the general POST handling, or an upload would go to svc->handle().
            if (ex.method == "POST" && isUploadPath(ex.path)) {
                PictureAnswer a = uploadPicture(backend, ex.contentType, ex.body);
                return HttpAnswer{a.status, std::move(a.body), std::move(a.contentType)};
            }
            if (ex.method != "POST") return HttpAnswer{404, "ERROR not found\n"};
            const bool rootScript = ex.path == std::string("/") + kTwitterPictureScript;
            const Outcome out = rootScript ? svc->handleScript(kTwitterPictureScript, ex.body)
                                           : svc->handle(ex.path, ex.body);
            return HttpAnswer{out.status, out.body,
                              out.success ? "text/xml; charset=utf-8" : "text/plain; charset=utf-8"};
        },
        ListenerConfig{settings.maxBodyBytes, isUploadPath, kMaxUploadBytes, settings.workerThreads,
                       settings.requestDeadline, settings.idleTimeout, settings.maxConnectionsPerAddress});
    return true;
}

// Runs at each opening, so it has to bear repetition: an AI account is created only when its name
// is not found, and an existing one is left alone.
bool WebServer::Impl::applySeed(std::string* error) {
    // Countries go first because codeOf() below may need one that the seed brings.
    for (const auto& c : seed.countries)
        countries.add(c);
    if (!store->replaceSeedContent(seed.tips, seed.announcements, seed.virtualRooms)) {
        if (error) *error = "cannot store the seed content";
        return false;
    }
    const std::int64_t now = serverSeconds(settings.clock->unixSeconds());
    for (const auto& ai : seed.aiAccounts) {
        bool dbError = false;
        // A null account means either an unknown name or a failed read, and only dbError tells
        // them apart. A found account is skipped; a failed read ends the seeding.
        if (store->accountByName(ai.username, &dbError) || dbError) {
            if (!dbError) continue;
            if (error) *error = "cannot read the accounts";
            return false;
        }
        const auto hash = hashPassword(ai.password, settings.passwordIterations);
        Profile p;
        p.username = ai.username;
        // The empty string for a failed hash is not stored, since the `!hash` test below stops
        // before createAccount().
        p.passwordHash = hash.value_or("");
        p.country = ai.country;
        p.region = countries.codeOf(ai.country).value_or("");
        const std::string gid = newPlayerId();
        if (!hash || gid.empty() || store->createAccount(gid, p, now) != StoreResult::Ok ||
            !store->markAi(gid)) {
            if (error) *error = "cannot create the AI account " + ai.username;
            return false;
        }
    }
    return true;
}

WebServer::WebServer(Options options) : WebServer(std::move(options), Settings{}) {}

WebServer::WebServer(Options options, Settings settings) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->settings = std::move(settings);
    // open() and noticeCommand() dereference the clock without a test, so it must be set from here
    // on.
    if (!impl_->settings.clock) impl_->settings.clock = std::make_shared<SystemClock>();
}

WebServer::~WebServer() { stop(); }

bool WebServer::start(std::string* error) {
    std::lock_guard lock(impl_->mutex);
    Impl& im = *impl_;
    if (im.listener && im.listener->running()) return true;
    if (!im.store && !im.open(error)) return false;
    // A restart keeps the address the clients know when it can.
    int port = im.options.port;
    // If the first start was given port 40123, a restart asks for 40123 first. The null error
    // pointer drops a failure of that attempt, because the ordinary bind below follows. A fixed
    // port skips it.
    const bool sameAddress =
        port == 0 && im.lastPort != 0 && im.listener->start(im.options.host, im.lastPort, nullptr);
    if (!sameAddress) {
        if (!im.listener->start(im.options.host, port, error)) return false;
        im.lastPort = im.listener->port();
    }
    if (im.delivery) im.delivery->start();
    return true;
}

// Nothing is reset, so start() can run the same listener again. Before the first opening both
// pointers are null and this does nothing.
void WebServer::stop() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->listener) impl_->listener->stop();
    if (impl_->delivery) impl_->delivery->stop();
}

bool WebServer::running() const { return impl_->listener && impl_->listener->running(); }

int WebServer::port() const { return impl_->listener ? impl_->listener->port() : 0; }

// A wildcard host is not a destination for clients, so loopback takes its place, and an IPv6
// literal gets brackets to keep its colons apart from the port's. Without a listener the port
// reads 0.
std::string WebServer::root() const {
    std::string host = impl_->options.host;
    if (host.empty() || host == "0.0.0.0")
        host = "127.0.0.1";
    else if (host == "::")
        host = "[::1]";
    else if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port()) + "/";
}

// Opening here makes the listener but does not bind it, so commands work on a stopped server and a
// later start() continues with the same store.
int WebServer::noticeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::lock_guard lock(impl_->mutex);
    std::string error;
    if (!impl_->store && !impl_->open(&error)) {
        err << error << "\n";
        return 1;
    }
    return runNoticeCommand(*impl_->store, args, serverSeconds(impl_->settings.clock->unixSeconds()), out,
                            err);
}

} // namespace webserver
