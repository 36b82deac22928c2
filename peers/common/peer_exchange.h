// One request to a stand-in's service and its reply, apart from HTTP: what
// HttpPeer hands the services of hoop-otp and hoop-social, and what they
// answer.
#pragma once

#include <string>

namespace peers {

struct PeerRequest {
    std::string method;
    std::string path;  // without the query
    std::string query; // after "?", still encoded
    std::string authorization;
    std::string contentType;
    std::string body;
};

struct PeerReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

} // namespace peers
