// The run script's choice of the account the server runs as: started through
// sudo from a person's session, that person; never root.
#include <pwd.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"

namespace qs::test {
namespace {

// What the script's sudo_person answers with SUDO_USER set so ("" unset).
std::string sudo_person_for(const std::string& sudo_user) {
    std::vector<std::string> args = {"env", "-u", "SUDO_USER"};
    if (!sudo_user.empty()) args = {"env", "SUDO_USER=" + sudo_user};
    args.insert(args.end(), {"bash", "-c", ". \"$0\" && sudo_person", QS_SCRIPTS_DIR "/lib.sh"});
    return run_for_output(args);
}

TEST(RunScript, ServesThePersonWhoRanSudoAndNeverRoot) {
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const std::string person = me->pw_name;
    if (::geteuid() != 0) {
        EXPECT_EQ(sudo_person_for(person), person + "\n");
    }
    for (const std::string& nobody_to_serve : {std::string("root"), std::string("no-such-person-here"), std::string()})
        EXPECT_EQ(sudo_person_for(nobody_to_serve), "") << nobody_to_serve;
}

}  // namespace
}  // namespace qs::test
