#include "app/local_ip.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

std::string localIPv4Address() {
    char buf[INET_ADDRSTRLEN] = {};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        std::string found;
        for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
            auto* a = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
            if (inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf)) found = buf;
        }
        freeifaddrs(list);
        if (!found.empty()) return found;
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo* res = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &res) == 0 && res) {
            auto* a = reinterpret_cast<sockaddr_in*>(res->ai_addr);
            std::string out = inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf) ? buf : "0.0.0.0";
            freeaddrinfo(res);
            return out;
        }
    }
    return "0.0.0.0";
}
