#include "peers/webserver/form.h"

#include <gtest/gtest.h>

namespace webserver {
namespace {

TEST(FormParser, DecodesFieldsInOrder) {
    const auto form = parseForm("b=2&a=x%20y+z&empty=&pct=%2B%26%3D&utf=%C3%A9", FormLimits{});
    ASSERT_TRUE(form);
    ASSERT_EQ(form->fields().size(), 5u);
    EXPECT_EQ(form->fields()[0].name, "b");
    EXPECT_EQ(form->fields()[1].name, "a");
    EXPECT_EQ(*form->find("a"), "x y z");
    EXPECT_EQ(*form->find("empty"), "");
    EXPECT_EQ(*form->find("pct"), "+&=");
    EXPECT_EQ(*form->find("utf"), "\xC3\xA9");
    EXPECT_EQ(form->find("missing"), nullptr);
    // A value may hold "=" and percent-encoded line breaks.
    EXPECT_EQ(*parseForm("k=a=b%0Ac", FormLimits{})->find("k"), "a=b\nc");
    EXPECT_TRUE(parseForm("", FormLimits{})->fields().empty());
}

TEST(FormParser, RefusesWhatIsNotAStrictForm) {
    struct Case {
        const char* body;
        FormError error;
    };
    const Case cases[] = {
        {"a=1&", FormError::Malformed},
        {"&a=1", FormError::Malformed},
        {"a=1&&b=2", FormError::Malformed},
        {"a", FormError::Malformed},
        {"=1", FormError::Malformed},
        {"a=%4", FormError::Malformed},
        {"a=%zz", FormError::Malformed},
        {"a=%", FormError::Malformed},
        {"a=x\ny", FormError::Malformed},
        {"a=1&a=2", FormError::DuplicateName},
        {"a=%FF", FormError::InvalidUtf8},
        {"a=%C0%AF", FormError::InvalidUtf8},    // overlong "/"
        {"a=%ED%A0%80", FormError::InvalidUtf8}, // encoded surrogate
        {"a=%E2%82", FormError::InvalidUtf8},    // cut sequence
    };
    for (const auto& c : cases) {
        FormError error = FormError::None;
        EXPECT_FALSE(parseForm(c.body, FormLimits{}, &error)) << c.body;
        EXPECT_EQ(error, c.error) << c.body;
    }
}

TEST(FormParser, EnforcesLimits) {
    FormLimits limits;
    limits.maxBytes = 16;
    limits.maxFields = 2;
    limits.maxNameBytes = 4;
    FormError error = FormError::None;
    EXPECT_TRUE(parseForm("a=1&b=2", limits));
    EXPECT_FALSE(parseForm("a=1&b=2&c=3", limits, &error));
    EXPECT_EQ(error, FormError::TooManyFields);
    EXPECT_FALSE(parseForm("a=123456789012345", limits, &error));
    EXPECT_EQ(error, FormError::TooLarge);
    EXPECT_FALSE(parseForm("abcde=1", limits, &error));
    EXPECT_EQ(error, FormError::TooLarge);
}

} // namespace
} // namespace webserver
