#pragma once
// Titles and paths may hold bytes that are not UTF-8 (file names can). The
// dialogs show them decoded, and write back the very bytes they read unless
// the user changed the text.
#include <QLineEdit>
#include <QString>
#include <string>

namespace qs {

inline QString shown_text(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }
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
