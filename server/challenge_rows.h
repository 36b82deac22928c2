// Engine-free rules of the challenge and ladder endpoints: reading an
// opponent row and an own-challenge row of a reply, the identity ("info")
// text of a player.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/reply_reader.h"

namespace server {

// The children read as integers in each row kind (the reader drops a row
// where one is not an integer, and every row after it).
inline const std::vector<size_t> kOpponentIntegerChildren = {3, 4, 7};
inline const std::vector<size_t> kChallengeIntegerChildren = {13, 14};

// A row of the challenge list as the replies give it.
struct PersonRow {
    std::string sName, sID, sFBID, sTTID;
    int nImagePicked = 0;
    int nAC_High = 0;
    std::string sBestAC;
    int64_t lastSeen = 0; // opponents: last heartbeat; challenges: the time shown
    std::string sRef_0, sRef_1, sRef_2, sRef_3, sRef_4;
};

// "Pxy0".."Pxy7" of the opponents reply.
PersonRow OpponentRow(const ReplyRecord& r);
// "Pxy0".."Pxy14" of the own-challenges reply: the other player's name, id
// and picture fields by direction ("To": B's, "From": A's; any other leaves
// them empty), the time opened while the status is "wait"/"Wait", else the
// time answered. An info text of fewer than four parts gives what it has.
PersonRow ChallengeRow(const ReplyRecord& r);

// Picture flag, server id, Facebook id, Twitter id joined with "_"; an id
// shorter than 4 units (or empty) is written "na".
std::string IdentityText(int pictureFlag, std::string_view id, std::string_view fbId, std::string_view ttId);

} // namespace server
