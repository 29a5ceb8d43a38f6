#pragma once
// An input stream over fixed bytes, for feeding a request object in tests.
#include <algorithm>
#include <string>

#include "base/stream.h"

namespace qs::test {

class string_instream : public instream {
public:
    explicit string_instream(std::string text) : text_(std::move(text)) {}
    int get() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }
    int peek() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
    size_t read(char* buffer, size_t size) override {
        size_t n = std::min(size, text_.size() - pos_);
        text_.copy(buffer, n, pos_);
        pos_ += n;
        return n;
    }
    bool wait_for_data(int) override { return true; }

private:
    std::string text_;
    size_t pos_ = 0;
};

}  // namespace qs::test
