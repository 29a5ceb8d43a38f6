#include <gtest/gtest.h>

#include <regex>

#include "pages/page_tokens.h"

namespace {

TEST(PageTokens, EachMarkerGetsItsOwnTokenTakenOnce) {
    std::string line = "<a href=\"/a?token=$token\">A</a><a href=\"/b?token=$token\">B</a>";
    qs::replace_token_marker(line);
    std::smatch found;
    ASSERT_TRUE(std::regex_match(line, found,
                                 std::regex("<a href=\"/a\\?token=([0-9a-f]{32})\">A</a>"
                                            "<a href=\"/b\\?token=([0-9a-f]{32})\">B</a>")))
        << line;
    std::string first = found[1], second = found[2];
    EXPECT_NE(first, second);
    EXPECT_TRUE(qs::take_page_token(second));
    EXPECT_TRUE(qs::take_page_token(first));
    EXPECT_FALSE(qs::take_page_token(first)) << "once only";
    EXPECT_FALSE(qs::take_page_token(""));
    EXPECT_FALSE(qs::take_page_token("0123456789abcdef0123456789abcdef"));
}

TEST(PageTokens, OldestTokenIsForgottenFirst) {
    std::string oldest = qs::issue_page_token();
    std::string kept = qs::issue_page_token();
    for (int i = 0; i < 63; ++i) qs::issue_page_token();
    EXPECT_FALSE(qs::take_page_token(oldest));
    EXPECT_TRUE(qs::take_page_token(kept));
}

}  // namespace
