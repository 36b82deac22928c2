// Challenges and the ladder on the stand-in server: a challenge opened with
// the challenger's record is answered once by the challenged player alone,
// each side sees it from its own end, the won count follows; the opponents
// list, the friends filter, ladder entries and ladder challenges; and bad
// input that stores nothing.
#include <map>
#include <set>

#include "peers/webserver/scripts.h"
#include "peers/webserver/shot_record.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

// Each test drives a running web server through signed form posts and checks the reply by its tag,
// its HTTP status and its records, read as at(row, column). The helpers wrap one script each, so a
// test gives only the values it is about. Tests first register players and pass the returned ids
// on; the session id that open brings back in column 1 is what answer needs later. State lives in
// the server alone, so the order of posts within a test matters, and refused posts are checked by
// reading the state back afterwards.
class ChallengesTest : public WebServerTest {
protected:
    // Player a challenges b with a score and the record of the game behind it. Only the name and
    // info of a can be varied besides, which lets a test send hostile text in them and read it
    // back from b's side.
    Answer open(const std::string& a, const std::string& b, int score, const std::string& record,
                const std::string& nameA = "alice", const std::string& infoA = "0_x_na_na") {
        return signedPost("post_challenge_start.php",
                          {{"nGID", a},
                           {"OT_nGID", b},
                           {"ScoreA", std::to_string(score)},
                           {"NameA", nameA},
                           {"NameB", "bob"},
                           {"InfoA", infoA},
                           {"InfoB", "0_y_na_na"},
                           {"RegionA", "JP"},
                           {"PlayProcess", record}},
                          {"nGID"});
    }
    // The session id is passed as text, not as a number, so that a test can also send one that is
    // malformed.
    Answer answer(const std::string& b, const std::string& id, int score) {
        return signedPost(
            "post_challenge_end.php",
            {{"nGID", b}, {"SessionID", id}, {"ScoreB", std::to_string(score)}, {"RegionB", "US"}}, {"nGID"});
    }
    Answer info(const std::string& gid) {
        return signedPost("get_challenge_info.php", {{"GID", gid}}, {"GID"});
    }
    Answer won(const std::string& gid) { return signedPost("getofflinewin.php", {{"GID", gid}}, {"GID"}); }
    // With "none" in both filters every other player is listed. The friends filter is chosen
    // through the region, as "TTSel", and sel then carries the linked ids in base64.
    Answer others(const std::string& gid, const std::string& region = "none",
                  const std::string& sel = "none") {
        return signedPost("getplayerac_test.php", {{"GID", gid}, {"Region", region}, {"SelWhat", sel}},
                          {"GID"});
    }
    // An empty target leaves GIDTarget out of the form altogether, so one helper serves both the
    // plain entry scripts and the "_chall" scripts, which need a target.
    Answer ladder(const char* script, const std::string& gid, int score, const std::string& record,
                  const std::string& target = "") {
        Fields f{{"GID", gid}, {"Score", std::to_string(score)}, {"LDAC", record}};
        if (!target.empty()) f.emplace_back("GIDTarget", target);
        return signedPost(script, f, {"GID"});
    }
    // The reply holds the player's arcade ladder score in column 0 and the single-ball one in
    // column 1, with 0 where there is no entry.
    Answer ladderDone(const std::string& gid) {
        return signedPost("post_ladderdone.php", {{"GID", gid}}, {"GID"});
    }
};

