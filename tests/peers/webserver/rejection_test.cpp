// Requests the server must refuse without storing anything, and outside text
// that must be stored as text, never run as SQL.
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

// Stores a CH score of 3/4 before each test. The requests built by scoreFields carry 30/40 by
// default, so one that got through would show in the logon record.
class RejectionTest : public WebServerTest {
protected:
    void SetUp() override {
        WebServerTest::SetUp();
        gid = registerPlayer("alice");
        ASSERT_EQ(postScore(gid, "CH", 3, 4).at(0, 0), "Done0");
    }

    // The order of the fields matters: a test below changes Type by its index, 2.
    Fields scoreFields(const std::string& last = "30") const {
        return {{"username", "alice"}, {"GID", gid}, {"Type", "CH"}, {"last", last}, {"high", "40"}};
    }
    // Adds a correct hash over the id and the player's current session, so that whatever the
    // caller spoiled in the fields is what the server has to refuse. The lookup with at() throws
    // if the player has no session.
    std::string signedScoreBody(Fields f) const {
        f.emplace_back("hash", appHash({gid}));
        f.emplace_back("session", sessions.at(gid));
        return encodeForm(f);
    }
    std::string gid;
};

TEST_F(RejectionTest, MalformedOrUnsignedRequestsGetNoMarkerAndStoreNothing) {
    const std::string score = std::string(kProd) + "postscore_T3.php";
    const std::string beat = std::string(kProd) + "postupdatetime_T5.php";
    // Written out as raw text without a hash, so that the heartbeat cases can leave it off or
    // append a bad one.
    const std::string beatFields =
        "GID=" + gid + "&ACH_Data=x&nSpecType0=0&nSpecType1=&OL_Server=0&OL_RoomID=&OL_Status=";
    Fields dup = scoreFields();
    dup.emplace_back("last", "31");
    Fields longType = scoreFields();
    longType[2].second = "CHCHCHCHC";
    Fields padded = scoreFields();
    // 70 * 1024 is 71,680 bytes of padding in one field, enough for the server to refuse the body
    // by its size.
    padded.emplace_back("pad", std::string(70 * 1024, 'p'));

    struct Case {
        const char* what;
        int status;
        std::string path;
        std::string body;
        // Cases that leave this out are sent as an ordinary form; the multipart case replaces it.
        std::string contentType = "application/x-www-form-urlencoded";
    };
    // The status tells the kind of refusal: 400 for a request that cannot be read, 403 for a wrong
    // signature, 404 for a path that is not served, 413 for size and 415 for the content type.
    // 4294967296 is 2^32, which would become 0 if just its low 32 bits were kept. In %G1 the G is
    // no hex digit, and the bytes FF and FE cannot occur in UTF-8.
    const Case cases[] = {
        {"wrong key", 403, score, encodeForm(scoreFields()) + "&hash=" + appHash({gid}, "wrongKey1")},
        {"hash of another value", 403, score, encodeForm(scoreFields()) + "&hash=" + appHash({"alice"})},
        {"upper-case hash", 403, score,
         [&] {
             // The same digest in capitals has to fail, so the comparison is case-sensitive. The
             // cast to unsigned char is needed because toupper is undefined for negative values.
             std::string h = appHash({gid});
             for (auto& ch : h)
                 ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             return encodeForm(scoreFields()) + "&hash=" + h;
         }()},
        {"no hash", 400, score, encodeForm(scoreFields())},
        {"missing field", 400, score,
         "username=alice&GID=" + gid + "&Type=CH&high=40&hash=" + appHash({gid})},
        {"duplicate field", 400, score, signedScoreBody(dup)},
        {"not an integer", 400, score, signedScoreBody(scoreFields("30abc"))},
        {"integer beyond 32 bits", 400, score, signedScoreBody(scoreFields("4294967296"))},
        {"bad escape", 400, score, signedScoreBody(scoreFields()) + "&x=%G1"},
        {"invalid UTF-8", 400, score, signedScoreBody(scoreFields()) + "&x=%FF%FE"},
        {"empty pair", 400, score, signedScoreBody(scoreFields()) + "&"},
        {"field too long", 413, score, signedScoreBody(longType)},
        {"oversized body", 413, score, signedScoreBody(padded)},
        {"unknown script", 404, std::string(kProd) + "postscore_T9.php", signedScoreBody(scoreFields())},
        {"outside the bases", 404, "app_db/postscore_T3.php", signedScoreBody(scoreFields())},
        {"dot segments", 404, std::string(kProd) + "..%2Fvornet%2Fpostscore_T3.php",
         signedScoreBody(scoreFields())},
        {"multipart", 415, score, "--b\r\nContent-Disposition: form-data; name=\"GID\"\r\n\r\nx\r\n--b--\r\n",
         "multipart/form-data; boundary=b"},
        {"heartbeat without hash", 400, beat, beatFields},
        {"heartbeat with a bad hash", 403, beat, beatFields + "&hash=" + std::string(64, '0')},
        {"heartbeat of another id", 403, beat, beatFields + "&hash=" + appHash({"someone"})},
    };
    for (const auto& c : cases) {
        // Sent through postRaw because the body and path must reach the server exactly as written,
        // bad escapes included.
        const Answer a = postRaw(server->root(), c.path, c.body, c.contentType);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        // Looks for the markers of all scripts, not just the one called, since the client takes a
        // marker as the sign of an answer.
        for (const auto& marker : allMarkers())
            EXPECT_FALSE(a.has(marker)) << c.what << ": " << a.body;
    }
    // The logon record shows that nothing got through: the scores are the 3/4 from SetUp, and the
    // player is still "Out" because no heartbeat was accepted.
    const Answer a = login("alice", "secret1");
    EXPECT_EQ(a.num(0, 19), 3);
    EXPECT_EQ(a.num(0, 20), 4);
    EXPECT_EQ(a.num(0, 17), 0);
    EXPECT_EQ(a.at(0, 18), "Out");
    // The same server still answers a good request on a fresh connection.
    EXPECT_EQ(postScore(gid, "CH", 30, 40).at(0, 0), "Done0");
}

