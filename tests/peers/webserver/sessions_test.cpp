// Player sessions: the token a logon or registration hands out is what lets a
// request act for the player; the id and the shared key alone do not.
#include <functional>

#include "peers/webserver/store.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

// Keeps one table of requests that need a session, so that the same ten can be sent without a good
// token, where they must fail, and with one, where they must succeed.
class SessionsTest : public WebServerTest {
protected:
    // A request for the player's own data, signed as the app signs it.
    struct OwnRequest {
        const char* script;
        const char* marker;
        // A function and not a fixed list, because the id is known only after the test has
        // registered its player.
        std::function<Fields(const std::string& gid)> fields;
        // The names of the signed fields, in the order in which their values are hashed.
        std::vector<std::string> hashOf;
    };

    static std::vector<OwnRequest> ownRequests() {
        // Puts the id in front of a fixed list of fields. The inner lambda must capture rest by
        // value, as it is called long after this parameter is gone.
        auto gidOnly = [](std::vector<std::pair<std::string, std::string>> rest) {
            return [rest](const std::string& gid) {
                Fields f = {{"GID", gid}};
                f.insert(f.end(), rest.begin(), rest.end());
                return f;
            };
        };
        const std::vector<std::pair<std::string, std::string>> achievement = {
            {"Name", "x"}, {"Region", "JP"}, {"Type0", "1"}, {"Type1", "0"}, {"Pass", "1"}};
        // The order counts when the owner runs the whole table on one session: the logout has to
        // stay last, since it ends the session the others need.
        return {
            {"updaterecord_T2.php",
             "UPDATERECORD",
             gidOnly({{"username", "eve"},
                      {"password", "stolen1"},
                      {"email", "m@x.io"},
                      {"country", "Japan"},
                      {"gender", "Male"},
                      {"birthday", "01/01/90"},
                      {"imagepicked", "0"}}),
             {"country", "gender"}},
            {"postscore_T3.php",
             "POSTSCORE",
             [](const std::string& gid) {
                 return Fields{
                     {"username", "x"}, {"GID", gid}, {"Type", "AC"}, {"last", "999"}, {"high", "999"}};
             },
             {"GID"}},
            {"postbestac_T2.php",
             "POSTBESTAC",
             [](const std::string& gid) {
                 return Fields{{"username", "x"}, {"GID", gid}, {"BestAC", "3,1@3,2@"}};
             },
             {"GID"}},
            {"posttraining.php",
             "POSTTRAINING",
             [](const std::string& gid) {
                 return Fields{{"Training", "1_1_1_1_1_1_1_1_1_1_"}, {"GID", gid}};
             },
             {"Training", "GID"}},
            {"gettraining.php", "GETTRAINING_OK", gidOnly({}), {"GID"}},
            {"postachieve.php", "POSTACHIEVE", gidOnly(achievement), {"GID"}},
            {"postachieve_update.php", "POSTACHIEVE_UPDATE", gidOnly(achievement), {"GID"}},
            {"postospid_T2.php",
             "POSTOSPID",
             [](const std::string& gid) {
                 return Fields{{"username", "x"}, {"GID", gid}, {"OSPID", "attacker"}};
             },
             {"GID"}},
            {"postupdatetime_T5.php",
             "POSTUPDATETIME",
             gidOnly({{"ACH_Data", "9_9@"},
                      {"nSpecType0", "0"},
                      {"nSpecType1", ""},
                      {"OL_Server", "0"},
                      {"OL_RoomID", ""},
                      {"OL_Status", ""}}),
             {"GID"}},
            {"postlogout.php", "LOGOUT", gidOnly({}), {"GID"}},
        };
    }

    // Posts `fields` signed with the shared key and `token` as the session
    // field (none when null), as an attacker who knows the key would.
    Answer postWithToken(const std::string& script, Fields fields, const std::vector<std::string>& hashOf,
                         const std::string* token) {
        // Gathers the values in the order of hashOf, not of the form. A null token leaves the
        // session field out, while an empty one sends it blank, so both cases can be tried.
        std::vector<std::string> values;
        for (const auto& name : hashOf)
            for (const auto& [n, v] : fields)
                if (n == name) values.push_back(v);
        fields.emplace_back("hash", appHash(values));
        if (token) fields.emplace_back("session", *token);
        return post(script, fields);
    }

