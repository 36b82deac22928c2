// The social stand-in's requests, transport-free: the sign-in sessions the
// app opens and the page where the user picks a test account, the access
// token pairs those hand out, the token-checked API and the profile
// pictures. Thread-safe; every request is untrusted.
//
//   POST /api/signin                      -> {"state":S,"url":"<base>oauth/authorize?state=S"}
//   GET  /api/signin/S                    -> {"status":"waiting"|"cancelled"} or, once,
//                                            {"status":"done","user":{...},"access_token":K,
//                                             "access_token_secret":T,"friend_ids":[...]}
//   GET  /oauth/authorize?state=S         -> the page listing the accounts
//   POST /oauth/choose  (state, account)  -> signs S in as that account
//   POST /oauth/cancel  (state)           -> cancels S
//   GET  /api/1.1/account/verify_credentials.json, /api/1.1/friends/ids.json,
//        /api/1.1/followers/ids.json, /api/1.1/users/show.json?user_id=ID
//        with "Authorization: Token K:T"  -> the user, {"ids":[...]}, the user asked for
//   GET  /pictures/ID.png                 -> the account's profile picture
#pragma once

#include <memory>
#include <string>

#include "peers/common/clock.h"
#include "peers/common/peer_exchange.h"
#include "peers/social/accounts.h"

namespace social {

using Request = peers::PeerRequest;
using Reply = peers::PeerReply;

struct ServiceLimits {
    size_t maxOpenSignIns = 1000;
    std::chrono::milliseconds signInLifetime = std::chrono::minutes(10);
    size_t maxBodyBytes = 4096;
};

// What the headless "social signin NAME" / "social cancel" come to.
enum class PickOutcome { Done, NoSignIn, UnknownAccount };

class Service {
public:
    Service(AccountBook book, std::shared_ptr<const peers::Clock> clock, ServiceLimits limits = {});
    ~Service();

    void setPublicBase(std::string base); // "http://HOST:PORT/"
    Reply handle(const Request& request);

    // The sign-in opened last (and still waiting) picks `screenName`, or is cancelled.
    PickOutcome pickForNewest(const std::string& screenName);
    PickOutcome cancelNewest();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace social
