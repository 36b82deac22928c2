/*
 * Drives hoop::SendBuffer on a pool, an error count and a connection status that the fixture owns,
 * so tests can change and inspect the shared state directly. Add gives a text a free slot and the
 * next identifier; SendNormal writes waiting texts in identifier order through a CommandWriter. A
 * confirmed write frees its slot and ends the pass, an unconfirmed one stays and raises the error
 * count. Past 100 errors the status becomes -1 and later passes write nothing. Build has to come
 * before the first Add, which SetUp sees to.
 */
#include "device/send_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Records every write; `confirmed` decides what the next writes report.
struct RecordingWriter : hoop::CommandWriter {
    std::vector<std::string> written;
    std::vector<std::string> log;
    // False by default, so an untouched writer leaves each text waiting and costs one error per
    // write.
    bool confirmed = false;
    bool SendString(const std::string& value) override {
        written.push_back(value);
        return confirmed;
    }
    void LogLine(std::string_view line) override { log.emplace_back(line); }
};

class SendBufferTest : public ::testing::Test {
protected:
    void SetUp() override { queue.Build(); }
    // Looks at waiting slots (stage 1) only. The -100 for a missing text differs from the -1 that
    // a free slot carries.
    int waitingId(const std::string& text) const {
        for (const auto& s : pool)
            if (s.nStage == 1 && s.sSendText == text) return s.nID;
        return -100;
    }

    // The queue works on these three in place, and they are declared before it so that they exist
    // when it is constructed.
    std::vector<hoop::cls_SendBuff> pool;
    int32_t errorCount = 0;
    int32_t status = 2;
    hoop::SendBuffer queue{pool, errorCount, status};
    RecordingWriter writer;
};

TEST_F(SendBufferTest, PoolStartsWithThirtyFreeSlotsAndIsBuiltOnce) {
    ASSERT_EQ(pool.size(), 30u);
    for (const auto& s : pool) {
        EXPECT_EQ(s.nStage, 0);
        EXPECT_EQ(s.nID, -1);
        EXPECT_EQ(s.sSendText, "");
    }
    queue.Add("$END?");
    // A second Build must not wipe the text already waiting.
    queue.Build();
    EXPECT_EQ(queue.RemainCount(), 1);
}

TEST_F(SendBufferTest, OnePassWritesEveryWaitingTextInOrderUntilOneIsConfirmed) {
    for (const char* t : {"$TIM,5?", "$SCO,1,0?", "$SCO,2,0?"})
        queue.Add(t);
    EXPECT_EQ(waitingId("$TIM,5?"), 0);
    EXPECT_EQ(waitingId("$SCO,1,0?"), 1);
    EXPECT_EQ(waitingId("$SCO,2,0?"), 2);

    queue.SendNormal(writer);
    EXPECT_EQ(writer.written, (std::vector<std::string>{"$TIM,5?", "$SCO,1,0?", "$SCO,2,0?"}));
    EXPECT_EQ(errorCount, 3);
    EXPECT_EQ(writer.log, (std::vector<std::string>{"Err 1", "Err 2", "Err 3"}));

    writer.written.clear();
    writer.confirmed = true;
    queue.SendNormal(writer);
    EXPECT_EQ(writer.written, (std::vector<std::string>{"$TIM,5?"})); // the pass ends at the first delivery
    // One confirmation clears the whole count, here from 3 to 0, although two texts still wait.
    EXPECT_EQ(errorCount, 0);
    EXPECT_EQ(queue.RemainCount(), 2);
    const auto delivered =
        std::find_if(pool.begin(), pool.end(), [](auto& s) { return s.sSendText == "none"; });
    ASSERT_NE(delivered, pool.end());
    EXPECT_EQ(delivered->nID, -1);
    EXPECT_EQ(delivered->nStage, 0);
}

TEST_F(SendBufferTest, OrderFollowsIdentifiersNotSlotPositions) {
    queue.Add("$A?");
    queue.Add("$B?");
    writer.confirmed = true;
    queue.SendNormal(writer); // A leaves slot 0
    queue.Add("$C?");         // C takes slot 0 with identifier 2
    EXPECT_EQ(waitingId("$C?"), 2);
    writer.confirmed = false;
    writer.written.clear();
    // By slot the order would be C, B; identifiers 1 and 2 give B, C.
    queue.SendNormal(writer);
    EXPECT_EQ(writer.written, (std::vector<std::string>{"$B?", "$C?"}));
}

