// Data outliving a stop/start and a new server on the same database file,
// the seed file, and what the database file may not contain.
#include <fstream>
#include <iterator>

#include "peers/webserver/database.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

// Binary mode keeps the bytes as they are on disk, zero bytes included, so a search over a
// database file is exact. A file that can't be opened gives an empty string.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using PersistenceTest = WebServerTest;

TEST_F(PersistenceTest, StopAndStartServeTheSameDataOnTheSamePort) {
    const std::string gid = registerPlayer("alice");
    postScore(gid, "CH", 1, 8);
    // Port and root are copied before the stop, so the later checks compare with what the first
    // run used.
    const int port = server->port();
    const std::string root = server->root();
    server->stop();
    EXPECT_FALSE(server->running());
    EXPECT_EQ(postRaw(root, std::string(kProd) + "postlogout.php", "GID=x").status, 0); // nobody listens
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;
    EXPECT_TRUE(server->running());
    EXPECT_EQ(server->port(), port);
    const Answer a = login("alice", "secret1");
    ASSERT_TRUE(a.has("GETRECORD_OK"));
    EXPECT_EQ(a.num(0, 20), 8);
}

// The player's data is written by one server and read back by another that shares nothing with it
// but the file at dbPath.
TEST_F(PersistenceTest, FileDatabaseSurvivesANewServerAndKeepsNoClearPassword) {
    TempFolder dir;
    options.dbPath = (dir / "web.db").string();
    startServer();
    const std::string gid = registerPlayer("alice", "Zq7-unusual-pw");
    postScore(gid, "CH", 2, 9);
    postBest(gid, "1_1_3@");
    heartbeat(gid);
    // Destroying the server ends its use of the database, so the files are read in their final
    // state and the next server starts from disk alone.
    server.reset();

    // Recent writes may still sit in the write-ahead log, so it is searched too. SQLite normally
    // deletes it when the last connection closes, hence the check that it exists.
    for (const char* file : {"web.db", "web.db-wal"}) {
        if (!std::filesystem::exists(dir / file)) continue;
        const std::string bytes = readAll(dir / file);
        EXPECT_EQ(bytes.find("Zq7-unusual-pw"), std::string::npos) << file;
        // The base64 form is searched as well, since a password merely encoded would pass the
        // plain text search.
        EXPECT_EQ(bytes.find(base64("Zq7-unusual-pw")), std::string::npos) << file;
    }

    startServer();
    const Answer a = login("alice", "Zq7-unusual-pw");
    ASSERT_TRUE(a.has("GETRECORD_OK")) << a.body;
    EXPECT_EQ(a.at(0, 0), gid);
    // The best record "1_1_3@" holds one entry worth 3, and the 9 below is the score posted before
    // the restart.
    EXPECT_EQ(a.num(0, 6), 3);
    EXPECT_EQ(a.num(0, 20), 9);
    EXPECT_EQ(a.at(0, 18), "In");
    EXPECT_EQ(a.num(0, 17), webserver::serverSeconds(kStartUnix));
}

