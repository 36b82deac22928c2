// Logon, registration, update, presence and the heartbeat over real HTTP.
#include <algorithm>
#include <thread>

#include "platform/crypto/sha256.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

using AccountsTest = WebServerTest;

// Logs on through both base addresses with one account, so the two must give the same record.
TEST_F(AccountsTest, RegisteredPlayerLogsOnUnderBothBasesWithTheAccountRecord) {
    const std::string gid = registerPlayer("alice", "secret1", "Japan");
    ASSERT_EQ(gid.size(), 16u);
    for (const char* base : {kProd, kDev}) {
        const Answer a = login("alice", "secret1", base);
        ASSERT_TRUE(a.has("GETRECORD_OK")) << a.body;
        ASSERT_EQ(a.records.size(), 1u);
        ASSERT_EQ(a.records[0].size(), 24u); // and the session token
        EXPECT_EQ(a.at(0, 0), gid);
        EXPECT_EQ(a.at(0, 1), "alice@example.com");
        // The country is kept in two forms: the region code "JP" here and the name as typed,
        // "Japan", in field 21.
        EXPECT_EQ(a.at(0, 2), "JP");
        for (int i : {3, 4, 5, 6, 13, 14, 16, 17, 19, 20})
            EXPECT_EQ(a.num(0, i), 0) << i;
        EXPECT_EQ(a.num(0, 7), 0); // no arcade game yet: no world rank
        // Field 9 is the server's time at the logon. The clock moves only when a test advances it,
        // so an exact comparison holds.
        EXPECT_EQ(a.num(0, 9), webserver::serverSeconds(kStartUnix));
        EXPECT_EQ(a.at(0, 12), "05/03/100");
        EXPECT_EQ(a.at(0, 18), "Out");
        EXPECT_EQ(a.at(0, 21), "Japan");
        EXPECT_EQ(a.at(0, 22), "Female");
    }
}

// The app hashes non-ASCII characters as one "?" each (a surrogate pair too).
TEST_F(AccountsTest, NonAsciiValuesAreCheckedAsTheAppSignsThem) {
    const std::string name = "bj\xC3\xB8rn \xF0\x9F\x8F\x80";
    const std::string gid = registerPlayer(name, "p\xC3\xA4ss", "\xC3\x85land Islands");
    ASSERT_FALSE(gid.empty());
    const Answer a = login(name, "p\xC3\xA4ss");
    ASSERT_TRUE(a.has("GETRECORD_OK")) << a.body;
    EXPECT_EQ(a.at(0, 2), "AX");
    EXPECT_EQ(a.at(0, 21), "\xC3\x85land Islands");
    // A hash over the raw UTF-8 bytes is not the app's hash.
    const Fields f = {{"username", "carl"}, {"password", "secret1"},
                      {"email", "c@x.io"},  {"country", "\xC3\x85land Islands"},
                      {"gender", "M"},      {"birthday", "01/01/90"},
                      {"imagepicked", "0"}};
    // Shows that the hash decides. The raw hash gets 403, then the same fields signed in the app's
    // way give "Done0" and not "Existing", so the refused request created no account.
    Fields rawSigned = f;
    rawSigned.emplace_back("hash", platform::crypto::sha256Hex("\xC3\x85land Islands" + std::string(kKey)));
    EXPECT_EQ(post("createrecord_T3.php", rawSigned).status, 403);
    EXPECT_EQ(signedPost("createrecord_T3.php", f, {"country"}).at(0, 0), "Done0");
}

TEST_F(AccountsTest, WrongCredentialsGetTheEmptyMarker) {
    registerPlayer("alice", "secret1");
    // The first entry spells out std::pair so that the list has a type to deduce, and the others
    // convert to it. A wrong password, one in the wrong case, an unknown name and an empty
    // password get the same answer, so the reply does not tell which part was wrong.
    for (auto [name, pw] :
         {std::pair{"alice", "secret2"}, {"alice", "Secret1"}, {"nobody", "secret1"}, {"alice", ""}}) {
        const Answer a = login(name, pw);
        EXPECT_TRUE(a.has("GETRECORD_EMPTY")) << name << "/" << pw;
        EXPECT_FALSE(a.has("GETRECORD_OK"));
        EXPECT_TRUE(a.records.empty());
    }
}

