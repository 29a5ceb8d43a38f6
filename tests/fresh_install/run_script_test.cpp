// The run script's choice of the account the server runs as: started through
// sudo from a person's session, that person; never root. A second run while
// the server runs touches nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/run_tool.h"
#include "support/temp_folder.h"
#include "support/test_children.h"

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

// A socket listening on ::1 alone, as a server of IPv6 only would; its port.
class ipv6_listener {
public:
    ipv6_listener() {
        fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        socklen_t size = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd_, 1) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin6_port);
    }
    ~ipv6_listener() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The run script of a checkout that holds nothing else: a run that goes past
// the port check fails at once on the missing install script.
TEST(RunScript, APortAlreadyServedEndsTheRunBeforeAnythingIsInstalledOrBuilt) {
    fake_http_server ipv4;
    ipv6_listener ipv6;
    ASSERT_NE(ipv6.port(), 0);
    reserved_port free;
    struct row {
        const char* why;
        int port;
        bool taken;
    } rows[] = {{"IPv4", ipv4.port(), true}, {"IPv6", ipv6.port(), true}, {"free", free.number(), false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.why);
        temp_folder checkout;
        checkout.make_dir("scripts");
        for (const char* script : {"run.sh", "lib.sh"})
            std::filesystem::copy_file(std::string(QS_SCRIPTS_DIR) + "/" + script,
                                       checkout.path(std::string("scripts/") + script));
        child_setup setup;
        setup.environment = {"QS_HTTP_PORT=" + std::to_string(r.port)};
        setup.output_file = checkout.path("output.txt");
        setup.error_file = checkout.path("error.txt");
        pid_t run = start_child("/bin/bash", {checkout.path("scripts/run.sh")}, setup);
        ASSERT_GT(run, 0);
        int status = 0;
        ASSERT_TRUE(eventually([&] { return ::waitpid(run, &status, WNOHANG) == run; }));
        end_child_group(run);
        const std::string said = temp_folder::read(checkout.path("error.txt"));
        const std::string message = "Quillstream already runs on port " + std::to_string(r.port) +
                                    " (or another program holds it)\n";
        EXPECT_EQ(said == message, r.taken) << said;
        EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 2, r.taken) << status;
        EXPECT_FALSE(std::filesystem::exists(checkout.path("build")));
    }
}

}  // namespace
}  // namespace qs::test
