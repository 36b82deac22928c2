// Demo players for a new database: named players from several countries,
// each with a best arcade game (a shot record and its score), a single-ball
// best, an entry on both ladders (an arcade and a single-ball game with its
// record, below the best so that a newcomer can climb) and a recent
// heartbeat, so that a first run finds opponents to challenge and real
// rankings and standings. They cannot log on (their stored password hash
// matches no password).
#pragma once

#include <cstdint>

namespace webserver {

class Store;

// Adds `count` demo players unless the database has them already; the
// number added (0 on a second call).
int addDemoPlayers(Store& store, int count, std::int64_t now);

} // namespace webserver