    // Checks the markers as well as the status, since a refusal must carry none of them.
    static void expectRefused(const Answer& a, const std::string& what) {
        EXPECT_EQ(a.status, 403) << what << ": " << a.body;
        for (const auto& m : allMarkers())
            EXPECT_FALSE(a.has(m)) << what << " carries " << m;
    }
};

bool isToken(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(SessionsTest, LogonAndRegistrationHandOutAFreshTokenAfterTheirRecord) {
    const std::string gid = registerPlayer("alice");
    // Kept aside because the logon below replaces the player's token in sessions.
    const std::string first = sessions.at(gid);
    EXPECT_TRUE(isToken(first)) << first;
    const Answer a = login("alice", "secret1");
    // The token is the last of 24 values, so the fields before it keep their places.
    ASSERT_EQ(a.records.at(0).size(), 24u);
    EXPECT_TRUE(isToken(a.at(0, 23))) << a.at(0, 23);
    EXPECT_NE(a.at(0, 23), first);
    // Both sessions stay open: the registration's token still works.
    sessions[gid] = first;
    EXPECT_TRUE(postScore(gid, "AC", 1, 1).has("POSTSCORE"));
    // A refused registration or logon hands out nothing.
    EXPECT_EQ(signedPost("createrecord_T3.php",
                         {{"username", "alice"},
                          {"password", "secret1"},
                          {"email", "a@x.io"},
                          {"country", "Japan"},
                          {"gender", "F"},
                          {"birthday", "01/01/90"},
                          {"imagepicked", "0"}},
                         {"country"})
                  .records.at(0)
                  .size(),
              3u);
    // The taken name above still got a record, of three values and thus without a token; a wrong
    // password gets no record at all.
    EXPECT_TRUE(login("alice", "wrong").records.empty());
}

TEST_F(SessionsTest, AnAttackerWithTheIdAndTheKeyChangesAndReadsNothing) {
    const std::string gid = registerPlayer("alice", "secret1");
    const std::string mallory = registerPlayer("mallory", "mallory1");
    ASSERT_TRUE(postScore(gid, "AC", 10, 10).has("POSTSCORE"));
    // Makes the player "In", so that a logout that slipped through would show up as "Out" in the
    // record below.
    ASSERT_TRUE(heartbeat(gid, "1_0@").has("POSTUPDATETIME"));
    const std::string malloryToken = sessions.at(mallory);
    // Has the length and the digits of a real token but was not handed out by the server.
    const std::string guessed(32, '0');
    const std::string empty;

    for (const auto& req : ownRequests()) {
        // Four tokens for ten scripts make 40 requests: no session field, a blank one, a made-up
        // one and one that is valid but belongs to another player. The cast is needed because a
        // bare nullptr has its own type and the list type could not be deduced.
        for (const std::string* token :
             {static_cast<const std::string*>(nullptr), &empty, &guessed, &malloryToken}) {
            const std::string what =
                std::string(req.script) + " with " + (token ? "\"" + *token + "\"" : "no token");
            expectRefused(postWithToken(req.script, req.fields(gid), req.hashOf, token), what);
        }
    }
    // Nothing changed: the password, the name, the scores, the training, the
    // achievements and the presence are as the owner left them.
    const Answer a = login("alice", "secret1");
    ASSERT_TRUE(a.has("GETRECORD_OK")) << a.body;
    // The refused requests tried to post 999, so 10 in the last and best arcade fields shows that
    // neither was touched.
    EXPECT_EQ(a.num(0, 5), 10);
    EXPECT_EQ(a.num(0, 6), 10);
    EXPECT_EQ(a.at(0, 18), "In");
    EXPECT_TRUE(login("eve", "stolen1").has("GETRECORD_EMPTY"));
    EXPECT_EQ(signedPost("gettraining.php", {{"GID", gid}}, {"GID"}).at(0, 0), "1_0_0_0_0_0_0_0_0_0_");
    EXPECT_TRUE(signedPost("getachieve.php", {{"GID", gid}, {"Type", "0"}}, {"GID"}).records.empty());

    // The owner's own session does all of it.
    for (const auto& req : ownRequests()) {
        // Sending the same table with the owner's token shows that the refusals above came from
        // the token and not from a badly built request.
        const Answer own = signedPost(req.script, req.fields(gid), req.hashOf);
        EXPECT_TRUE(own.has(req.marker)) << req.script << ": " << own.body;
    }
    // The first request of the table renamed the account and changed its password, so the owner
    // now logs on as eve.
    EXPECT_TRUE(login("eve", "stolen1").has("GETRECORD_OK"));
}

TEST_F(SessionsTest, LogoutAndADayWithoutRequestsEndTheSessionButAPausedGameDoesNot) {
    const std::string gid = registerPlayer("alice");
    std::string token = sessions.at(gid);
    // A game paused for ten minutes, well past the presence window, still posts.
    clock->advance(600);
    EXPECT_TRUE(postScore(gid, "AC", 5, 5).has("POSTSCORE"));
    // Each request keeps it open for another day.
    clock->advance(webserver::kSessionIdleSeconds - 1);
    EXPECT_TRUE(postScore(gid, "AC", 6, 6).has("POSTSCORE"));
    clock->advance(webserver::kSessionIdleSeconds);
    expectRefused(postScore(gid, "AC", 7, 7), "a day after the last request");

    ASSERT_TRUE(login("alice", "secret1").has("GETRECORD_OK"));
    EXPECT_TRUE(postScore(gid, "AC", 8, 8).has("POSTSCORE"));
    token = sessions.at(gid);
    EXPECT_TRUE(logout(gid).has("LOGOUT"));
    expectRefused(postScore(gid, "AC", 9, 9), "after the logout");
    expectRefused(logout(gid), "a second logout");
    // The last score is 8: the posts of 7 and 9, made after the session had ended, were not
    // stored.
    EXPECT_EQ(login("alice", "secret1").num(0, 5), 8);
}

TEST_F(SessionsTest, LegacyClientsAreServedWithoutATokenButNotWithABadOne) {
    // Set before startServer so that the new server runs with it.
    settings.legacyClients = true;
    startServer();
    const std::string gid = registerPlayer("alice");
    const std::string token = sessions.at(gid);
    // Makes the test client forget its token, so that the posts below go out without one, as an
    // old client's would.
    sessions.clear();
    EXPECT_TRUE(postScore(gid, "AC", 4, 4).has("POSTSCORE"));
    const std::string guessed(32, 'f');
    expectRefused(postWithToken("postlogout.php", {{"GID", gid}}, {"GID"}, &guessed), "a bad token");
    // With the token present, the legacy setting changes nothing: the right one works once, and
    // after this logout the same one is refused. Leaving it out is accepted again below.
    EXPECT_TRUE(postWithToken("postlogout.php", {{"GID", gid}}, {"GID"}, &token).has("LOGOUT"));
    expectRefused(postWithToken("postlogout.php", {{"GID", gid}}, {"GID"}, &token), "an ended session");
    EXPECT_TRUE(logout(gid).has("LOGOUT"));
}

TEST_F(SessionsTest, SessionsOutliveARestartOfTheServer) {
    TempFolder dir;
    options.dbPath = (dir / "web.db").string();
    startServer();
    const std::string gid = registerPlayer("alice");
    // The first server is destroyed before the second opens the same database file. The post that
    // follows uses the token handed out before the restart.
    server.reset();
    startServer();
    EXPECT_TRUE(postScore(gid, "SB", 3, 3).has("POSTSCORE"));
    // dir is a local of the test and goes before the fixture does, so the server has to let go of
    // the database file first.
    server.reset();
}

} // namespace
} // namespace webtest
