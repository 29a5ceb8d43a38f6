#pragma once
// "Quillstream Log": the program's log file, followed once a second while
// the viewer shows.
#include <QDialog>
#include <QTimer>
#include <cstdint>

class QPlainTextEdit;

namespace qs {

class CLogDlg : public QDialog {
public:
    explicit CLogDlg(QWidget* parent = nullptr);

    // Shows the whole log again, from its start.
    void LoadLog();
    // Appends what the log gained since the last read, while the viewer shows.
    void OnTimer();

    QPlainTextEdit* text() const { return text_; }

private:
    void OnInitDialog();
    // The complete lines from the read position on; moves the position past them.
    bool read_new_lines(QString& lines);
    void scroll_to_end();

    QPlainTextEdit* text_;
    QTimer timer_;
    int64_t read_position_ = 0;
};

}  // namespace qs
