/*
 * Builds a non-modal, always-on-top window over the given dataset: an exit button above a
 * read-only grid of four columns. The grid is given field-name titles first, and
 * SetGridColumnTitle then replaces them with Greek titles. The window is centred on the primary
 * screen both before and after FitDialogToColumns, because the fit may change its size.
 */
#include "fAnalytikoForeon.h"

#include "DbGrid.h"
#include "WindowFit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmAnalytikoForeon::TfrmAnalytikoForeon(TovClient *agencyLines, QWidget *owner)
    : QDialog(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"frmAnalytikoForeon"_s);
    setWindowTitle(u"Αιτήσεις ανά Φορέα"_s);
    setModal(false);
    // The same design size is passed to FitDialogToColumns below, which keeps it as the minimum
    // where the screen allows.
    resize(910, 253);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    Button1 = new QPushButton(u"Έξοδος"_s, this);
    Button1->setObjectName(u"Button1"_s);
    top->addWidget(Button1);
    top->addStretch();
    layout->addLayout(top);
    // This only closes the window; no delete-on-close attribute is set here.
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);

    wwDBGrid2 = new TwwDBGrid(this);
    wwDBGrid2->setObjectName(u"wwDBGrid2"_s);
    // Each title starts as its field name; the SetGridColumnTitle calls below depend on these
    // field names.
    wwDBGrid2->SetSelected({
        TGridColumn::Entry(u"STORE_NAME"_s, 60, u"STORE_NAME"_s, false),
        TGridColumn::Entry(u"EIDOSRECSN"_s, 10, u"EIDOSRECSN"_s, false),
        TGridColumn::Entry(u"DELIVER_ADDRESS"_s, 40, u"DELIVER_ADDRESS"_s, false),
        TGridColumn::Entry(u"EIDOS_POSOTHTA"_s, 10, u"EIDOS_POSOTHTA"_s, false),
    });
    wwDBGrid2->SetDataSet(agencyLines);
    // The office's own breakdown: shown, not edited.
    wwDBGrid2->SetReadOnly(true);
    layout->addWidget(wwDBGrid2, 1);

    SetGridColumnTitle(wwDBGrid2, u"STORE_NAME"_s, u"Αποθήκη"_s);
    SetGridColumnTitle(wwDBGrid2, u"EIDOSRECSN"_s, u"Είδος"_s);
    SetGridColumnTitle(wwDBGrid2, u"DELIVER_ADDRESS"_s, u"Διελυθυνση"_s);
    SetGridColumnTitle(wwDBGrid2, u"EIDOS_POSOTHTA"_s, u"Ποσότητα"_s);
    // The quantity, the column that matters most here, must not hide at the right edge.
    FitDialogToColumns(this, QSize(910, 253), {wwDBGrid2}, 8);
    // The window is centred again because the fit may have widened it, and rect().center() now
    // reflects the new size.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
