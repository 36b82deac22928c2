/*
 * Keeps command texts in a pool whose slots are reused in place: the stage says whether a slot
 * waits, the identifier says in which order. Add numbers a text above those still waiting, so
 * SendNormal can restore arrival order by sorting, whichever slot was free. Build must run first,
 * since Add finds no free slot in an empty pool and refuses.
 */
#include "device/send_buffer.h"

#include <algorithm>
#include <array>

namespace hoop {

void SendBuffer::Build() {
    if (pool_.size() == kSendBuffSlots) return;
    pool_.assign(kSendBuffSlots, cls_SendBuff{});
}

bool SendBuffer::Add(std::string_view text) {
    if (linkStatus_ <= 0 || text.find('$') == std::string_view::npos) return false;
    // Starting from -1 gives the first text of an idle queue identifier 0; with 0 and 1 waiting,
    // the next gets 2.
    int32_t highest = -1;
    for (const auto& slot : pool_)
        if (slot.nStage == 1) highest = std::max(highest, slot.nID);
    auto free = std::find_if(pool_.begin(), pool_.end(), [](const cls_SendBuff& s) { return s.nStage == 0; });
    if (free == pool_.end()) return false;
    free->nID = highest + 1;
    free->sSendText.assign(text);
    free->nStage = 1;
    return true;
}

void SendBuffer::SendNormal(CommandWriter& writer) {
    if (errorCount_ > kErrorLimit) return;

    // Waiting slots in ascending identifier order, without touching the heap.
    std::array<uint8_t, kSendBuffSlots> order{};
    size_t waiting = 0;
    for (size_t i = 0; i < pool_.size() && waiting < order.size(); ++i)
        if (pool_[i].nStage == 1) order[waiting++] = static_cast<uint8_t>(i);
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(waiting),
              [&](uint8_t a, uint8_t b) { return pool_[a].nID < pool_[b].nID; });

    // The limit is tested on entry only, so a pass that has begun goes on past it.
    for (size_t k = 0; k < waiting; ++k) {
        cls_SendBuff& slot = pool_[order[k]];
        if (writer.SendString(slot.sSendText)) {
            slot.sSendText = "none";
            slot.nID = -1;
            slot.nStage = 0;
            errorCount_ = 0;
            return;
        }
        ++errorCount_;
        if (errorCount_ > kErrorLimit) linkStatus_ = -1;
        writer.LogLine("Err " + std::to_string(errorCount_));
    }
}

void SendBuffer::Reset() {
    for (auto& slot : pool_)
        slot.nStage = 0;
}

void SendBuffer::ClearRepeat() {
    for (auto& slot : pool_)
        if (slot.nStage == 2) slot.nStage = 0;
}

int SendBuffer::RemainCount() const {
    return static_cast<int>(
        std::count_if(pool_.begin(), pool_.end(), [](const cls_SendBuff& s) { return s.nStage != 0; }));
}

} // namespace hoop
