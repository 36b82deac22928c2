// Shot records: the entries the games write read back the same, malformed
// pieces are skipped, and the replay adds an entry once, in its own stage,
// at the first frame past its time.
#include <gtest/gtest.h>

#include <clocale>

#include "modes/shot_record.h"

namespace {

using modes::ParseShotRecord;

TEST(ShotRecord, EntriesTheGamesWriteReadBackTheSame) {
    std::string record;
    // The times include values that don't fit a short decimal, such as 59.99999, so writing too
    // few digits would show up as a different float when read back.
    const cls_BestACProcess written[] = {{1, 0.0333333f, 2, false}, {1, 52.6f, 3, false},
                                         {2, 10.5f, 2, false},      {4, 59.99999f, 3, false},
                                         {0, 7.2f, 1, false},       {0, 1234.567f, 1, false}};
    for (const auto& e : written)
        modes::AppendShotEntry(record, e.nStage, e.fTime, e.nScore);
    // Thirteen characters cover the first entry without its closing "@".
    EXPECT_EQ(record.substr(0, 13), "1_0.0333333_2");
    std::vector<cls_BestACProcess> back;
    ASSERT_EQ(ParseShotRecord(record, back), 6);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].nStage, written[i].nStage);
        EXPECT_EQ(back[i].fTime, written[i].fTime) << "to the bit, entry " << i;
        EXPECT_EQ(back[i].nScore, written[i].nScore);
        EXPECT_FALSE(back[i].bDone);
    }
}

TEST(ShotRecord, ARegionalDecimalCommaChangesNeitherWritingNorReading) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text that the returned
    // pointer leads to.
    std::string saved = old ? old : "C";
    // A failed setlocale changes nothing, so the test can be skipped here without restoring
    // anything.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
    std::string record;
    modes::AppendShotEntry(record, 1, 10.5f, 2);
    std::vector<cls_BestACProcess> back;
    int n = ParseShotRecord("1_10.5_2@1_10,5_2@", back);
    // The old locale comes back before the checks, since a failing ASSERT leaves the function and
    // would otherwise pass the German locale on to later tests.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(record, "1_10.5_2@");
    // The piece with the comma is dropped whole, not read as 10 s.
    ASSERT_EQ(n, 1) << "only the \".\" form reads";
    EXPECT_EQ(back[0].fTime, 10.5f);
}

TEST(ShotRecord, MalformedPiecesAreSkippedAndTheRestIsUsed) {
    struct Case {
        const char* record;
        int entries;
    } cases[] = {
        {"", 0},
        {"1_10.5_2", 0}, // no "@" at all
        {"1_10.5_2@", 1},
        {"1_10.5_2@garbage@2_3_3@", 2},     // a piece without "_"
        {"1_10.5@1_2_2@", 1},               // two parts only
        {"1_10.5_2_extra_parts@", 1},       // parts beyond the third are ignored
        {"x_10.5_2@1_y_2@1_2_z@1_2_2@", 1}, // parts that are not numbers
        {"@@@", 0},
        {"1_1e400_2@1_nan_2@1_inf_2@", 0},
        {"99999999999_1_2@", 0},                   // stage beyond 32 bits
        {"1_1_1433333331@1_2_0@-1_2_2@1_2_3@", 1}, // points other than 1 to 3, a negative stage
        {"1_2_3@tail without at", 1},              // text after the last "@" is a piece like any
        {"1_2_3@4_5_2", 2},
    };
    for (const auto& c : cases) {
        // The list starts with one stale entry, so the size check shows that parsing replaces the
        // content even when no piece is valid.
        std::vector<cls_BestACProcess> out{{9, 9, 9, true}};
        EXPECT_EQ(ParseShotRecord(c.record, out), c.entries) << c.record;
        EXPECT_EQ(out.size(), static_cast<size_t>(c.entries)) << "the list is replaced: " << c.record;
    }
}

TEST(ShotRecord, ArcadeReplayAddsAnEntryOnceInItsStagePastItsTime) {
    std::vector<cls_BestACProcess> list;
    ParseShotRecord("1_10.5_2@1_10.5_3@2_5_2@", list);
    // The clock adds 1/30 s per frame and gathers rounding errors, so the test finds the first
    // frame past 10.5 s itself instead of fixing a frame number.
    float t = 0;
    int total = 0;
    int dueAt = -1, firstPast = -1;
    for (int frame = 0; frame < 60 * 30; ++frame, t += 1.0f / 30) {
        // Each call returns only the points that became due in it and marks those entries done.
        // Adding up the results therefore gives each entry once.
        auto r = modes::ReplayArcade(list, 1, t);
        if (r.points && dueAt < 0) dueAt = frame;
        if (t > 10.5f && firstPast < 0) firstPast = frame;
        total += r.points;
    }
    EXPECT_EQ(total, 5) << "both stage-1 entries, once each";
    EXPECT_EQ(dueAt, firstPast) << "the first frame whose time exceeds 10.5 s";
    // Also rules out that both frame numbers are still -1, in which case the comparison above
    // would pass without anything having been replayed.
    EXPECT_GT(firstPast, 300);
    EXPECT_FALSE(list[2].bDone) << "the stage-2 entry waits for stage 2";
    // The time must be exceeded, not just reached. The entry isn't marked done by this call, so
    // the next one at 5.01 s still delivers it.
    EXPECT_EQ(modes::ReplayArcade(list, 2, 5.0f).points, 0) << "not at exactly its time";
    EXPECT_EQ(modes::ReplayArcade(list, 2, 5.01f).points, 2);
    EXPECT_EQ(modes::ReplayArcade(list, 2, 60).points, 0);
}

TEST(ShotRecord, SingleBallReplayFollowsTheTotalTimeWhateverTheStage) {
    std::vector<cls_BestACProcess> list;
    // The entries are out of time order and one has stage 5: neither keeps an entry from being
    // replayed.
    ParseShotRecord("0_7.2_1@0_3_1@5_9_1@", list);
    // At exactly 7.2 s that entry isn't due yet. It follows alone at 7.21 s, because the one at 3
    // s is already done.
    EXPECT_EQ(modes::ReplaySingleBall(list, 7.2f).points, 1) << "only the entry at 3 s";
    auto r = modes::ReplaySingleBall(list, 7.21f);
    EXPECT_EQ(r.points, 1);
    EXPECT_EQ(r.entries, 1);
    EXPECT_EQ(modes::ReplaySingleBall(list, 100).points, 1);
    // By now all three have been replayed, so however late the time, no entry is left.
    EXPECT_EQ(modes::ReplaySingleBall(list, 200).entries, 0);
}

} // namespace
