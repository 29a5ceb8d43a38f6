// The program itself, copied into a temporary program folder and run there.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "server_harness.h"

// The parent's environment, copied into the spawned program with the port entry replaced.
extern char** environ;

namespace qs::test {
namespace {

// Runs a copy of the staged executable as a child process and kills and reaps it on destruction if
// it is still running.
class program {
public:
    program(const temp_folder& folder, int port) {
        std::string exe = folder.path("Quillstream");
        // The copy makes the temporary folder the program's own folder; overwrite_existing lets a
        // second program start in the same folder.
        std::filesystem::copy_file(std::string(QS_STAGE_DIR) + "/Quillstream", exe,
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> env;
        // Every existing QS_HTTP_PORT entry is skipped and one is appended afterwards, so the
        // child sees exactly the port given.
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QS_HTTP_PORT=", 0) != 0) env.push_back(*e);
        env.push_back("QS_HTTP_PORT=" + std::to_string(port));
        std::vector<char*> envp;
        // envp points into the strings held by env, which stay alive until posix_spawn has
        // returned.
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* argv[] = {exe.data(), nullptr};
        // Started from elsewhere: the program must move to its own folder.
        if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
    }
    // SIGKILL followed by wait_exit reaps the child, so no zombie outlives the test.
    ~program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            wait_exit();
        }
    }
    // Exit status, or -1 when it did not end normally within the time.
    int wait_exit(std::chrono::milliseconds limit = 10000ms) {
        int status = 0;
        // Polls waitpid without blocking until it reports this child; pid_ is cleared only then,
        // so the destructor never signals a child that has already been reaped.
        bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (ended) pid_ = -1;
        // Death by a signal or running out of time both give -1.
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// raw_client throws runtime_error when the connection is refused, so this reports only whether
// something is listening on the port.
bool accepts(int port) {
    try {
        raw_client probe(port);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

TEST(Program, SecondInstanceOnABusyPortLogsItsStartAndExitsWith2) {
    // The fake server holds the port first, so the second instance fails to open it.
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
    // The start line must be logged before the socket error ends the start.
    EXPECT_LT(start_line, fatal);
}

TEST(Program, ServesOnlyTheAddressesOfSecurityAuthIP) {
    temp_folder folder;
    // The second AuthIP holds an element rather than an address; the program must still start and
    // serve 127.0.0.2.
    folder.write("Quillstream.xml",
                 "<Quillstream><Security><AuthIP>127.0.0.2</AuthIP><AuthIP><x/></AuthIP></Security></Quillstream>");
    int port = unused_tcp_port();
    program server(folder, port);
    ASSERT_TRUE(eventually([&] { return accepts(port); }, 10000ms));

    raw_client allowed(port, "127.0.0.2");
    allowed.send("GET /missing HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(allowed.read_all().rfind("HTTP/1.1 404 Not found\r\n", 0), 0u);

    raw_client refused(port);  // 127.0.0.1, not listed
    refused.send("GET /missing HTTP/1.1\r\nHost: h\r\n\r\n");
    // A refused client gets no bytes at all, only a closed connection, and the log line arrives
    // later, hence eventually.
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
