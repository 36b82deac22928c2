/*
 * Stateless helpers that take plain values and return a decision or a new string, so calls may
 * come in any order.
 */
#include "app/tips/tips_rules.h"

#include <cctype>

namespace tips_rules {

bool needsRebuild(int type, int lastType, std::size_t size, int lastCount) {
    if (type == lastType) return false;
    // The signed cast lets a negative lastCount compare as a number instead of wrapping to a huge
    // unsigned one.
    return size != 0 && static_cast<long long>(size) != lastCount;
}

std::string placeholderTitle(int index) { return "Random item  #" + std::to_string(index); }

std::string itemTitle(std::string_view date, std::string_view content) {
    std::string t;
    t.reserve(date.size() + 3 + content.size());
    t.append(date).append(" : ").append(content);
    return t;
}

bool isWebLink(std::string_view url) {
    const auto startsWith = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

} // namespace tips_rules