TEST_F(ChallengesTest, AChallengeIsAnsweredOnceByTheChallengedPlayerAndEachSideSeesItsOwnEnd) {
    const std::string a = registerPlayer("alice"), b = registerPlayer("bob"), c = registerPlayer("carol");
    // Each piece of a record is stage_time_points closed by "@". Here the pieces give 2 and 3
    // points, which add up to the posted score of 5.
    Answer opened = open(a, b, 5, "1_10.5_2@1_40_3@");
    ASSERT_TRUE(opened.has("POSTCHALLSTART")) << opened.body;
    const std::string id = opened.at(0, 1);

    // Both ends are read before anyone answers, since the state in column 3 turns from "wait" to
    // "fin" with the answer.
    Answer forA = info(a), forB = info(b);
    ASSERT_TRUE(forA.has("GETCINFO_OK"));
    ASSERT_EQ(forA.records.size(), 1u);
    ASSERT_EQ(forB.records.size(), 1u);
    EXPECT_EQ(forA.at(0, 0), id);
    EXPECT_EQ(forA.at(0, 1), "To");
    EXPECT_EQ(forA.at(0, 2), b);
    EXPECT_EQ(forB.at(0, 1), "From");
    EXPECT_EQ(forB.at(0, 2), a);
    EXPECT_EQ(forB.at(0, 3), "wait");
    EXPECT_EQ(forB.at(0, 6), "alice");
    EXPECT_EQ(forB.at(0, 10), "1_10.5_2@1_40_3@") << "the challenger's record to replay";
    EXPECT_EQ(forB.records[0].size(), 15u);
    EXPECT_EQ(info(c).records.size(), 0u);

    // The refused answers carry 99, a score that would beat alice's 5. Had one been stored, bob's
    // own answer below would be turned away as a second one.
    EXPECT_EQ(answer(c, id, 99).status, 404) << "only the player it was sent to";
    EXPECT_EQ(answer(a, id, 99).status, 404) << "not the challenger either";
    // The clock is moved by hand, so the gap between the two times in columns 13 and 14 is exactly
    // 60 and does not depend on how fast the test runs.
    clock->advance(60);
    ASSERT_TRUE(answer(b, id, 7).has("POSTCHALLEND"));
    EXPECT_EQ(answer(b, id, 50).status, 409) << "only once";
    Answer done = info(a);
    EXPECT_EQ(done.at(0, 3), "fin");
    EXPECT_EQ(done.num(0, 4), 5);
    EXPECT_EQ(done.num(0, 5), 7) << "the first answer stands";
    EXPECT_EQ(done.num(0, 14) - done.num(0, 13), 60);
    // Bob's 7 beats alice's 5, so the finished challenge counts as won for him and not for her.
    EXPECT_EQ(won(b).num(0, 0), 1);
    EXPECT_EQ(won(a).num(0, 0), 0);
}

TEST_F(ChallengesTest, BadRecordsFieldsAndSessionsStoreNothing) {
    const std::string a = registerPlayer("alice"), b = registerPlayer("bob");
    // The last case is 50,176 digits without any "@". It would be a 400 if it were parsed, so the
    // 413 shows that the size is judged before the form of the record.
    struct Case {
        std::string record;
        int status;
    } cases[] = {
        {"1_10.5_2", 400}, // no "@"
        {"1_10.5@", 400},  // a malformed piece
        {"1_x_2@", 400},
        {"1_10.5_9@", 400}, // points beyond 3
        {std::string(49 * 1024, '1'), 413},
    };
    for (const auto& c : cases)
        EXPECT_EQ(open(a, b, 5, c.record).status, c.status) << c.record.substr(0, 20);
    // An empty record is accepted, as the good challenge further down shows, so the 400 here comes
    // from the two ids being equal and the 404 after it from the unknown opponent.
    EXPECT_EQ(open(a, a, 5, "").status, 400) << "a challenge to oneself";
    EXPECT_EQ(open(a, "ffffffffffffffff", 5, "").status, 404);
    // Written out in full because open has no way to pass a session of the test's choosing.
    EXPECT_EQ(signedPost("post_challenge_start.php",
                         {{"nGID", a},
                          {"OT_nGID", b},
                          {"ScoreA", "5"},
                          {"NameA", "a"},
                          {"NameB", "b"},
                          {"InfoA", "i"},
                          {"InfoB", "j"},
                          {"RegionA", "JP"},
                          {"PlayProcess", ""},
                          {"session", std::string(32, '0')}},
                         {"nGID"})
                  .status,
              403)
        << "another player's session";
    // SQL metacharacters are values like any other.
    const std::string evil = "x'); DROP TABLE challenges; --";
    Answer ok = open(a, b, 1, "", evil, evil);
    ASSERT_TRUE(ok.has("POSTCHALLSTART")) << ok.body;
    // An id that is not a number is a bad request (400), unlike a well-formed id the player may
    // not answer, which gives 404.
    EXPECT_EQ(answer(b, "1 OR 1=1", 3).status, 400);
    // Bob was the target of nearly all the refused posts above, so a single row in his list proves
    // that none of them left anything behind.
    Answer rows = info(b);
    ASSERT_EQ(rows.records.size(), 1u) << "only the good challenge";
    EXPECT_EQ(rows.at(0, 6), evil);
    EXPECT_EQ(rows.at(0, 8), evil);
}

