// A device of the push stand-in, registered and polled as the app's push
// client does, for tests of the web server's delivery.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "peers/push/push_server.h"

namespace webtest {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// A device of the push service, polled as the app's client does.
class PushDevice {
public:
    explicit PushDevice(int pushPort) : client_("127.0.0.1", pushPort) {
        const nlohmann::json reg = {{"app_id", push::Options{}.appId}};
        auto r = client_.Post("/api/v1/players", reg.dump(), "application/json");
        if (!r || r->status != 200) {
            ADD_FAILURE() << "device registration failed";
            return;
        }
        const auto j = nlohmann::json::parse(r->body);
        id = j["id"];
        token_ = j["push_token"];
    }
    // The bodies that arrive within `within`, once `count` have arrived or the time is up.
    Strings receive(std::size_t count, std::chrono::milliseconds within = 5s) {
        Strings out;
        const auto until = std::chrono::steady_clock::now() + within;
        do {
            const auto left =
                std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now());
            const long wait = within.count() == 0 ? 0 : std::max<long>(1, left.count());
            client_.set_read_timeout(std::chrono::seconds(wait + 2));
            auto r = client_.Get("/api/v1/players/" + id + "/notifications?after=" + std::to_string(cursor_) +
                                     "&wait=" + std::to_string(wait),
                                 {{"Authorization", "Bearer " + token_}});
            if (!r || r->status != 200) {
                ADD_FAILURE() << "poll failed";
                break;
            }
            const auto j = nlohmann::json::parse(r->body);
            for (const auto& n : j["notifications"])
                out.push_back(n["body"]);
            cursor_ = j["cursor"];
        } while (out.size() < count && std::chrono::steady_clock::now() < until);
        return out;
    }
    // What arrived and was not received yet (no wait).
    Strings more() { return receive(1000, 0ms); }

    std::string id;

private:
    httplib::Client client_;
    std::string token_;
    std::uint64_t cursor_ = 0;
};

} // namespace webtest
