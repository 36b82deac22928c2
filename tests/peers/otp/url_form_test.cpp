/*
 * Checks that the form reader takes a body whole or refuses it whole, and that text escaped by
 * percentEscape() comes back unchanged through parseUrlForm().
 */
#include <gtest/gtest.h>

#include "peers/otp/url_form.h"

namespace {

TEST(OtpUrlForm, ReadsStrictlyAndEscapesBack) {
    const auto form = otp::parseUrlForm("AppID=7-5186&SecretKey=a+b%2Fc&e=");
    ASSERT_TRUE(form);
    ASSERT_EQ(form->size(), 3u);
    EXPECT_EQ(*otp::findField(*form, "SecretKey"), "a b/c");
    EXPECT_EQ(*otp::findField(*form, "e"), "");
    EXPECT_EQ(otp::findField(*form, "x"), nullptr);
    EXPECT_TRUE(otp::parseUrlForm("")->empty());

    for (const char* bad : {"a", "=1", "a=1&", "&a=1", "a=1&&b=2", "a=1&a=2", "a=%4", "a=%g0", "a=%0A",
                            "a=\x01", "a=\x7f", "%00=1"})
        EXPECT_FALSE(otp::parseUrlForm(bad)) << bad;
    std::string many;
    // The bound is inclusive, so this makes one field more than allowed. The names differ, or the
    // doubled name would already be the reason for the refusal.
    for (int i = 0; i <= static_cast<int>(otp::kMaxFormFields); ++i)
        many += (i ? "&f" : "f") + std::to_string(i) + "=1";
    EXPECT_FALSE(otp::parseUrlForm(many));

    const std::string text = "http://127.0.0.1:8080/wa/x?text=a b&c=%~";
    const std::string escaped = otp::percentEscape(text);
    EXPECT_EQ(escaped, "http%3A%2F%2F127.0.0.1%3A8080%2Fwa%2Fx%3Ftext%3Da%20b%26c%3D%25~");
    EXPECT_EQ(*otp::findField(*otp::parseUrlForm("v=" + escaped), "v"), text);
}

} // namespace
