// Named fields read and written as text by scripts and the debug console.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/inspector.h"

namespace {

using engine::Inspector;

// One variable of each supported type, registered by address. The inspector points at the members
// beside it, so a copied or moved Fields would still read and write the original's variables.
struct Fields {
    int32_t i = 5;
    int64_t l = 6;
    float f = 0.5f;
    double d = 0.25;
    bool b = false;
    std::string s = "old";
    Inspector in;
    Fields() {
        in.add("C.i", &i);
        in.add("C.l", &l);
        in.add("C.f", &f);
        in.add("C.d", &d);
        in.add("C.b", &b);
        in.add("C.s", &s);
    }
};

TEST(Inspector, GetsAndSetsEveryFieldType) {
    Fields x;
    EXPECT_EQ(x.in.get("C.i"), "5");
    EXPECT_EQ(x.in.get("C.l"), "6");
    EXPECT_EQ(x.in.get("C.f"), "0.5");
    EXPECT_EQ(x.in.get("C.d"), "0.25");
    EXPECT_EQ(x.in.get("C.b"), "false");
    EXPECT_EQ(x.in.get("C.s"), "old");

    struct Case {
        const char* name;
        const char* text;
        const char* readBack;
    };
    // These include the largest int32_t, the smallest int64_t and a value that needs more than 32
    // bits. Reading back gives a normal form and not the text that was set: "-2.5e3" becomes
    // "-2500", and "0" for a bool becomes "false".
    const Case cases[] = {
        {"C.i", "-42", "-42"},
        {"C.i", "2147483647", "2147483647"},
        {"C.l", "9000000000", "9000000000"},
        {"C.l", "-9223372036854775808", "-9223372036854775808"},
        {"C.f", "0.1", "0.1"},
        {"C.f", "-2.5e3", "-2500"},
        {"C.f", "60", "60"},
        {"C.d", "0.125", "0.125"},
        {"C.b", "true", "true"},
        {"C.b", "0", "false"},
        {"C.b", "1", "true"},
        {"C.s", "with spaces, ünïcode", "with spaces, ünïcode"},
        {"C.s", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(x.in.set(c.name, c.text)) << c.name << " " << c.text;
        EXPECT_EQ(x.in.get(c.name), c.readBack) << c.name << " " << c.text;
    }
    // All cases share one Fields, so each variable holds the last text set for its name. Reading
    // the members directly shows that set() wrote through the pointer.
    EXPECT_EQ(x.i, 2147483647);
    EXPECT_EQ(x.f, 60.0f);
    EXPECT_TRUE(x.b);
}

TEST(Inspector, FloatsPrintWithUpToSevenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // Seven digits hide the float error in 0.1f, which as a double is about 0.1000000015. Zeros
    // after the point do not count as significant, so 1/30 shows seven threes after its leading
    // zero. Negative zero loses its sign.
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0 / 30, "0.03333333"},
        {60, "60"},
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {1234567, "1234567"},
        {2.0 / 3, "0.6666667"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Inspector::formatFloat(c.value), c.text) << c.text;

    Fields x;
    x.f = 1.0f / 3;
    EXPECT_EQ(x.in.get("C.f"), "0.3333333");
}

TEST(Inspector, BadTextIsRefusedAndLeavesTheValue) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The whole text has to be a number: spaces, a plus sign, hex, a decimal comma and trailing
    // letters are refused. Integers take no exponent. 2147483648 is one past the int32_t range,
    // and 1e39 is beyond the largest float, about 3.4e38.
    const Case cases[] = {
        {"C.i", ""},           {"C.i", "abc"},
        {"C.i", "1.5"},        {"C.i", "+1"},
        {"C.i", " 1"},         {"C.i", "1 "},
        {"C.i", "2147483648"}, {"C.i", "0x10"},
        {"C.l", "1e3"},        {"C.l", "99999999999999999999"},
        {"C.f", ""},           {"C.f", "abc"},
        {"C.f", "1,5"},        {"C.f", "1.5x"},
        {"C.f", "1e39"},       {"C.d", "--1"},
        {"C.d", " 2"},         {"C.b", "yes"},
        {"C.b", ""},           {"C.missing", "1"},
    };
    for (const Case& c : cases) {
        Fields x;
        // For "C.missing" this is nullopt, so the comparison below also shows that a refused set()
        // does not create the field.
        const auto before = x.in.get(c.name);
        EXPECT_FALSE(x.in.set(c.name, c.text)) << c.name << " '" << c.text << "'";
        EXPECT_EQ(x.in.get(c.name), before) << c.name << " '" << c.text << "'";
    }
}

TEST(Inspector, KnowsItsFieldsAndWhichAreNumbers) {
    Fields x;
    EXPECT_TRUE(x.in.has("C.i"));
    EXPECT_FALSE(x.in.has("C.x"));
    // An unknown name gives nullopt, which keeps it apart from a string field that is empty.
    EXPECT_EQ(x.in.get("C.x"), std::nullopt);
    for (const char* n : {"C.i", "C.l", "C.f", "C.d"})
        EXPECT_TRUE(x.in.isNumeric(n)) << n;
    // A bool is not numeric even though it accepts "0" and "1".
    for (const char* n : {"C.b", "C.s", "C.x"})
        EXPECT_FALSE(x.in.isNumeric(n)) << n;
    // Names come back sorted, not in the order they were added.
    EXPECT_EQ(x.in.names(), (std::vector<std::string>{"C.b", "C.d", "C.f", "C.i", "C.l", "C.s"}));
}

} // namespace