TEST_F(RejectionTest, UnsignedRegistrationCreatesNoAccount) {
    const Fields f = {{"username", "mallory"}, {"password", "secret1"}, {"email", "m@x.io"},
                      {"country", "Japan"},    {"gender", "Male"},      {"birthday", "01/01/90"},
                      {"imagepicked", "0"}};
    EXPECT_EQ(post("createrecord_T3.php", f).status, 400);
    Fields wrong = f;
    // Registration is signed over the country. This hash is made with the right key but over
    // Germany while the form says Japan, so it gets 403, where the form without a hash got 400.
    wrong.emplace_back("hash", appHash({"Germany"}));
    EXPECT_EQ(post("createrecord_T3.php", wrong).status, 403);
    EXPECT_TRUE(login("mallory", "secret1").has("GETRECORD_EMPTY"));
}

TEST_F(RejectionTest, SqlMetacharactersInEveryFieldAreStoredAsText) {
    registerPlayer("bob");
    // Besides the quote and the comment dashes, the name holds %, _ and a backslash, which have a
    // meaning in LIKE patterns.
    const std::string name = "Bo\" OR 1 --%_\\";
    const std::string pw = "x\") OR 1 --";
    const std::string email = "a'); DROP TABLE accounts;--@x.io";
    const std::string country = "Robert'); DELETE FROM scores;--";
    const std::string gender = "' OR '1'='1";
    const std::string birthday = "\";--";
    const Answer reg = signedPost("createrecord_T3.php",
                                  {{"username", name},
                                   {"password", pw},
                                   {"email", email},
                                   {"country", country},
                                   {"gender", gender},
                                   {"birthday", birthday},
                                   {"imagepicked", "0"}},
                                  {"country"});
    ASSERT_EQ(reg.at(0, 0), "Done0") << reg.body;
    const std::string id = reg.at(0, 1);

    // If this text ran as SQL it would set the presence to "Out". The heartbeat itself sets it to
    // "In", so the check of field 18 below tells the two apart.
    const std::string sql = "'; UPDATE accounts SET presence='Out'; --";
    ASSERT_TRUE(heartbeat(id, sql).has("POSTUPDATETIME"));
    ASSERT_TRUE(
        signedPost(
            "postachieve.php",
            {{"GID", id}, {"Name", sql}, {"Region", "' OR 1"}, {"Type0", "1"}, {"Type1", "0"}, {"Pass", "1"}},
            {"GID"})
            .has("POSTACHIEVE"));
    ASSERT_TRUE(postScore(id, "CH", 5, 6).has("POSTSCORE"));
    // Ids that are SQL match no account, nor a session with a good token.
    for (const std::string& fake :
         std::vector<std::string>{"' OR '1'='1", "x' OR gid LIKE '%", "1; DROP TABLE accounts"}) {
        // Lends the made-up id a real token, so that the refusal rests on the id and not on a
        // missing session.
        sessions[fake] = sessions.at(id);
        EXPECT_EQ(logout(fake).status, 403);
        EXPECT_EQ(postScore(fake, "CH", 99, 99).status, 403);
        EXPECT_TRUE(signedPost("getachieve.php", {{"GID", fake}, {"Type", "0"}}, {"GID"}).records.empty());
    }

    const Answer a = login(name, pw);
    ASSERT_TRUE(a.has("GETRECORD_OK")) << a.body;
    EXPECT_EQ(a.at(0, 0), id);
    EXPECT_EQ(a.at(0, 1), email);
    EXPECT_EQ(a.at(0, 12), birthday);
    EXPECT_EQ(a.at(0, 18), "In");
    EXPECT_EQ(a.at(0, 21), country);
    EXPECT_EQ(a.at(0, 22), gender);
    // The 6 comes from this player's own post. A made-up id that matched this row would have left
    // 99 here, and one that matched every row would also have changed alice's 4 below.
    EXPECT_EQ(a.num(0, 20), 6);
    // Everyone else is untouched.
    EXPECT_EQ(login("alice", "secret1").num(0, 20), 4);
    EXPECT_TRUE(login("bob", "secret1").has("GETRECORD_OK"));
    // The OR inside the name must not let a wrong password through.
    EXPECT_TRUE(login("Bo\" OR 1 --%_\\", "anything").has("GETRECORD_EMPTY"));
    // The password is right but the name is a bare %, which would match the account if names were
    // compared as patterns.
    EXPECT_TRUE(login("%", pw).has("GETRECORD_EMPTY"));
}

} // namespace
} // namespace webtest
