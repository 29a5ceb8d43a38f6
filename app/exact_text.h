#pragma once
// Titles and paths may hold bytes that are not UTF-8 (file names can). The
// dialogs show them as the box does (printable_text), and write back the
// very bytes they read unless the user changed the text.
#include <QLineEdit>
#include <QString>
#include <string>
#include <string_view>

#include "util/text.h"

namespace qs {

inline QString shown_text(const std::string& bytes) { return QString::fromStdString(printable_text(bytes)); }
// Lines (each ended by LF) shown so, one by one.
inline QString shown_lines(const std::string& bytes) {
    std::string shown;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        shown += printable_text(std::string_view(bytes).substr(start, end - start));
        if (end < bytes.size()) shown += '\n';
        start = end + 1;
    }
    return QString::fromStdString(shown);
}
inline std::string typed_text(const QString& text) { return text.toUtf8().toStdString(); }

// A line edit that gives back the bytes it was set to while nobody typed in it.
class exact_line_edit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    void set_bytes(const std::string& bytes) {
        bytes_ = bytes;
        setText(shown_text(bytes));  // also clears isModified
    }
    std::string bytes() const { return isModified() ? typed_text(text()) : bytes_; }

private:
    std::string bytes_;
};

}  // namespace qs
