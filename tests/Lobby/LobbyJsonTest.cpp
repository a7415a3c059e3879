/*
 * Feeds JSON texts to the rewriter and checks both its verdict and the exact text it appends.
 * Accepted output is also read back by a separate JSON reader, so the two must agree on what one
 * value is. Nesting is tested on both sides of the depth limit.
 */
#include "Lobby/LobbyJson.h"
#include "Support/JSONReader.h"

#include <gtest/gtest.h>

TEST(LobbyJson, WritesWhatItReadsInOneStrictLine)
{
    struct Case {
        std::string_view in;
        const char* szOut; ///< null: not one JSON value
    };
    using namespace std::string_view_literals;
    // Inputs with the sv suffix keep their full length: without it, "[1\0]" would end at the zero
    // byte and test only "[1". In the malformed UTF-8 case each of the six bad bytes gives its own
    // U+FFFD, and the x after them survives.
    const Case cases[] = {
        // The consoles' own form comes back as it was.
        {R"({"version": "comscore1.0", "metadata": {"n": -5, "x": 1.5e3}, "k": [true, null]})",
         R"({"version": "comscore1.0", "metadata": {"n": -5, "x": 1.5e3}, "k": [true, null]})"},
        {" {\"a\":1,\"b\" : [ ],\r\n\"c\":{}} ", R"({"a": 1, "b": [], "c": {}})"},
        // Control characters and line separators, raw or escaped, leave escaped.
        {"[\"a\rb\nc\x01\x7f\"]"sv, R"(["a\rb\nc\u0001\u007f"])"},
        {R"(["\u000d\/\u2028"])", R"(["\r/\u2028"])"},
        {"[\"\xe2\x80\xa9\xc2\x85\"]"sv, R"(["\u2029\u0085"])"},
        // Bytes that are no UTF-8 become U+FFFD; so do lone surrogates. Pairs join.
        {"[\"\xff\xc0\xaf\xed\xa0\x80x\"]"sv, "[\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"
                                              "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx\"]"},
        {R"(["\ud83d\ude00", "\ud83d", "\ude00"])",
         "[\"\xf0\x9f\x98\x80\", \"\xef\xbf\xbd\", \"\xef\xbf\xbd\"]"},
        {"\"\xc3\xa9\"", "\"\xc3\xa9\""},
        // Anything else is refused.
        {R"({"a": 1} {"forged": true})", nullptr},
        {"{\"a\": 1}\n{\"event\": \"crate_knocked_over\"}", nullptr},
        {R"({"a" 1})", nullptr},
        {"[1,]", nullptr},
        {"01", nullptr},
        {"1.", nullptr},
        {"-", nullptr},
        {R"("\q")", nullptr},
        {R"("\u12")", nullptr},
        {"\"open", nullptr},
        {"nul", nullptr},
        {"", nullptr},
        {"[1\0]"sv, nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "kept";
        const bool bRead = LobbyJson::Rewrite(c.in, out);
        EXPECT_EQ(bRead, c.szOut != nullptr) << c.in;
        // The output starts as "kept" to show that a rewrite appends, and that a refused input
        // leaves nothing behind, not even the part read before the error.
        EXPECT_EQ(out, std::string("kept") + (bRead && c.szOut ? c.szOut : "")) << c.in;
        if (bRead) {
            // Skips the four characters of "kept".
            EXPECT_TRUE(JSONReader(std::string_view(out).substr(4)).IsOneValue()) << out;
        }
    }
}

TEST(LobbyJson, RefusesNestingDeeperThanItsLimit)
{
    const auto nested = [](unsigned n) { return std::string(n, '[') + std::string(n, ']'); };
    std::string out;
    EXPECT_TRUE(LobbyJson::Rewrite(nested(LobbyJson::kMaxDepth), out));
    EXPECT_FALSE(LobbyJson::Rewrite(nested(LobbyJson::kMaxDepth + 1), out));
    // Nothing here is ever closed, so this must return false without following all 100,000 levels
    // down.
    EXPECT_FALSE(LobbyJson::Rewrite(std::string(100'000, '['), out));
}
