// Feeds arbitrary bytes to the readers of texts that come from the server:
// the achievement value string (the Twitter logon reply), the birthday (the
// logon reply) and the e-mail check. Beyond not crashing: what the value
// reader leaves is written and read back unchanged, and the birthday options
// stay inside the dropdowns.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/account/account_rules.h"
#include "app/achievements/ach_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    achievements::Counters c;
    achievements::applyValues(text, c);
    const std::string written = achievements::formatValues(c);
    achievements::Counters back;
    if (!achievements::applyValues(written, back) || achievements::formatValues(back) != written)
        std::abort();

    auto b = account::birthdayOptions(text);
    if (b.day && *b.day < 0) std::abort();
    if (b.month && *b.month < 0) std::abort();
    if (b.year && (*b.year < 0 || *b.year >= account::kYearOptions)) std::abort();

    (void)account::validEmail(text);
    (void)account::checkUserName(text, account::Form::Account);
    return 0;
}
