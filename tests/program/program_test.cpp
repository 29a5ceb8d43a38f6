// The program itself, copied into a temporary program folder and run there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/host_name.h"
#include "server/client_access.h"
#include "server/server_harness.h"
#include "support/test_children.h"

namespace qs::test {
namespace {

class program {
public:
    // Its standard output and error go to files beside the program folder.
    program(const temp_folder& folder, int port) : program(folder, std::to_string(port)) {}
    program(const temp_folder& folder, const std::string& port)
        : out_(output.path("stdout")), err_(output.path("stderr")) {
        std::string exe = folder.path("Quillstream");
        // A second start in the same folder runs the same copy.
        if (!std::filesystem::exists(exe))
            std::filesystem::copy_file(std::string(QS_STAGE_DIR) + "/Quillstream", exe);
        // Started from elsewhere: the program must move to its own folder.
        child_setup setup;
        setup.environment = {"QS_HTTP_PORT=" + port};
        setup.output_file = out_;
        setup.error_file = err_;
        pid_ = start_child(exe, {}, setup);
    }
    ~program() {
        if (pid_ > 0) end_child(pid_, 0ms);
    }
    // Exit status, or -1 when it did not end normally within the time.
    int wait_exit(std::chrono::milliseconds limit = 60s) {
        int status = 0;
        bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (ended) {
            end_child_group(pid_);
            pid_ = -1;
        }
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

// A second start in the folder of a running server fails on the port before
// it opens the log: the running server's log keeps every line.
TEST(Program, SecondStartInTheSameFolderLeavesTheRunningServersLogIntact) {
    temp_folder folder;
    reserved_port reserved;
    int port = reserved.number();
    program first(folder, port);
    ASSERT_TRUE(eventually([&] { return accepts(port); }));
    raw_client client(port);
    client.send("GET /missing HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    client.read_all();
    client.close();
    const std::string log_path = folder.path("Quillstream.log");
    const std::string started = ": Démarré sur le port port=" + std::to_string(port) + ", répertoire=" +
                                folder.path() + "\r\n";
    ASSERT_TRUE(eventually([&] {
        std::string log = temp_folder::read(log_path);
        return log.find(started) != std::string::npos && log.find("[GET /missing HTTP/1.1]") != std::string::npos;
    })) << temp_folder::read(log_path);
    const std::string before = temp_folder::read(log_path);

    program second(folder, port);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.wait_exit(), 2);
    EXPECT_EQ(second.standard_error(), "Quillstream already runs on port " + std::to_string(port) +
                                           " (or another program holds it)\n");
    // Kept whole (the running server may have added lines since).
    const std::string after = temp_folder::read(log_path);
    EXPECT_EQ(after.rfind(before, 0), 0u) << after;
    EXPECT_EQ(after.find("Démarré", after.find("Démarré") + 1), std::string::npos) << after;
    EXPECT_EQ(after.find("FATAL"), std::string::npos) << after;
    EXPECT_TRUE(accepts(port));
}

// A person starting the program from a terminal learns where the box goes
// and where the log is.
TEST(Program, StartUpLineNamesTheHomePageAndTheLog) {
    temp_folder folder;
    reserved_port reserved;
    const int port = reserved.number();
    program server(folder, port);
    ASSERT_TRUE(eventually([&] { return accepts(port); }));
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
        const char* port;          // QS_HTTP_PORT, when not a free or a taken port
        const char* message;       // on standard error
    };
    const row rows[] = {
        {"settings unreadable", true, false, false, nullptr,
         "Quillstream: Settings file Quillstream.xml cannot be read\n"},
        {"log not writable", false, true, false, nullptr, "Quillstream: cannot open Quillstream.log: "},
        {"port taken", false, false, true, nullptr, "Quillstream already runs on port "},
        {"port not a number", false, false, false, "80x", "Quillstream: Invalid port number\n"},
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
        reserved_port free;
        program server(folder, r.port ? std::string(r.port)
                                      : std::to_string(r.port_taken ? busy.port() : free.number()));
        ASSERT_TRUE(server.started());
        EXPECT_EQ(server.wait_exit(), 2);
        EXPECT_EQ(server.standard_error().rfind(r.message, 0), 0u) << server.standard_error();
        if (r.settings_unreadable) {
            ::chmod(path.c_str(), 0600);
            EXPECT_EQ(temp_folder::read(path), settings);
        }
    }
}

// The line that lets in a network is cut at the whole bytes of its prefix.
TEST(Program, AuthIPLineCoversTheNetworkOfTheAddress) {
    struct { const char* address; int bits; const char* line; } cases[] = {
        {"192.168.1.10", 24, "<AuthIP>192.168.1.</AuthIP>"}, {"10.1.2.3", 8, "<AuthIP>10.</AuthIP>"},
        {"100.64.3.7", 10, "<AuthIP>100.</AuthIP>"},         {"172.20.5.9", 20, "<AuthIP>172.20.</AuthIP>"},
        {"192.0.2.2", 32, "<AuthIP>192.0.2.</AuthIP>"},      {"1.2.3.4", 0, "<AuthIP>1.</AuthIP>"},
    };
    for (const auto& c : cases) EXPECT_EQ(authip_line_for(c.address, c.bits), c.line) << c.address << "/" << c.bits;
}

// The start-up says when the boxes of the address it prints are not let in,
// and which line lets them in: one that names the address's network by its
// whole bytes, at least one and at most three. Once it is there, it says
// nothing more.
TEST(Program, StartUpSaysWhenTheBoxesOfItsAddressAreNotLetIn) {
    const lan_interface lan = get_lan_interface();
    // The line the start-up asks for ("" when it asks for none).
    auto line_asked = [](const std::string& allowed) {
        temp_folder folder;
        folder.write("Quillstream.xml", "<Quillstream><Security>" + allowed + "</Security></Quillstream>");
        reserved_port reserved;
        int port = reserved.number();
        program server(folder, port);
        EXPECT_TRUE(eventually([&] { return accepts(port); }));
        EXPECT_TRUE(eventually([&] { return server.standard_output().find(" on the box; log: ") != std::string::npos; }));
        const std::string output = server.standard_output();
        const std::string before = "are not let in: add ";
        const std::string after = " to the Security section of " + folder.path("Quillstream.xml");
        const size_t at = output.find(before), end = output.find(after);
        if (at == std::string::npos || end == std::string::npos) return std::string();
        return output.substr(at + before.size(), end - at - before.size());
    };
    const std::string line = line_asked("<AuthIP>127.0.0.1</AuthIP>");
    // Without a network there is no address of the LAN to speak of.
    if (lan.address.empty()) {
        EXPECT_EQ(line, "");
        return;
    }
    const int whole_bytes = std::clamp(lan.prefix_bits / 8, 1, 3);
    std::string prefix;
    for (size_t at = 0, bytes = 0; bytes < size_t(whole_bytes); ++bytes) {
        const size_t dot = lan.address.find('.', at);
        ASSERT_NE(dot, std::string::npos) << lan.address;
        prefix = lan.address.substr(0, dot + 1);
        at = dot + 1;
    }
    EXPECT_EQ(line, "<AuthIP>" + prefix + "</AuthIP>") << lan.address << "/" << lan.prefix_bits;
    EXPECT_EQ(line_asked(line), "") << "asked again once there";
}

// The names the settings add (Security/ServerName) are answered from the
// start, which lists every name answered and says where one is added; an
// entry that is no host name is said on standard error and left out.
TEST(Program, ServerNamesOfTheSettingsAreAnsweredAndListedAtStart) {
    temp_folder folder;
    folder.write("Quillstream.xml", "<Quillstream><Security><ServerName>pc.lan</ServerName>"
                                    "<ServerName>a b</ServerName></Security></Quillstream>");
    reserved_port reserved;
    const int port = reserved.number();
    program server(folder, port);
    ASSERT_TRUE(eventually([&] { return accepts(port); }));
    ASSERT_TRUE(eventually([&] { return server.standard_output().find("the server answers to ") != std::string::npos; }));
    const std::string output = server.standard_output();
    const std::string names = output.substr(output.find("the server answers to "));
    EXPECT_NE(names.find("localhost, "), std::string::npos) << names;
    EXPECT_NE(names.find(", pc.lan, "), std::string::npos) << names;
    EXPECT_NE(names.find("Security section of " + folder.path("Quillstream.xml")), std::string::npos) << names;
    EXPECT_NE(server.standard_error().find("Security/ServerName \"a b\" is not a host name: left out"),
              std::string::npos)
        << server.standard_error();
    for (const auto& [host, status] : {std::pair<std::string, const char*>{"pc.lan", "404"}, {"a b", "400"},
                                       {"pc.home.arpa", "400"}}) {
        raw_client client(port);
        client.send("GET /missing HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                    "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(client.read_all().substr(9, 3), status) << host;
    }
}

TEST(Program, ServesOnlyTheAddressesOfSecurityAuthIP) {
    temp_folder folder;
    folder.write("Quillstream.xml",
                 "<Quillstream><Security><AuthIP>127.0.0.2</AuthIP><AuthIP><x/></AuthIP></Security></Quillstream>");
    reserved_port reserved;
    const int port = reserved.number();
    program server(folder, port);
    ASSERT_TRUE(eventually([&] { return accepts(port); }));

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

// A refused address flooding the server with connections gets at most one
// pair of lines a second, and the lines still account for every refusal.
TEST(Program, RefusedFloodIsLoggedOnceASecondWithItsCount) {
    temp_folder folder;
    folder.write("Quillstream.xml", "<Quillstream><Security><AuthIP>127.0.0.2</AuthIP></Security></Quillstream>");
    reserved_port reserved;
    int port = reserved.number();
    program server(folder, port);
    ASSERT_TRUE(eventually([&] { return accepts(port); }));
    const std::string log_path = folder.path("Quillstream.log");
    const std::string refused = "Requête provenant de [127.0.0.1] refusée";

    // What the log tells: the refusal lines, and the refusals they account for.
    struct told {
        int lines = 0, refusals = 0, response_lines = 0;
    };
    auto read_told = [&] {
        told t;
        std::string log = temp_folder::read(log_path);
        for (size_t at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1)) {
            ++t.lines;
            int count = 1;
            std::sscanf(log.c_str() + at + refused.size(), " (%d fois", &count);
            t.refusals += count;
        }
        const std::string response = "Réponse avec code 1 : [127.0.0.1]";
        for (size_t at = log.find(response); at != std::string::npos; at = log.find(response, at + 1))
            ++t.response_lines;
        return t;
    };

    // The probe that saw the server listen was refused too.
    told t;
    ASSERT_TRUE(eventually([&] { return (t = read_told()).refusals >= 1; }));
    const int earlier = t.refusals;
    const int flood = 300;
    const auto began = steady::now();
    for (int i = 0; i < flood; ++i) {
        raw_client client(port);
        client.read_all();  // closed unanswered
    }
    // The refusals after the last line are told by the next line, a second
    // on: refused again until a line tells every one of them. Each refusal
    // line is followed by its response line, written apart.
    int more = 0;
    EXPECT_TRUE(eventually([&] {
        raw_client(port).read_all();
        ++more;
        t = read_told();
        return t.refusals == earlier + flood + more && t.response_lines == t.lines;
    })) << t.refusals << " refusals told in " << t.lines << " lines:\n" << temp_folder::read(log_path);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(steady::now() - began).count();
    EXPECT_LE(t.lines, seconds + 3);
    EXPECT_EQ(t.response_lines, t.lines);
}

}  // namespace
}  // namespace qs::test
