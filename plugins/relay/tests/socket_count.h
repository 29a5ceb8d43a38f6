/*
 * The kernel's IPv4 and IPv6 connection tables give the inodes of sockets with that remote port,
 * and the process's fd folder shows which of those inodes it holds open.
 */
#pragma once
// Sockets of a process connected to a port, from /proc: whether the relay
// still holds its connection to a site.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace qs::test {

inline int connections_to(int port, pid_t pid = ::getpid()) {
    std::set<std::string> inodes;
    for (const char* table_name : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream table(table_name);
        std::string line;
        // The first line of each table is its header.
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            // The remote field is hex address:hex port, so the port after the colon is read in
            // base 16; no connection state is filtered.
            if (std::stoi(remote.substr(remote.find(':') + 1), nullptr, 16) == port) inodes.insert(inode);
        }
    }
    int count = 0;
    std::error_code error;
    // A process that is gone or unreadable ends the loop through the error code, giving zero.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // Socket links read socket:[inode]; the substring drops the 8-character prefix and the
        // closing bracket.
        if (target.rfind("socket:[", 0) == 0 && inodes.count(target.substr(8, target.size() - 9))) ++count;
    }
    return count;
}

}  // namespace qs::test
