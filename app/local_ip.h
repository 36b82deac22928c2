// The device's own IPv4 address.
#pragma once

#include <string>

// The first IPv4 address of an interface that is up and not loopback; else
// the host name's first IPv4 address; else "0.0.0.0". A host name mapped to
// loopback would otherwise make a connected machine look offline.
std::string localIPv4Address();