TEST_F(ChallengesTest, OpponentsListOthersWithTheirBestGameAndFriendsOnlyThroughLinkedIds) {
    const std::string a = registerPlayer("alice"), b = registerPlayer("bob"), c = registerPlayer("carol");
    ASSERT_TRUE(postBest(b, "1_3_2@1_50_3@").has("POSTBESTAC"));
    // Carol's heartbeat must fall later than bob's last visit; without the step both could carry
    // the same time and the order of the list would not be settled.
    clock->advance(5);
    heartbeat(c);
    Answer list = others(a);
    ASSERT_TRUE(list.has("GETOTHER_OK")) << list.body;
    ASSERT_EQ(list.records.size(), 2u);
    EXPECT_EQ(list.at(0, 0), c) << "most recently seen first";
    EXPECT_EQ(list.at(1, 0), b);
    EXPECT_EQ(list.at(1, 1), "na");
    // Bob's best is the sum of his two pieces, 2 + 3 = 5.
    EXPECT_EQ(list.num(1, 4), 5);
    EXPECT_EQ(list.at(1, 5), "1_3_2@1_50_3@");
    EXPECT_EQ(list.at(1, 6), "bob");
    EXPECT_EQ(list.records[0].size(), 8u);

    EXPECT_EQ(others(a, "TTSel", base64("0")).records.size(), 0u) << "no linked accounts, no friends";
}

TEST_F(ChallengesTest, LadderEntriesRanksChallengesAgainstRealEntriesAndTheLadderState) {
    const std::string a = registerPlayer("alice"), b = registerPlayer("bob");
    Answer e = ladder("post_ladder_arcade.php", a, 30, "1_1_2@");
    ASSERT_TRUE(e.has("POSTLDAC")) << e.body;
    EXPECT_EQ(e.num(0, 1), 1);
    Answer sb = ladder("post_ladder_singleball.php", b, 12, "0_1_1@");
    ASSERT_TRUE(sb.has("POSTLDSB"));
    EXPECT_EQ(ladderDone(a).num(0, 0), 30);
    EXPECT_EQ(ladderDone(a).num(0, 1), 0);

    EXPECT_EQ(ladder("post_ladder_arcade_chall.php", b, 40, "1_1_2@", b).status, 400) << "oneself";
    EXPECT_EQ(ladder("post_ladder_arcade_chall.php", b, 40, "1_1_2@", "ffffffffffffffff").status, 404);
    // The target needs an entry in the ladder of the same kind: alice's arcade entry does not help
    // here.
    EXPECT_EQ(ladder("post_ladder_singleball_chall.php", b, 40, "0_1_1@", a).status, 404)
        << "alice has no single-ball entry";
    // Alice is a valid arcade target, so only the malformed record can be the reason for this
    // refusal.
    EXPECT_EQ(ladder("post_ladder_arcade_chall.php", b, 40, "bad", a).status, 400);
    ASSERT_TRUE(ladder("post_ladder_arcade_chall.php", b, 40, "1_1_2@", a).has("POSTLDACCHALL"));
    // The accepted challenge also became bob's own arcade entry. His single-ball score is still
    // 12, so the refused single-ball challenge with 40 changed nothing.
    EXPECT_EQ(ladderDone(b).num(0, 0), 40);
    EXPECT_EQ(ladderDone(b).num(0, 1), 12);
    EXPECT_EQ(ladder("post_ladder_arcade.php", a, 0, "").status, 400) << "a score of 0 is no entry";
}

