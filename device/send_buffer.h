// The confirmed command queue: a fixed pool of 30 slots holding command texts
// for the hoop in order of arrival. A text leaves its slot only once a write
// of it counts as confirmed; a long run of unconfirmed writes freezes the
// queue and marks the hoop as lost. Engine-free: the owner supplies the write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hoop {

// One slot of the pool.
struct cls_SendBuff {
    int32_t nStage = 0;    // 0 free, 1 waiting for delivery, 2 set aside for a repeat
    std::string sSendText; // the command; "none" after delivery
    int32_t nID = -1;      // arrival order while waiting; -1 after delivery
};

inline constexpr size_t kSendBuffSlots = 30;
// More unconfirmed writes in a row than this freeze the queue.
inline constexpr int32_t kErrorLimit = 100;

// What a delivery pass needs from the queue's owner.
class CommandWriter {
public:
    // Writes one text to the hoop; true when it counts as delivered.
    virtual bool SendString(const std::string& value) = 0;
    virtual void LogLine(std::string_view line) = 0;

protected:
    ~CommandWriter() = default;
};

// The queue's rules, working in place on fields its owner keeps (the pool,
// the count of unconfirmed writes and the link status), so the owner can show
// them under their own names.
class SendBuffer {
public:
    SendBuffer(std::vector<cls_SendBuff>& pool, int32_t& errorCount, int32_t& linkStatus)
        : pool_(pool), errorCount_(errorCount), linkStatus_(linkStatus) {}

    // Creates the 30 free slots; a pool that already has them is left alone.
    void Build();
    // Offers a text. Refused (false) while the link status is 0 or below, for
    // a text without "$", and when all 30 slots are waiting.
    bool Add(std::string_view text);
    // One delivery pass: every waiting text is written once, lowest
    // identifier first, until one counts as delivered. Does nothing while
    // the error count is above the limit.
    void SendNormal(CommandWriter& writer);
    // Frees every slot; texts and identifiers stay, the error count too.
    void Reset();
    // Frees the slots set aside for a repeat (stage 2).
    void ClearRepeat();
    // Slots that are not free.
    int RemainCount() const;

private:
    std::vector<cls_SendBuff>& pool_;
    int32_t& errorCount_;
    int32_t& linkStatus_;
};

} // namespace hoop