TEST_F(AccountsTest, RegistrationRefusesTakenAndInvalidNames) {
    registerPlayer("alice");
    const std::string thirtyOne(31, 'n');
    // 15 basketballs (two units each) and one more unit: 31 units.
    std::string balls;
    for (int i = 0; i < 15; ++i)
        balls += "\xF0\x9F\x8F\x80";
    struct Case {
        std::string name;
        std::string password;
        const char* status;
    };
    // Length is counted in UTF-16 units, not in bytes or characters: balls + "x" is 15 * 2 + 1 =
    // 31 units and passes, while balls + "xy" is 32 and fails, as does thirtyOne + "n". "ALICE" is
    // taken because names ignore case. The rows for "bob" turn on the password. The last row must
    // succeed because the logon after the loop uses that account.
    const Case cases[] = {
        {"alice", "secret1", "Existing"},   {"ALICE", "secret1", "Existing"},
        {"al", "secret1", "Invalid"},       {thirtyOne + "n", "secret1", "Invalid"},
        {"bad;name", "secret1", "Invalid"}, {"bob", "pw", "Invalid"},
        {"bob", "pass=word", "Invalid"},    {"tab\tname", "secret1", "Invalid"},
        {balls + "x", "secret1", "Done0"},  {balls + "xy", "secret1", "Invalid"},
        {thirtyOne, "secret1", "Done0"},
    };
    for (const auto& c : cases) {
        const Answer a = signedPost("createrecord_T3.php",
                                    {{"username", c.name},
                                     {"password", c.password},
                                     {"email", "e@x.io"},
                                     {"country", "Nowhere"},
                                     {"gender", "Male"},
                                     {"birthday", "01/01/90"},
                                     {"imagepicked", "1"}},
                                    {"country"});
        ASSERT_TRUE(a.has("CREATERECORD")) << a.body;
        EXPECT_EQ(a.at(0, 0), c.status) << c.name;
    }
    // An unknown country name leaves the region empty.
    const Answer a = login(thirtyOne, "secret1");
    EXPECT_EQ(a.at(0, 2), "");
    // Field 8 gives back the imagepicked value sent at registration.
    EXPECT_EQ(a.num(0, 8), 1);
}

// The server answers the second logon with a full record either way; the refusal comes from
// appAcceptsLogin, which applies the app's rule to that record. Field 9 is the time now and field
// 17 the time of the last heartbeat.
TEST_F(AccountsTest, SecondLogonWithin15SecondsOfAHeartbeatIsRefusedByTheAppRule) {
    const std::string gid = registerPlayer("alice");
    ASSERT_TRUE(appAcceptsLogin(login("alice", "secret1")));
    const Answer beat = heartbeat(gid);
    ASSERT_TRUE(beat.has("POSTUPDATETIME")) << beat.body;

    clock->advance(14);
    Answer second = login("alice", "secret1");
    // The heartbeat is 14 seconds old, one short of the limit, so the account still counts as in
    // use. One more second makes it 15, and the logon is accepted.
    EXPECT_EQ(second.num(0, 9) - second.num(0, 17), 14);
    EXPECT_EQ(second.at(0, 18), "In");
    EXPECT_FALSE(appAcceptsLogin(second));

    clock->advance(1);
    EXPECT_TRUE(appAcceptsLogin(login("alice", "secret1")));

    // A logout frees the account at once; a refused logon changes nothing.
    heartbeat(gid);
    EXPECT_FALSE(appAcceptsLogin(login("alice", "secret1")));
    ASSERT_TRUE(logout(gid).has("LOGOUT"));
    // No time has passed since the refused logon, so the logout alone turns "In" into "Out".
    second = login("alice", "secret1");
    EXPECT_EQ(second.at(0, 18), "Out");
    EXPECT_TRUE(appAcceptsLogin(second));
}

