// How a module of the program calls the main program's /tools page: on the
// port the environment gives, with the program's secret.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "net/tools_secret.h"
#include "pages/tools_client.h"
#include "support/fake_http_server.h"

using qs::test::fake_http_server;
using qs::test::fake_response;

TEST(SendToolsCommand, CallsTheLocalToolsPageOnTheConfiguredPortWithTheProgramsSecret) {
    fake_http_server server;
    server.on("/tools/refused", fake_response(403));
    ::setenv("QS_HTTP_PORT", std::to_string(server.port()).c_str(), 1);
    char reply[16];
    std::fill(std::begin(reply), std::end(reply), 'z');
    EXPECT_EQ(qs::send_tools_command("run_playlist?%2Ftmp%2Fq.m3u", reply, sizeof reply), 1);
    EXPECT_EQ(std::string(reply, sizeof reply), std::string(sizeof reply, '\0'));
    // A 404 is an answer (set_page's), a refusal is not.
    EXPECT_EQ(qs::send_tools_command("set_page?play", nullptr, 0), 1);
    EXPECT_EQ(qs::send_tools_command("refused", nullptr, 0), 0);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/tools/run_playlist?%2Ftmp%2Fq.m3u");
    EXPECT_EQ(seen[1].target, "/tools/set_page?play");
    ASSERT_EQ(qs::tools_secret().size(), 32u);
    for (const auto& request : seen) EXPECT_EQ(request.header(qs::tools_secret_header), qs::tools_secret());

    qs::test::reserved_port nothing_there;
    ::setenv("QS_HTTP_PORT", nothing_there.text().c_str(), 1);
    EXPECT_EQ(qs::send_tools_command("put_skin_background", nullptr, 0), 0);
    ::unsetenv("QS_HTTP_PORT");
}
