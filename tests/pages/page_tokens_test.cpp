/*
 * Checks the one-use page tokens. replace_token_marker gives each "$token" marker a token of its
 * own, bound to the link that the marker ends. take_page_token accepts a token once, only for that
 * link, and any try uses it up. Only remembered_page_tokens tokens are kept, so the oldest is
 * forgotten first. A scope longer than max_token_scope gets no token. without_token_field strips
 * the field from a link.
 */
#include <gtest/gtest.h>

#include <regex>

#include "pages/page_tokens.h"
#include "pages/process_slots.h"

namespace {

// Each marker gets a token of its own for the link it ends, as a page writes
// it: quoted or not, with "&amp;" or '&'.
TEST(PageTokens, EachMarkerGetsItsOwnTokenForItsLinkTakenOnce) {
    std::string line =
        "<a href=\"/a?token=$token\">A</a><a href=/b?x&amp;token=$token>B</a><a href='/c?y&token=$token'>";
    qs::replace_token_marker(line);
    std::smatch found;
    ASSERT_TRUE(std::regex_match(line, found,
                                 std::regex("<a href=\"/a\\?token=([0-9a-f]{32})\">A</a>"
                                            "<a href=/b\\?x&amp;token=([0-9a-f]{32})>B</a>"
                                            "<a href='/c\\?y&token=([0-9a-f]{32})'>")))
        << line;
    // The three captures follow the order of the links in the line: a, b, then c.
    std::string a = found[1], b = found[2], c = found[3];
    EXPECT_NE(a, b);
    EXPECT_TRUE(qs::take_page_token(b, "/b?x"));
    EXPECT_TRUE(qs::take_page_token(a, "/a"));
    EXPECT_FALSE(qs::take_page_token(a, "/a")) << "once only";
    // Trying c against the wrong link still uses it up, so the next try on its own link fails.
    EXPECT_FALSE(qs::take_page_token(c, "/b?x")) << "another link's token";
    EXPECT_FALSE(qs::take_page_token(c, "/c?y")) << "spent by the wrong try";
    EXPECT_FALSE(qs::take_page_token("", ""));
    EXPECT_FALSE(qs::take_page_token("0123456789abcdef0123456789abcdef", "/a"));
}

TEST(PageTokens, OldestTokenIsForgottenFirst) {
    std::string oldest = qs::issue_page_token("/s");
    std::string kept = qs::issue_page_token("/s");
    // This issues remembered_page_tokens - 1 more, one more than can be held in all, so exactly
    // the first one drops out and the second stays.
    for (size_t i = 0; i + 1 < qs::remembered_page_tokens; ++i) qs::issue_page_token("/s");
    EXPECT_FALSE(qs::take_page_token(oldest, "/s"));
    EXPECT_TRUE(qs::take_page_token(kept, "/s"));
    // A scope one character too long gets an empty string instead of a token.
    EXPECT_EQ(qs::issue_page_token(std::string(qs::max_token_scope + 1, 'x')), "");
}

TEST(PageTokens, NumberedCopyOfALinkHoldsNoTokenField) {
    const std::pair<const char*, const char*> rows[] = {
        {"/shutdown?hibernate&token=$token", "/shutdown?hibernate"},
        {"/shutdown?token=$token", "/shutdown"},
        {"/shutdown?token=$token&x", "/shutdown?x"},
        {"/extras", "/extras"},
    };
    // The field goes whether it is last, first or alone; when nothing is left, the '?' goes with
    // it.
    for (const auto& [link, numbered] : rows) EXPECT_EQ(qs::without_token_field(link), numbered) << link;
}

}  // namespace