TEST_F(AccountsTest, AHeartbeatArrivingAfterTheLogoutDoesNotMakeTheAccountPresentAgain) {
    const std::string gid = registerPlayer("alice");
    ASSERT_TRUE(heartbeat(gid, "1_0@").has("POSTUPDATETIME"));
    ASSERT_TRUE(logout(gid).has("LOGOUT"));

    // The heartbeat sent just before the logout reaches the server after it:
    // its session has ended, so it is refused and the account stays out.
    clock->advance(1);
    const Answer late = heartbeat(gid, "9_9@");
    EXPECT_EQ(late.status, 403) << late.body;
    EXPECT_FALSE(late.has("POSTUPDATETIME"));
    Answer next = login("alice", "secret1");
    EXPECT_EQ(next.at(0, 18), "Out");
    // Field 17 still holds the time of the first heartbeat. Had the late one counted, it would be
    // a second later.
    EXPECT_EQ(next.num(0, 17), webserver::serverSeconds(kStartUnix));
    EXPECT_TRUE(appAcceptsLogin(next));

    // That logon opens a new session, whose heartbeats count again.
    clock->advance(1);
    ASSERT_TRUE(heartbeat(gid).has("POSTUPDATETIME"));
    next = login("alice", "secret1");
    EXPECT_EQ(next.at(0, 18), "In");
    // The clock has moved twice by one second, so the accepted heartbeat is recorded at the start
    // time plus 2.
    EXPECT_EQ(next.num(0, 17), webserver::serverSeconds(kStartUnix) + 2);
    EXPECT_FALSE(appAcceptsLogin(next));

    // A wrong password opens nothing.
    ASSERT_TRUE(logout(gid).has("LOGOUT"));
    // A failed logon must not open a session. The heartbeat after it therefore has nothing to
    // count for, and the account still shows as "Out".
    EXPECT_TRUE(login("alice", "wrong-pw").has("GETRECORD_EMPTY"));
    heartbeat(gid);
    EXPECT_EQ(login("alice", "secret1").at(0, 18), "Out");
}

TEST_F(AccountsTest, HeartbeatReportsServerTimeDayAndLimits) {
    const std::string gid = registerPlayer("alice");
    const Answer a = heartbeat(gid);
    ASSERT_TRUE(a.has("POSTUPDATETIME")) << a.body;
    ASSERT_EQ(a.records.size(), 1u);
    // Counted in seconds from 2016-01-01: 4009 whole days * 86400 + 45296 seconds of the current
    // day = 346422896.
    EXPECT_EQ(a.num(0, 1), 346422896); // 2026-12-23 12:34:56 UTC
    EXPECT_EQ(a.num(0, 2), 45296);     // 12:34:56
    EXPECT_EQ(a.num(0, 3), 4008);      // days since 2016-01-02: the app adds one day to 2016-01-01 + 4008
    EXPECT_EQ(a.num(0, 4), 4);
    EXPECT_EQ(a.num(0, 5), 20);

    // Moves on by 41104 seconds to exactly midnight, so the seconds of the day return to 0 and the
    // day number goes up by one, from 4008 to 4009.
    clock->advance(86400 - 45296); // the next midnight
    const Answer b = heartbeat(gid);
    EXPECT_EQ(b.num(0, 2), 0);
    EXPECT_EQ(b.num(0, 3), 4009);

    // The id has the right length of 16 but belongs to no account.
    EXPECT_FALSE(heartbeat("0123456789abcdef").has("POSTUPDATETIME"));
}

TEST_F(AccountsTest, UpdateChangesCredentialsAndProfile) {
    const std::string gid = registerPlayer("alice");
    registerPlayer("bob");
    // The last argument of signedPost names the fields that go into the hash: country and gender
    // here, country alone for a registration.
    auto update = [&](const std::string& id, const std::string& name, const std::string& pw) {
        return signedPost("updaterecord_T2.php",
                          {{"GID", id},
                           {"username", name},
                           {"password", pw},
                           {"email", "new@x.io"},
                           {"country", "Germany"},
                           {"gender", "Male"},
                           {"birthday", "02/02/02"},
                           {"imagepicked", "1"}},
                          {"country", "gender"});
    };
    Answer a = update(gid, "alicia", "newpass");
    ASSERT_TRUE(a.has("UPDATERECORD")) << a.body;
    EXPECT_EQ(a.at(0, 0), "Done0");
    EXPECT_EQ(a.at(0, 2), "DE");
    // The old name must be gone and the old password must fail under the new name. The logon with
    // both new values returns the same id, so the account was changed and not replaced.
    EXPECT_TRUE(login("alice", "secret1").has("GETRECORD_EMPTY"));
    EXPECT_TRUE(login("alicia", "secret1").has("GETRECORD_EMPTY"));
    const Answer in = login("alicia", "newpass");
    ASSERT_TRUE(in.has("GETRECORD_OK"));
    EXPECT_EQ(in.at(0, 0), gid);
    EXPECT_EQ(in.at(0, 1), "new@x.io");
    EXPECT_EQ(in.at(0, 12), "02/02/02");
    EXPECT_EQ(in.at(0, 21), "Germany");

    // "BOB" clashes with "bob" because case is ignored. The logon that follows shows that a
    // refused update leaves the name and password as they were.
    EXPECT_EQ(update(gid, "BOB", "newpass").at(0, 0), "Existing");
    EXPECT_TRUE(login("alicia", "newpass").has("GETRECORD_OK"));
    // An update for an unknown id must not create an account by the way, hence the attempt to log
    // on as carol.
    const Answer unknown = update("ffffffffffffffff", "carol", "newpass");
    EXPECT_NE(unknown.status, 200);
    EXPECT_FALSE(unknown.has("UPDATERECORD"));
    EXPECT_TRUE(login("carol", "newpass").has("GETRECORD_EMPTY"));
}

