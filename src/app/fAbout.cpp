/*
 * Builds the fixed-size about dialog on a white background. A label shows a picture painted in
 * code with the name, a subtitle and the version caption, and two buttons sit below it. The Ok
 * button accepts the dialog; the system-information button opens a modal TfrmSystemInfo parented
 * to this dialog.
 */
#include "fAbout.h"

#include "fSystemInfo.h"
#include "VersionInfo.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"frmAbout"_s);
    setWindowTitle(u"Πληροφορίες για την εφαρμογή"_s);
    // The picture is 250 pixels high and the buttons sit at y 255 with height 25, so they end at
    // 280 of the 285.
    setFixedSize(465, 285);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(0, 0, 465, 250);
    // Picture is static and paints the same image every time it is called.
    Image1->setPixmap(Picture());

    btnOk = new QPushButton(u"&Εντάξει"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setGeometry(372, 255, 85, 25);
    btnOk->setDefault(true);
    btnSysInfo = new QPushButton(u"&Πληροφορίες συστήματος..."_s, this);
    btnSysInfo->setObjectName(u"btnSysInfo"_s);
    btnSysInfo->setGeometry(8, 255, 200, 25);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Our own page of system information: a tool of the system may not be installed at all.
    connect(btnSysInfo, &QPushButton::clicked, this, [this] {
        // Lives on the stack: exec blocks until it closes, and the dialog is destroyed when the
        // lambda returns.
        TfrmSystemInfo info(this);
        info.exec();
    });
}

QPixmap TfrmAbout::Picture()
{
    // The pixmap has the label's size, 465 by 250, so it fills the label with no scaling.
    QPixmap pixmap(465, 250);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, 250);
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    gradient.setColorAt(1, QColor(0xd9, 0xe6, 0xf5));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 40, 465, 60), Qt::AlignCenter, u"Lyssor"_s);
    font.setPointSize(13);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 105, 465, 30), Qt::AlignCenter, u"Πρόγραμμα προσφοράς προμηθευτή"_s);
    QString version;
    GetVersionCaption(version);
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(QColor(0x1f, 0x4e, 0x8c));
    // trimmed removes the leading space of " Ver "; without a version the text is empty and
    // nothing is drawn.
    painter.drawText(QRect(0, 200, 465, 30), Qt::AlignCenter, version.trimmed());
    return pixmap;
}