TEST_F(SendBufferTest, IdentifiersRestartAtZeroOnceDrained) {
    queue.Add("$A?");
    queue.Add("$B?");
    writer.confirmed = true;
    queue.SendNormal(writer);
    // Two passes are needed, since each one ends at its first delivery.
    queue.SendNormal(writer);
    EXPECT_EQ(queue.RemainCount(), 0);
    queue.Add("$C?");
    EXPECT_EQ(waitingId("$C?"), 0);
}

TEST_F(SendBufferTest, TheThirtyFirstTextIsDropped) {
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(queue.Add("$TIM," + std::to_string(i) + "?"));
    EXPECT_FALSE(queue.Add("$TIM,30?"));
    EXPECT_EQ(queue.RemainCount(), 30);
    EXPECT_EQ(waitingId("$TIM,30?"), -100);
    EXPECT_EQ(waitingId("$TIM,29?"), 29);
}

TEST_F(SendBufferTest, RefusedWhileNotConnectedOrWithoutDollar) {
    for (int32_t s : {-2, -1, 0}) {
        status = s;
        EXPECT_FALSE(queue.Add("$END?")) << s;
    }
    status = 1;
    EXPECT_FALSE(queue.Add("END?"));
    EXPECT_EQ(queue.RemainCount(), 0);
    EXPECT_TRUE(queue.Add("$END?"));
}

TEST_F(SendBufferTest, MoreThanOneHundredUnconfirmedWritesFreezeTheQueueAndLoseTheHoop) {
    queue.Add("$TIM,88?");
    // The limit is passed only above 100: the hundredth failure leaves status 2, the next one sets
    // -1.
    for (int i = 0; i < 100; ++i)
        queue.SendNormal(writer);
    EXPECT_EQ(errorCount, 100);
    EXPECT_EQ(status, 2);
    queue.SendNormal(writer);
    EXPECT_EQ(errorCount, 101);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(writer.log.back(), "Err 101");

    writer.written.clear();
    writer.confirmed = true;
    for (int i = 0; i < 5; ++i)
        queue.SendNormal(writer);
    EXPECT_TRUE(writer.written.empty()); // frozen, however many wait
    EXPECT_EQ(queue.RemainCount(), 1);   // the text stays for later

    errorCount = 0; // the count is reset elsewhere
    queue.SendNormal(writer);
    EXPECT_EQ(writer.written, (std::vector<std::string>{"$TIM,88?"}));
}

TEST_F(SendBufferTest, TheLossInsideAPassStillWritesTheRemainingTexts) {
    queue.Add("$A?");
    queue.Add("$B?");
    // The first failure makes 101 and sets the status, the second makes 102. The limit holds back
    // a new pass, not one already under way.
    errorCount = 100;
    queue.SendNormal(writer);
    EXPECT_EQ(writer.written.size(), 2u);
    EXPECT_EQ(errorCount, 102);
    EXPECT_EQ(status, -1);
}

TEST_F(SendBufferTest, ResetFreesEverySlotButKeepsTextsIdsAndTheErrorCount) {
    queue.Add("$A?");
    queue.Add("$B?");
    queue.SendNormal(writer);
    // Only the stage is cleared, so the old texts stay readable in the pool but are not written
    // again, and numbering restarts at 0.
    queue.Reset();
    EXPECT_EQ(queue.RemainCount(), 0);
    EXPECT_EQ(errorCount, 2);
    EXPECT_EQ(pool[1].sSendText, "$B?");
    EXPECT_EQ(pool[1].nID, 1);
    writer.written.clear();
    queue.SendNormal(writer);
    EXPECT_TRUE(writer.written.empty());
    queue.Add("$C?");
    EXPECT_EQ(waitingId("$C?"), 0);
}

TEST_F(SendBufferTest, ClearRepeatFreesOnlySlotsSetAsideForARepeat) {
    queue.Add("$A?");
    pool[5].nStage = 2;
    pool[6].nStage = 2;
    // Stage 2 counts as remaining as well: one waiting text and two repeats make 3.
    EXPECT_EQ(queue.RemainCount(), 3);
    queue.ClearRepeat();
    EXPECT_EQ(queue.RemainCount(), 1);
    EXPECT_EQ(pool[0].nStage, 1);
}

} // namespace
