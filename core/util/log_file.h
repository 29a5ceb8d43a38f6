#pragma once
// One log file open for appending. Each line goes out in one write() on a
// descriptor opened with O_APPEND: the kernel appends each write whole, so
// lines of different threads (or of several descriptors on the same file)
// never mix, and no lock is needed around it (a lock there made every request
// thread wait for the others' writes).
#include <string>

namespace qs {

class log_file {
public:
    // With append off the file starts empty. Throws estream when the file
    // cannot be opened.
    log_file(const std::string& path, bool append);
    ~log_file();
    log_file(const log_file&) = delete;
    log_file& operator=(const log_file&) = delete;

    // False when the line could not be written whole.
    bool write_line(const std::string& line);

private:
    int fd_;
};

}  // namespace qs
