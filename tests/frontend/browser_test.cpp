#include "frontend/desktop/browser.h"

#include <gtest/gtest.h>

namespace {

TEST(Browser, OnlyPlainWebAddressesGoToTheBrowser) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://www.example.com/hoop", true},
        {"HTTP://example.com/a?b=c&d=e", true},
        {"https://wa.me/15551234567?text=Join%20me", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(desktop::isWebAddress(c.url), c.web) << c.url;
}

} // namespace
