#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: a picture with the program's name and version, and the system information.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *Image1;
    QPushButton *btnOk;
    QPushButton *btnSysInfo;

    static QPixmap Picture();
};
