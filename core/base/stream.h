#pragma once
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"

namespace qs {

// Output stream of a connection, a file or memory. Pages and plug-ins write
// through it; a failed write throws estream.
class outstream {
public:
    virtual ~outstream() = default;

    void write(const char* data, size_t size) {
        do_write(data, size);
        position_ += int64_t(size);
    }
    void put(std::string_view text) { write(text.data(), text.size()); }
    void put(char c) { write(&c, 1); }
    // printf-style write; the format must be a literal of the program, never outside text.
    void putf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes `length` bytes of an open file, from `offset` on, without
    // moving the file's own position; the count written, fewer when the file
    // ends first.
    int64_t write_file(int fd, int64_t offset, int64_t length) {
        int64_t written = do_write_file(fd, offset, length);
        position_ += written;
        return written;
    }
    // Bytes written so far.
    int64_t tell() const { return position_; }
    virtual void flush() {}
    // What is buffered goes out and the reader sees the end (a connection
    // closes its sending side), without waiting for the reader. Later writes
    // may fail.
    virtual void end_output() {}

protected:
    virtual void do_write(const char* data, size_t size) = 0;
    // Reads the file in large blocks and writes them; a stream that can do
    // better (a socket) overrides it.
    virtual int64_t do_write_file(int fd, int64_t offset, int64_t length);

private:
    int64_t position_ = 0;
};

// Input stream of a connection. Reads wait at most the stream's time-out and
// throw estream when it runs out or the peer has gone.
class instream {
public:
    virtual ~instream() = default;
    // Next byte, or -1 at the end of the stream.
    virtual int get() = 0;
    // Next byte without taking it, or -1 at the end of the stream.
    virtual int peek() = 0;
    // Up to size bytes; 0 at the end of the stream.
    virtual size_t read(char* buffer, size_t size) = 0;
    // Whether data (or the end of the stream) arrives within the time.
    virtual bool wait_for_data(int timeout_ms) = 0;
};

// In-memory output with an optional cap: whatever goes beyond it is dropped.
class outmemory : public outstream {
public:
    explicit outmemory(size_t cap = std::string::npos) : cap_(cap) {}
    const std::string& text() const { return data_; }
    std::string& text() { return data_; }

protected:
    void do_write(const char* data, size_t size) override {
        if (data_.size() >= cap_) return;
        data_.append(data, std::min(size, cap_ - data_.size()));
    }

private:
    std::string data_;
    size_t cap_;
};

}  // namespace qs
