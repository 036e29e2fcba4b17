#pragma once

// "Πληροφορίες συστήματος": what support asks for first, in one place the user can copy from: the
// program's version and build, the Qt library, the operating system and the folders the program
// keeps its files in.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The text of the dialog, one "name: value" per line.
QString SystemInfoText();

class TfrmSystemInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSystemInfo(QWidget *parent = nullptr);

    QPlainTextEdit *memInfo;
    QPushButton *btnCopy;
    QPushButton *btnClose;

    // Puts the whole text on the clipboard and says so on the button.
    void CopyClick();
};