TEST_F(ChallengesTest, DemoPlayersFillANewDatabaseOnceWithRecordsToReplay) {
    // The options are read when the server starts, so the one already running has to go before
    // they are changed. The database is a file because the second start at the end must find the
    // same data.
    server.reset();
    const auto db = std::make_shared<TempFolder>();
    options.dbPath = (*db / "web.db").string();
    options.demoPlayers = 12;
    startServer();
    const std::string me = registerPlayer("newcomer");
    Answer list = others(me);
    // The newcomer is registered too but is left out of his own list, which leaves the 12 demo
    // players.
    ASSERT_EQ(list.records.size(), 12u) << list.body;
    std::set<std::string> names;
    for (size_t i = 0; i < list.records.size(); ++i) {
        names.insert(list.at(i, 6));
        EXPECT_GT(list.num(i, 4), 50) << list.at(i, 6);
        EXPECT_EQ(webserver::shotRecordScore(list.at(i, 5)), list.num(i, 4)) << "the record gives the score";
    }
    EXPECT_EQ(names.size(), 12u);

    // The rankings of both game kinds list them.
    for (const char* kind : {"AC_High", "SB_High"}) {
        const Answer r = post("getrank_T3.php", {{"GID", me},
                                                 {"Region", "none"},
                                                 {"SelType", kind},
                                                 {"SelTypeTime", std::string(kind) + "Time"},
                                                 {"ShowQty", "20"},
                                                 {"hash", appHash({me})},
                                                 {"SelWhat", "none"}});
        // Up to 20 rows are asked for and 12 come, so the newcomer, who has no game yet, is not
        // ranked.
        ASSERT_EQ(r.records.size(), 12u) << kind << r.body;
        for (size_t i = 1; i < r.records.size(); ++i)
            EXPECT_GE(r.num(i - 1, 4), r.num(i, 4)) << kind;
    }
    // Both ladders: every entry's record is a game of its kind that gives its
    // score, below the player's best arcade game, and spread so that a
    // newcomer finds low scores to beat.
    std::map<std::string, std::int64_t> bestOf;
    // Best scores are keyed by player id, which is also column 0 of the ladder rows, so the two
    // lists can be matched whatever their order.
    for (size_t i = 0; i < list.records.size(); ++i)
        bestOf[list.at(i, 0)] = list.num(i, 4);
    for (const char* type : {"ARCADE", "SINGLEBALL"}) {
        const Answer l = signedPost("getrank_ladder.php", {{"GID", me}, {"SelType", type}}, {"GID"});
        ASSERT_EQ(l.records.size(), 12u) << type << l.body;
        const bool arcade = std::string(type) == "ARCADE";
        for (size_t i = 0; i < l.records.size(); ++i) {
            const std::string& record = l.at(i, 5);
            EXPECT_EQ(webserver::shotRecordScore(record), l.num(i, 6)) << type << " " << record;
            if (i > 0) {
                EXPECT_GE(l.num(i - 1, 6), l.num(i, 6));
            }
            float last = 0;
            int lastStage = 0;
            // Walks the record piece by piece. In "1_10.5_2@1_40_3@" the first "@" is at 8, which
            // gives stage 1, time 10.5 and 2 points, and the next piece starts at 9. The last
            // piece must end with "@" as well, since the step forward is taken from its position.
            for (size_t at = 0; at < record.size();) {
                const size_t end = record.find('@', at);
                const std::string entry = record.substr(at, end - at);
                const int stage = std::stoi(entry.substr(0, entry.find('_')));
                const float t = std::stof(entry.substr(entry.find('_') + 1));
                const int points = std::stoi(entry.substr(entry.rfind('_') + 1));
                if (arcade) {
                    EXPECT_TRUE(stage >= 1 && t < 60 && points == (t >= 45 ? 3 : 2)) << entry;
                    // Time must rise within a stage but may start over in a later one: 1_50_3
                    // followed by 2_4_2 is in order.
                    EXPECT_TRUE(stage > lastStage || (stage == lastStage && t > last)) << entry;
                } else {
                    // A single-ball game stays in stage 0 with one point a shot, and a gap of 3 or
                    // more ends it: after a shot at 10, one at 12.9 fits and one at 13 does not.
                    // The first shot is measured from 0.
                    EXPECT_TRUE(stage == 0 && points == 1 && t > last && t - last < 3) << entry;
                }
                last = t;
                lastStage = stage;
                at = end + 1;
            }
            if (arcade) {
                // Checked for arcade only, because the opponents list that filled bestOf gives
                // arcade scores.
                EXPECT_LT(l.num(i, 6), bestOf[l.at(i, 0)]) << l.at(i, 4);
            }
        }
        // Row 11 is the last of the 12 and, by the order checked above, the lowest.
        EXPECT_LT(l.num(11, 6), arcade ? 30 : 10) << "a low score to beat at the bottom";
    }
    EXPECT_FALSE(appAcceptsLogin(login("Aiko", "demo-player"))) << "demo players cannot log on";
    // The options still ask for 12 demo players, so a start that filled the database again would
    // show more than 12 here.
    server.reset();
    startServer();
    EXPECT_EQ(others(me).records.size(), 12u) << "a second start adds none";
}

} // namespace
} // namespace webtest
