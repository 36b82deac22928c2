// Apps frame by frame against servers on loopback: the stand-in web server,
// or a scripted one that answers each script with a fixed body and records
// what the app sent.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../app/app_fixture.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "peers/webserver/web_server.h"

// One request as the server saw it.
struct SeenRequest {
    std::string method;
    std::string path; // e.g. "/app_db/vornet/getrecord_T3.php"
    std::string body;
};

class ScriptedServer {
public:
    ScriptedServer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_);
            seen_.push_back({req.method, req.path, req.body});
            auto slash = req.path.rfind('/');
            auto it = replies_.find(req.path.substr(slash + 1));
            if (it == replies_.end()) {
                res.status = 404;
                res.set_content("404 Not Found", "text/html");
            } else {
                res.set_content(it->second, "text/html");
            }
        };
        srv_.Post(".*", handle);
        srv_.Get(".*", handle);
        port_ = srv_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        while (!srv_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedServer() {
        srv_.stop();
        thread_.join();
    }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void reply(const std::string& script, std::string body) {
        std::lock_guard lock(m_);
        replies_[script] = std::move(body);
    }
    std::vector<SeenRequest> seen() {
        std::lock_guard lock(m_);
        return seen_;
    }
    // The bodies posted to one script, oldest first.
    std::vector<std::string> posted(const std::string& script) {
        std::vector<std::string> out;
        for (auto& r : seen())
            if (r.path.size() >= script.size() &&
                r.path.compare(r.path.size() - script.size(), script.size(), script) == 0)
                out.push_back(r.body);
        return out;
    }

private:
    httplib::Server srv_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::map<std::string, std::string> replies_;
    std::vector<SeenRequest> seen_;
};

// A reply document: the marker, then one "GResult" per record.
inline std::string replyDoc(const std::string& marker, const std::vector<std::vector<std::string>>& records) {
    std::string s = "<?xml version=\"1.0\"?><Reply><Status>" + marker + "</Status>";
    for (auto& r : records) {
        s += "<GResult>";
        for (size_t i = 0; i < r.size(); ++i)
            s += "<Pxy" + std::to_string(i) + ">" + r[i] + "</Pxy" + std::to_string(i) + ">";
        s += "</GResult>";
    }
    return s + "</Reply>";
}

struct ServerApp : TestApp {
    ServerApp(const std::filesystem::path& dir, const std::string& root, const std::string& workMode = "Prod",
              const std::function<void(HoopAppOptions&)>& more = {})
        : TestApp(dir, 7, [&](HoopAppOptions& o) {
              // An empty root leaves both bases empty: the app runs the
              // stand-in web server itself.
              o.config.serverBaseProd = root;
              o.config.serverBaseDev = root.empty() ? "" : root + "dev/";
              o.config.workMode = workMode;
              o.config.deviceIp = "192.168.1.20";
              if (more) more(o);
          }) {
        EXPECT_TRUE(start()) << (errors.empty() ? "" : errors.front());
    }
    // Starts the routine and runs frames (letting real time pass for the
    // exchange) until it has finished.
    bool run(engine::Routine r, int maxFrames = 300) {
        auto id = eng().StartCoroutine(std::move(r));
        for (int i = 0; i < maxFrames && eng().routines().running(id); ++i) {
            eng().waitForIo(0.05);
            frames(1);
        }
        return !eng().routines().running(id);
    }
    template <class T> T* widget(const char* name) { return eng().scene().findAs<T>(name); }
    std::string text(const char* name) {
        auto* t = widget<engine::Text>(name);
        return t ? t->text : "<no widget " + std::string(name) + ">";
    }
};

// The stand-in web server with a cheap password hash, on an ephemeral port.
inline std::unique_ptr<webserver::WebServer> startWebServer(const std::string& db = ":memory:") {
    webserver::Options o;
    o.dbPath = db;
    o.key = AppConfig{}.requestKey;
    webserver::Settings s;
    s.passwordIterations = 1000;
    auto w = std::make_unique<webserver::WebServer>(o, s);
    std::string error;
    EXPECT_TRUE(w->start(&error)) << error;
    return w;
}