// Dropping session_open turns the file into one of the older layout, which the next start has to
// upgrade. Alice has sent a heartbeat and bob has not, so the upgrade must tell them apart by the
// data that is left.
TEST_F(PersistenceTest, ADatabaseFromBeforeSessionsKeepsItsPresentPlayersLoggedOn) {
    TempFolder dir;
    options.dbPath = (dir / "web.db").string();
    startServer();
    const std::string present = registerPlayer("alice");
    const std::string away = registerPlayer("bob");
    heartbeat(present);
    server.reset();
    {
        // The inner scope closes this direct connection before the server opens the file again.
        std::string error;
        auto db = webserver::Database::open(options.dbPath, &error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(db->exec("ALTER TABLE accounts DROP COLUMN session_open"));
    }

    startServer();
    // Five seconds separate the new heartbeats from the old one. Alice's stored time must move to
    // start + 5, while bob's heartbeat is answered normally but must not mark him present.
    clock->advance(5);
    ASSERT_TRUE(heartbeat(present).has("POSTUPDATETIME"));
    ASSERT_TRUE(heartbeat(away).has("POSTUPDATETIME"));
    EXPECT_EQ(login("alice", "secret1").num(0, 17), webserver::serverSeconds(kStartUnix) + 5);
    // The login answer shows the state before this login takes effect, so bob still reads "Out"
    // here and "In" only after one more heartbeat.
    EXPECT_EQ(login("bob", "secret1").at(0, 18), "Out");
    // Logging on opens bob's session as usual.
    ASSERT_TRUE(heartbeat(away).has("POSTUPDATETIME"));
    EXPECT_EQ(login("bob", "secret1").at(0, 18), "In");
}

TEST_F(PersistenceTest, SeedSetsLimitsAndAiAccountsOnce) {
    TempFolder dir;
    {
        std::ofstream seed(dir / "seed.json");
        seed << R"({"rankShowQty": 35, "virtualRoomAllow": 9,
                   "tips": [{"time": 100, "text": "Keep your elbow in"}],
                   "virtualRooms": ["Court 1"],
                   "countries": [{"name": "Atlantis", "iso2": "XA"}],
                   "aiAccounts": [{"username": "HoopBot", "password": "bot-pass", "country": "Atlantis"}]})";
    }
    options.dbPath = (dir / "web.db").string();
    options.seedFile = (dir / "seed.json").string();
    startServer();
    Answer bot = login("HoopBot", "bot-pass");
    ASSERT_TRUE(bot.has("GETRECORD_OK")) << bot.body;
    // The account names its country in words, and "XA" comes from the seed's own countries list,
    // so that list must be known when the account is made.
    EXPECT_EQ(bot.at(0, 2), "XA");
    const Answer beat = heartbeat(bot.at(0, 0));
    EXPECT_EQ(beat.num(0, 4), 9);
    EXPECT_EQ(beat.num(0, 5), 35);

    // Seeding again on the same database keeps the one account.
    startServer();
    // An unchanged id shows that the second start found the account and did not replace it, which
    // would cut the bot off from its stored data.
    EXPECT_EQ(login("HoopBot", "bot-pass").at(0, 0), bot.at(0, 0));
    // Names clash without regard to case: "hoopbot" is taken because "HoopBot" exists.
    EXPECT_EQ(signedPost("createrecord_T3.php",
                         {{"username", "hoopbot"},
                          {"password", "secret1"},
                          {"email", "e@x.io"},
                          {"country", "Japan"},
                          {"gender", "Male"},
                          {"birthday", "01/01/90"},
                          {"imagepicked", "0"}},
                         {"country"})
                  .at(0, 0),
              "Existing");
}

TEST(WebServerStart, RefusesAMissingKeyABadSeedAndATakenPort) {
    std::string error;
    webserver::WebServer noKey(webserver::Options{});
    EXPECT_FALSE(noKey.start(&error));
    EXPECT_NE(error.find("key"), std::string::npos);

    TempFolder dir;
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before a server reads it. Its JSON is well formed but "text" is a number.
    std::ofstream(dir / "bad.json") << "{\"tips\": [{\"text\": 5}]}";
    for (const std::string& seed : {(dir / "bad.json").string(), (dir / "missing.json").string()}) {
        webserver::Options o;
        o.key = kKey;
        o.seedFile = seed;
        webserver::WebServer s(o);
        // Clearing the text keeps a message from an earlier failed start from satisfying the
        // search below.
        error.clear();
        EXPECT_FALSE(s.start(&error)) << seed;
        EXPECT_NE(error.find("seed"), std::string::npos) << error;
    }

    webserver::Options unwritable;
    unwritable.key = kKey;
    // SQLite creates a missing file but not a missing folder, so this path can't be opened.
    unwritable.dbPath = (dir / "no-such-folder" / "web.db").string();
    webserver::WebServer noDb(unwritable);
    EXPECT_FALSE(noDb.start(&error));

    webserver::Options o;
    o.key = kKey;
    webserver::WebServer first(o);
    ASSERT_TRUE(first.start());
    // The port is read after start(), when the first server already holds it.
    o.port = first.port();
    webserver::WebServer second(o);
    EXPECT_FALSE(second.start(&error));
    EXPECT_FALSE(second.running());
}

} // namespace
} // namespace webtest
