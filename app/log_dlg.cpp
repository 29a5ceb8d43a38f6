/*
 * Implements the log viewer, which shows Quillstream.log and follows it as it grows.
 * read_position_ counts the bytes already shown. LoadLog reads the file from its start and
 * replaces the text. A timer that fires every second then appends any whole lines written after
 * that position.
 */
#include "log_dlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "base/files.h"
#include "dialog_buttons.h"
#include "exact_text.h"
#include "icons.h"

namespace qs {

namespace {

// A relative name, so the file is opened from the current working folder.
constexpr const char* log_file = "Quillstream.log";
constexpr int follow_period_ms = 1000;

struct file_closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

CLogDlg::CLogDlg(QWidget* parent) : QDialog(parent), text_(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Quillstream Log"));
    setWindowIcon(icons::program());
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QDialogButtonBox* buttons = dialog_buttons(*this, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(720, 420);
    OnInitDialog();
}

void CLogDlg::OnInitDialog() {
    LoadLog();
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    timer_.start(follow_period_ms);
}

void CLogDlg::LoadLog() {
    int64_t previous = read_position_;
    // Reading from zero replaces the whole text. On failure, the old position and text stay.
    read_position_ = 0;
    QString lines;
    if (!read_new_lines(lines)) {
        read_position_ = previous;
        return;
    }
    text_->setPlainText(lines);
    scroll_to_end();
}

void CLogDlg::OnTimer() {
    if (!isVisible()) return;
    // A log that became shorter is read again only when the viewer is shown again.
    if (query_file_size(log_file) <= read_position_) return;
    QString lines;
    if (!read_new_lines(lines) || lines.isEmpty()) return;
    QTextCursor end = text_->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(lines);
    scroll_to_end();
}

bool CLogDlg::read_new_lines(QString& lines) {
    std::unique_ptr<std::FILE, file_closer> file(std::fopen(log_file, "rb"));
    // A missing file or a failed seek changes neither the position nor the text.
    if (!file || fseeko(file.get(), read_position_, SEEK_SET) != 0) return false;
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, n);
    // A line still being written shows once it is whole.
    size_t end = bytes.rfind('\n');
    // Only whole lines count. Of "ab\ncd\nef", the first six bytes are kept and the position moves
    // by six. "ef" is read again on the next tick.
    bytes.resize(end == std::string::npos ? 0 : end + 1);
    read_position_ += int64_t(bytes.size());
    std::string shown;
    shown.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\r') shown += c;
    lines = shown_lines(shown);
    return true;
}

void CLogDlg::scroll_to_end() {
    text_->moveCursor(QTextCursor::End);
    text_->ensureCursorVisible();
    // Setting the scroll bar to its maximum keeps the last line in view at the bottom.
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

}  // namespace qs
