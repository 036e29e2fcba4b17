/*
 * Builds the components and spare-parts window from two areas that makeArea creates inside a
 * vertical splitter. Each area has a navigator, a grid and a memo, all bound to one data source of
 * the brief, so they follow the same record. The constructor copies each area's widgets into the
 * public members, and FormCreate then sets the titles. The owner uses SetEditableParts and
 * ShowView through TComponentsView. An accepted close posts any pending spare-part edit, deletes
 * the dialog and emits Closed.
 */
#include "fComplexEidhPro.h"

#include "Application.h"
#include "BriefData.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "WindowFit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both areas' navigators share these ten buttons, in this order.
const std::vector<TwwDBNavigator::TButton> kNavigatorButtons = {
    TwwDBNavigator::nbFirst,  TwwDBNavigator::nbPrior,  TwwDBNavigator::nbNext, TwwDBNavigator::nbLast,
    TwwDBNavigator::nbInsert, TwwDBNavigator::nbDelete, TwwDBNavigator::nbEdit, TwwDBNavigator::nbPost,
    TwwDBNavigator::nbCancel, TwwDBNavigator::nbRefresh,
};

// Lets the column lists below be written with UTF-16 literals. readOnly defaults to false; of all
// the columns, only VALUE passes true.
QString entry(const char16_t *field, int width, const char16_t *title, bool readOnly = false)
{
    return TGridColumn::Entry(QString::fromUtf16(field), width, QString::fromUtf16(title), readOnly);
}

// One area of the dialog: a navigator, a grid and under it a titled memo panel that the user can
// size. Its widgets are named after the area ("navExart", "grdExart", "lblExart", "dbmExart").
struct TArea {
    QWidget *widget;
    TwwDBNavigator *navigator;
    TwwDBGrid *grid;
    QLabel *label;
    TwwDBMemo *memo;
};

// source must not be null. Its DataSet drives the navigator, the grid and the memo together, and
// its AutoEdit setting passes to the grid's model. All the widgets are children of area.widget, so
// the returned struct holds only pointers.
TArea makeArea(QWidget *parent, const QString &name, const TDataSource *source, const QStringList &columns,
               const QString &memoField)
{
    TArea area{};
    area.widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(area.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    area.navigator = new TwwDBNavigator(area.widget);
    area.navigator->setObjectName(u"nav"_s + name);
    area.navigator->SetButtons(kNavigatorButtons);
    area.navigator->SetDataSet(source->DataSet);
    layout->addWidget(area.navigator, 0, Qt::AlignLeft);

    // The inner splitter puts the grid above the memo panel so the user can trade height between
    // them.
    auto *splitter = new QSplitter(Qt::Vertical, area.widget);
    splitter->setObjectName(u"spl"_s + name);
    area.grid = new TwwDBGrid(splitter);
    area.grid->setObjectName(u"grd"_s + name);
    area.grid->SetSelected(columns);
    area.grid->SetDataSet(source->DataSet);
    area.grid->Model()->SetAutoEdit(source->AutoEdit);

    auto *panel = new QWidget(splitter);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 2, 0, 0);
    panelLayout->setSpacing(2);
    area.label = new QLabel(panel);
    area.label->setObjectName(u"lbl"_s + name);
    area.memo = new TwwDBMemo(panel);
    area.memo->setObjectName(u"dbm"_s + name);
    area.memo->SetDataField(source->DataSet, memoField);
    panelLayout->addWidget(area.label);
    panelLayout->addWidget(area.memo, 1);

    // Sets the order, grid at index 0 and panel at index 1, which the stretch factors below refer
    // to. With factors 3 and 2, the grid takes the larger share of extra height.
    splitter->addWidget(area.grid);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    return area;
}

} // namespace

