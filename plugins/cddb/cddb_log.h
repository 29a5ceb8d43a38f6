#pragma once
// The CD database client's own log, "cddb.log" in the program's folder, in
// the line format of the program's log. It is appended to across lookups and
// runs; each lookup has its own descriptor, so lookups that run at the same
// time neither close the file under each other nor mix their lines.
#include <memory>
#include <string>

#include "util/log_file.h"

namespace qs {

constexpr const char* cddb_log_file = "cddb.log";

class cddb_log {
public:
    // Opens the file for appending; one that cannot be opened logs nothing.
    void open(const std::string& path);
    bool is_open() const { return file_ != nullptr; }
    // Levels as write_log's (1 "Erreur: ", 3 no prefix); outside text goes in
    // as an argument, never as the format.
    void write(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    std::unique_ptr<log_file> file_;
};

}  // namespace qs
