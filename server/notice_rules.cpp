#include "server/notice_rules.h"

#include "server/reply_reader.h"

namespace server {

std::optional<NoticeFetch> readNoticeReply(std::string_view body, std::int32_t marker, MarkerRule rule,
                                           std::string* problem) {
    auto read = readRecords(body, {0});
    if (!read.problem.empty()) {
        if (problem) *problem = read.problem;
        return std::nullopt;
    }
    // Server times count from 2016 and are never negative: a negative seen
    // marker reads as 0, and a reply with a negative time is not used, so a
    // new item always moves the marker on.
    if (marker < 0) marker = 0;
    NoticeFetch out;
    out.items.reserve(read.records.size());
    std::int32_t moved = 0;
    for (size_t i = 0; i < read.records.size(); ++i) {
        auto& r = read.records[i];
        if (r.size() < 2) {
            if (problem) *problem = "record " + std::to_string(i) + ": no text";
            return std::nullopt;
        }
        const std::int32_t t = *r.integer(0);
        if (t < 0) {
            if (problem) *problem = "record " + std::to_string(i) + ": a time before 2016";
            return std::nullopt;
        }
        const bool newer = t > marker;
        if (newer) ++out.newCount;
        if (rule == MarkerRule::Largest ? t > moved : newer) moved = t;
        out.items.push_back({t, r.text(1)});
    }
    out.marker = moved != 0 ? moved : marker;
    return out;
}

} // namespace server