TfrmComplexEidhPro::TfrmComplexEidhPro(TDmBrief &brief, QWidget *owner)
    : QDialog(owner, Qt::Window | Qt::WindowStaysOnTopHint), m_brief(brief)
{
    setObjectName(u"frmComplexEidhPro"_s);
    setWindowTitle(u"Εξαρτήματα και ανταλλακτικά ειδών"_s);
    setModal(false);
    resize(770, 674);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    splMain = new QSplitter(Qt::Vertical, this);
    splMain->setObjectName(u"splMain"_s);
    // A wide handle, and since children cannot collapse, neither area can be dragged out of sight.
    splMain->setHandleWidth(16);
    splMain->setChildrenCollapsible(false);

    // Upper area: the tender's components of the line; lower area: the supplier's spare parts of
    // the current component.
    const TArea upper = makeArea(splMain, u"Exart"_s, brief.dsProsfEidhExa,
                                 {entry(u"AA", 10, u"AA"), entry(u"EIDOS_DESC", 118, u"Περιγραφή εξαρτήματος")},
                                 u"EIDOS_TECHICAL"_s);
    const TArea lower = makeArea(splMain, u"Antal"_s, brief.dsProsfEidhAntal,
                                 {
                                     entry(u"EIDOS_CODIKOS_SUPPLIER", 20, u"EIDOS_CODIKOS_SUPPLIER"),
                                     entry(u"DESCEIDOSSUPPL", 30, u"DESCEIDOSSUPPL"),
                                     entry(u"SUPPL_MONADA_METRHSHS", 20, u"SUPPL_MONADA_METRHSHS"),
                                     entry(u"SUPPL_POSOTHTA", 10, u"SUPPL_POSOTHTA"),
                                     entry(u"EIDOS_PRICE_PROM", 11, u"Τιμή μονάδας~ή Τιμή συσκευασίας"),
                                     entry(u"FPA", 8, u"FPA"),
                                     entry(u"VALUE", 10, u"VALUE", true),
                                 },
                                 u"PROM_TEXNIKH"_s);
    // The areas stay owned by splMain; these members are pointers into them for the rest of the
    // class.
    navExart = upper.navigator;
    grdExart = upper.grid;
    lblExart = upper.label;
    dbmExart = upper.memo;
    navAntal = lower.navigator;
    grdAntal = lower.grid;
    lblAntal = lower.label;
    dbmAntal = lower.memo;
    // Only the lower grid gets four title lines.
    grdAntal->SetTitleLines(4);

    splMain->addWidget(upper.widget);
    splMain->addWidget(lower.widget);
    // The upper area starts at 265 pixels and the lower one gets the rest of the 674 design
    // height.
    splMain->setSizes({265, 674 - 265});
    layout->addWidget(splMain, 1);

    auto *bottom = new QHBoxLayout;
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    // As the default button, Enter closes the window.
    BitBtn2->setDefault(true);
    BitBtn2->setAutoDefault(true);
    bottom->addStretch();
    bottom->addWidget(BitBtn2);
    layout->addLayout(bottom);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);

    // Runs after every widget and member pointer exists, since it sets the titles of the grids,
    // labels and button.
    FormCreate();
    // Every column of both grids in sight, the price's title included.
    FitDialogToColumns(this, QSize(770, 674), {grdExart, grdAntal}, 8);
}

void TfrmComplexEidhPro::FormCreate()
{
    SetGridColumnTitle(grdExart, u"AA"_s, u"Α/Α"_s);
    SetGridColumnTitle(grdAntal, u"DESCEIDOSSUPPL"_s, u"Ονομασία"_s);
    SetGridColumnTitle(grdAntal, u"EIDOS_CODIKOS_SUPPLIER"_s, u"Κωδικός είδους"_s);
    SetGridColumnTitle(grdAntal, u"SUPPL_POSOTHTA"_s, u"Ποσότητα"_s);
    SetGridColumnTitle(grdAntal, u"SUPPL_MONADA_METRHSHS"_s, u"Μονάδα μέτρησης"_s);
    SetGridColumnTitle(grdAntal, u"FPA"_s, u"Φ.Π.Α."_s);
    SetGridColumnTitle(grdAntal, u"VALUE"_s, u"Αξία"_s);
    BitBtn2->setText(u"&Έξοδος"_s);
    lblExart->setText(u"Τεχνικές προδιαγραφές εξαρτήματος Γραφείου Προμηθειών"_s);
    lblAntal->setText(u"Τεχνικές προδιαγραφές Προμηθευτή"_s);
}

// Called by the owner: the tender's components stay read-only, while the supplier's spare parts
// and their memo can be edited.
void TfrmComplexEidhPro::SetEditableParts()
{
    grdExart->SetReadOnly(true);
    dbmExart->SetReadOnly(true);
    grdAntal->SetReadOnly(false);
    dbmAntal->SetReadOnly(false);
}

// The window is not modal: raise brings it to the front, and the owner stays usable.
void TfrmComplexEidhPro::ShowView()
{
    show();
    raise();
}

void TfrmComplexEidhPro::closeEvent(QCloseEvent *event)
{
    // A false result from RunGuarded means the work failed. The close is then ignored and the edit
    // stays on screen.
    const bool posted = RunGuarded([this] {
        // Runs first so a value still in the focused editor reaches the dataset before its state
        // is checked.
        UpdateFocusedControl();
        // m_brief must outlive the dialog, and cdsProsfEidhAntal must not be null.
        TovClient &spareParts = *m_brief.cdsProsfEidhAntal;
        // A spare part inserted and left empty is dropped, not posted.
        if (spareParts.State() == TDataSetState::dsEdit || spareParts.State() == TDataSetState::dsInsert)
            spareParts.CheckBrowseMode();
    });
    if (!posted) {
        event->ignore();
        return;
    }
    // Set only on an accepted close, so a refused close leaves the dialog alive. Closed is emitted
    // before close() returns and deletes the widget, so holders can drop their pointer in time.
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
    Q_EMIT Closed();
}

// QDialog's own reject would only hide the dialog, which skips the post and the deletion in
// closeEvent.
void TfrmComplexEidhPro::reject()
{
    // Escape closes through the same path as the button.
    close();
}