TEST_F(AccountsTest, PushIdAndLogoutAnswerWithTheirMarkers) {
    const std::string gid = registerPlayer("alice");
    EXPECT_TRUE(
        signedPost("postospid_T2.php", {{"username", "alice"}, {"GID", gid}, {"OSPID", "push-1"}}, {"GID"})
            .has("POSTOSPID"));
    EXPECT_TRUE(logout(gid).has("LOGOUT"));
    EXPECT_FALSE(logout("nobody-at-all").has("LOGOUT"));
}

TEST_F(AccountsTest, ConcurrentPlayersAreAllServed) {
    constexpr int kPlayers = 8;
    // Both vectors have their full size before the threads start, and each thread writes its own
    // element, so no lock is needed and nothing is reallocated under a running thread.
    std::vector<std::string> gids(kPlayers);
    std::vector<int> okBeats(kPlayers, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        // `i` is captured by value because the loop goes on changing it, and the rest by
        // reference. The vectors outlive the threads because all are joined below.
        threads.emplace_back([&, i] {
            const std::string name = "player" + std::to_string(i);
            gids[i] = registerPlayer(name);
            for (int k = 0; k < 10; ++k)
                okBeats[i] += heartbeat(gids[i]).has("POSTUPDATETIME") ? 1 : 0;
            // The scores differ by player (0, 10, 20 up to 70), so results stored under the wrong
            // account show up in field 20.
            postScore(gids[i], "CH", i, i * 10);
        });
    }
    for (auto& t : threads)
        t.join();
    // Reads the results after the joins, when no thread is writing any more.
    for (int i = 0; i < kPlayers; ++i) {
        EXPECT_EQ(okBeats[i], 10);
        const Answer a = login("player" + std::to_string(i), "secret1");
        ASSERT_TRUE(a.has("GETRECORD_OK"));
        EXPECT_EQ(a.num(0, 20), i * 10);
    }
}

// Looking up the name and adding the account must be one step on the server. If two requests could
// both look before either added, more than one would get "Done0".
TEST_F(AccountsTest, SimultaneousRegistrationsOfOneNameCreateOneAccount) {
    constexpr int kTries = 8;
    std::vector<std::string> statuses(kTries);
    std::vector<std::thread> threads;
    for (int i = 0; i < kTries; ++i)
        threads.emplace_back([&, i] {
            // Odd threads send "Racer" and even ones "racer", so the race also covers names that
            // differ only in case.
            const Answer a = signedPost("createrecord_T3.php",
                                        {{"username", i % 2 ? "Racer" : "racer"},
                                         {"password", "pw" + std::to_string(100 + i)},
                                         {"email", "r@x.io"},
                                         {"country", "Japan"},
                                         {"gender", "Male"},
                                         {"birthday", "01/01/90"},
                                         {"imagepicked", "0"}},
                                        {"country"});
            // A reply without records stores its body instead, which matches neither expected
            // word, so a failed request makes the counts below fall short of 1 and 7.
            statuses[i] = a.records.empty() ? a.body : a.at(0, 0);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Done0"), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Existing"), kTries - 1);
}

} // namespace
} // namespace webtest
