// The program itself, copied into a temporary program folder and run there.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <filesystem>

#include "server/server_harness.h"

extern char** environ;

namespace qs::test {
namespace {

class program {
public:
    // Its standard output and error go to files beside the program folder.
    program(const temp_folder& folder, int port) : out_(output.path("stdout")), err_(output.path("stderr")) {
        std::string exe = folder.path("Quillstream");
        std::filesystem::copy_file(std::string(QS_STAGE_DIR) + "/Quillstream", exe,
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QS_HTTP_PORT=", 0) != 0) env.push_back(*e);
        env.push_back("QS_HTTP_PORT=" + std::to_string(port));
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {exe.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Started from elsewhere: the program must move to its own folder.
        if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait_exit();
        }
    }
    // Exit status, or -1 when it did not end normally within the time.
    int wait_exit(std::chrono::milliseconds limit = 10000ms) {
        int status = 0;
        bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (ended) pid_ = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool started() const { return pid_ > 0; }
    std::string standard_output() const { return temp_folder::read(out_); }
    std::string standard_error() const { return temp_folder::read(err_); }

private:
    temp_folder output;
    std::string out_, err_;
    pid_t pid_ = -1;
};

bool accepts(int port) {
    try {
        raw_client probe(port);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

TEST(Program, SecondInstanceOnABusyPortLogsItsStartAndExitsWith2) {
    fake_http_server first;  // already listening on the port
    temp_folder folder;
    program second(folder, first.port());
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.wait_exit(), 2);
    std::string log = temp_folder::read(folder.path("Quillstream.log"));
    std::string started = ": Démarré sur le port port=" + std::to_string(first.port()) + ", répertoire=" +
                          folder.path() + "\r\n";
    size_t start_line = log.find(started);
    size_t fatal = log.find(": FATAL: Server socket error: ");
    EXPECT_NE(start_line, std::string::npos) << log;
    EXPECT_NE(fatal, std::string::npos) << log;
    EXPECT_LT(start_line, fatal);
}

// A person starting the program from a terminal learns where the box goes
// and where the log is.
TEST(Program, StartUpLineNamesTheHomePageAndTheLog) {
    temp_folder folder;
    int port = unused_tcp_port();
    program server(folder, port);
    ASSERT_TRUE(eventually([&] { return accepts(port); }, 10000ms));
    std::string expected = ":" + std::to_string(port) + "/skin/home.tpl on the box; log: " +
                           folder.path("Quillstream.log") + "\n";
    EXPECT_TRUE(eventually([&] { return server.standard_output().find(expected) != std::string::npos; }))
        << server.standard_output();
    EXPECT_EQ(server.standard_output().rfind("Quillstream: open http://", 0), 0u) << server.standard_output();
    EXPECT_EQ(server.standard_error(), "");
}

// Each start-up failure reaches standard error as well as the log, and the
// program ends with code 2; a settings file it cannot read stays as it was.
TEST(Program, StartUpErrorsGoToStandardErrorBeforeExitCode2) {
    struct row {
        const char* why;
        bool settings_unreadable;  // needs a user other than root
        bool log_is_a_folder;      // the log cannot be opened
        bool port_taken;
        const char* message;       // on standard error
    };
    const row rows[] = {
        {"settings unreadable", true, false, false, "Quillstream: Settings file Quillstream.xml cannot be read\n"},
        {"log not writable", false, true, false, "Quillstream: cannot open Quillstream.log: "},
        {"port taken", false, false, true, "Quillstream: Server socket error: "},
    };
    const std::string settings = "<Quillstream><VLC><Path>/usr/bin/vlc</Path></VLC></Quillstream>";
    for (const row& r : rows) {
        if (r.settings_unreadable && ::geteuid() == 0) continue;  // root reads every file
        SCOPED_TRACE(r.why);
        temp_folder folder;
        std::string path = folder.write("Quillstream.xml", settings);
        if (r.settings_unreadable) ::chmod(path.c_str(), 0);
        if (r.log_is_a_folder) folder.make_dir("Quillstream.log");
        fake_http_server busy;
        program server(folder, r.port_taken ? busy.port() : unused_tcp_port());
        ASSERT_TRUE(server.started());
        EXPECT_EQ(server.wait_exit(), 2);
        EXPECT_EQ(server.standard_error().rfind(r.message, 0), 0u) << server.standard_error();
        if (r.settings_unreadable) {
            ::chmod(path.c_str(), 0600);
            EXPECT_EQ(temp_folder::read(path), settings);
        }
    }
}

TEST(Program, ServesOnlyTheAddressesOfSecurityAuthIP) {
    temp_folder folder;
    folder.write("Quillstream.xml",
                 "<Quillstream><Security><AuthIP>127.0.0.2</AuthIP><AuthIP><x/></AuthIP></Security></Quillstream>");
    int port = unused_tcp_port();
    program server(folder, port);
    ASSERT_TRUE(eventually([&] { return accepts(port); }, 10000ms));

    raw_client allowed(port, "127.0.0.2");
    allowed.send("GET /missing HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(allowed.read_all().rfind("HTTP/1.1 404 Not found\r\n", 0), 0u);

    raw_client refused(port);  // 127.0.0.1, not listed
    refused.send("GET /missing HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(refused.read_all(), "");
    EXPECT_TRUE(refused.closed());
    refused.close();
    EXPECT_TRUE(eventually([&] {
        return temp_folder::read(folder.path("Quillstream.log")).find("Requête provenant de [127.0.0.1] refusée") !=
               std::string::npos;
    }));
}

}  // namespace
}  // namespace qs::test
