/*
 * Checks the type that holds either a value or the text of why there is none. Both are built by
 * plain conversion from a value or a Failure.
 */
#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using platform::Failure;
using platform::Result;

// The two returns have different types, and each converts to the Result by itself.
Result<int> parseDigit(char c) {
    if (c < '0' || c > '9') return Failure{std::string("not a digit: ") + c};
    return c - '0';
}

TEST(Result, CarriesAValueOrTheReasonItHasNone) {
    const auto seven = parseDigit('7');
    ASSERT_TRUE(seven.ok());
    EXPECT_TRUE(static_cast<bool>(seven));
    EXPECT_EQ(seven.value(), 7);
    EXPECT_EQ(*seven, 7);
    EXPECT_EQ(seven.error(), "");

    const auto bad = parseDigit('x');
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(static_cast<bool>(bad));
    EXPECT_EQ(bad.error(), "not a digit: x");
    EXPECT_EQ(bad.value_or(-1), -1);
    EXPECT_EQ(seven.value_or(-1), 7);
    // Asking a failure for its value is a bug in the caller, not a crash.
    EXPECT_THROW((void)bad.value(), std::logic_error);
}

TEST(Result, HoldsMoveOnlyValuesAndVoid) {
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(3);
    ASSERT_TRUE(owned);
    // Calling value() on an rvalue moves the pointer out. A unique_ptr cannot be copied, so
    // dropping the std::move would not compile.
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 3);

    const Result<std::string> text = std::string("abc");
    EXPECT_EQ(text->size(), 3U);

    // With no value to carry, a default-built Result<void> means success.
    const Result<void> done;
    EXPECT_TRUE(done.ok());
    const Result<void> failed = Failure{"disk full"};
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "disk full");
}

} // namespace
