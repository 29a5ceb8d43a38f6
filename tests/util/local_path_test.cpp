#include <gtest/gtest.h>

#include <string>

#include "util/local_path.h"

namespace qs {
namespace {

// Every redirect, backurl, remembered page and "url:" link goes through this
// one check: a text a browser would read as another site must fail it.
TEST(IsLocalPath, AcceptsPathsOfThisServerOnly) {
    struct row {
        std::string text;
        bool local;
    };
    const row rows[] = {
        {"/", true},
        {"/a", true},
        {"/skin/list.tpl?path=/x//y&b=http://z", true},
        {"/a\\b", true},
        {"", false},
        {"a/b", false},
        {"//host/a", false},
        {"/\\host", false},
        {"\\\\host", false},
        {"http://host/", false},
        {"javascript:alert(1)", false},
        {"/\t/host", false},
        {"/\n/host", false},
        {"/a\r\nLocation: http://host/", false},
        {std::string("/a\0b", 4), false},
        {"/a\x7f", false},
        {" /a", false},
    };
    for (const row& r : rows) EXPECT_EQ(is_local_path(r.text), r.local) << '[' << r.text << ']';
}

}  // namespace
}  // namespace qs
