/*
 * Checks that rendered replies survive a real XML parser. Each test builds a Reply from a marker
 * and Records, renders it to text and parses that text with pugixml, so it is the values a client
 * would read that are compared, not the exact escaping. The cases cover markup inside values,
 * bytes that XML cannot hold, and the order of records and values.
 */
#include "peers/webserver/reply.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace webserver {
namespace {

// Reads the first record only. It uses EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::vector<std::string> readBack(const std::string& body) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(body.c_str())) << body;
    std::vector<std::string> out;
    for (auto child : doc.document_element().child("GResult").children())
        out.emplace_back(child.text().get());
    return out;
}

TEST(ReplyWriter, ValuesComeBackExactlyThroughAnXmlReader) {
    const std::vector<std::string> values = {"plain",
                                             "<b>&amp;\"'",
                                             "]]>",
                                             "line\nbreak\ttab\r",
                                             "GETRECORD_OK</Marker>",
                                             "\xE2\x9C\x93 \xF0\x9F\x8F\x80",
                                             ""};
    Record rec;
    for (const auto& v : values)
        rec.text(v);
    rec.number(-42);
    const std::string body = renderReply(Reply{"POSTSCORE", {}}.add(rec));
    EXPECT_NE(body.find("POSTSCORE"), std::string::npos);
    auto back = readBack(body);
    ASSERT_EQ(back.size(), values.size() + 1);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back[i], values[i]) << i;
    EXPECT_EQ(back.back(), "-42");
}

TEST(ReplyWriter, CharactersXmlCannotCarryBecomeReplacements) {
    // The zero byte is added as a char because a string literal would end there. EF BF BF is
    // U+FFFF, well-formed UTF-8 that XML 1.0 still forbids, so its three bytes become one
    // replacement.
    const std::string bad = std::string("a\x01") + '\0' + "b\xFF\xEF\xBF\xBF";
    const auto back = readBack(renderReply(Reply{"M", {}}.add(Record().text(bad))));
    ASSERT_EQ(back.size(), 1u);
    // The literal is split before the b, which is a hex digit and would otherwise be read as part
    // of the \xBD escape.
    EXPECT_EQ(back[0], "a\xEF\xBF\xBD\xEF\xBF\xBD"
                       "b\xEF\xBF\xBD\xEF\xBF\xBD");
    // A sequence cut short is replaced byte by byte.
    const auto cut = readBack(renderReply(Reply{"M", {}}.add(Record().text("x\xE2\x82y"))));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0], "x\xEF\xBF\xBD\xEF\xBF\xBDy");
}

TEST(ReplyWriter, RecordsAreChildrenOfTheRootInOrder) {
    const std::string body =
        renderReply(Reply{"GETACHIEVE_OK", {}}.add(Record().text("1")).add(Record().text("2").text("3")));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(body.c_str()));
    std::vector<std::size_t> sizes;
    for (auto rec : doc.document_element().children("GResult"))
        sizes.push_back(
            static_cast<std::size_t>(std::distance(rec.children().begin(), rec.children().end())));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2}));
    // Element numbers start at 0 in each record, so Pxy1 is the second value of the second record.
    EXPECT_EQ(std::string(
                  doc.document_element().child("GResult").next_sibling("GResult").child("Pxy1").text().get()),
              "3");
}

} // namespace
} // namespace webserver
