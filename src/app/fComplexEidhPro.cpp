#include "fComplexEidhPro.h"

#include "Application.h"
#include "BriefData.h"
#include "DbControls.h"
#include "DbGrid.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const std::vector<TwwDBNavigator::TButton> kNavigatorButtons = {
    TwwDBNavigator::nbFirst,  TwwDBNavigator::nbPrior,  TwwDBNavigator::nbNext, TwwDBNavigator::nbLast,
    TwwDBNavigator::nbInsert, TwwDBNavigator::nbDelete, TwwDBNavigator::nbEdit, TwwDBNavigator::nbPost,
    TwwDBNavigator::nbCancel, TwwDBNavigator::nbRefresh,
};

QString entry(const char16_t *field, int width, const char16_t *title, bool readOnly = false)
{
    return TGridColumn::Entry(QString::fromUtf16(field), width, QString::fromUtf16(title), readOnly);
}

// A titled panel over a memo; the splitter it sits in lets the user size it.
QWidget *memoPanel(QWidget *parent, QLabel *&label, TwwDBMemo *&memo, const QString &labelName,
                   const QString &memoName)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    label = new QLabel(panel);
    label->setObjectName(labelName);
    memo = new TwwDBMemo(panel);
    memo->setObjectName(memoName);
    layout->addWidget(label);
    layout->addWidget(memo, 1);
    return panel;
}

TwwDBNavigator *navigator(QWidget *parent, const QString &name, TovClient *dataSet)
{
    auto *nav = new TwwDBNavigator(parent);
    nav->setObjectName(name);
    nav->SetButtons(kNavigatorButtons);
    nav->SetDataSet(dataSet);
    return nav;
}

TwwDBGrid *grid(QWidget *parent, const QString &name, const TDataSource *source, const QStringList &columns)
{
    auto *g = new TwwDBGrid(parent);
    g->setObjectName(name);
    g->SetSelected(columns);
    g->SetDataSet(source->DataSet);
    g->Model()->SetAutoEdit(source->AutoEdit);
    return g;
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
    splMain->setHandleWidth(16);
    splMain->setChildrenCollapsible(false);

    // Upper area: the tender's components of the line.
    auto *upper = new QWidget(splMain);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    navExart = navigator(upper, u"navExart"_s, brief.cdsProsfEidhExa);
    upperLayout->addWidget(navExart, 0, Qt::AlignLeft);
    auto *splExart = new QSplitter(Qt::Vertical, upper);
    splExart->setObjectName(u"splExart"_s);
    grdExart = grid(splExart, u"grdExart"_s, brief.dsProsfEidhExa,
                    {entry(u"AA", 10, u"AA"), entry(u"EIDOS_DESC", 118, u"Περιγραφή εξαρτήματος")});
    splExart->addWidget(grdExart);
    splExart->addWidget(memoPanel(splExart, lblExart, dbmExart, u"pnlExart"_s, u"dbmExart"_s));
    dbmExart->SetDataField(brief.cdsProsfEidhExa, u"EIDOS_TECHICAL"_s);
    splExart->setStretchFactor(0, 3);
    splExart->setStretchFactor(1, 2);
    upperLayout->addWidget(splExart, 1);

    // Lower area: the supplier's spare parts of the current component.
    auto *lower = new QWidget(splMain);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    navAntal = navigator(lower, u"navAntal"_s, brief.cdsProsfEidhAntal);
    lowerLayout->addWidget(navAntal, 0, Qt::AlignLeft);
    auto *splAntal = new QSplitter(Qt::Vertical, lower);
    splAntal->setObjectName(u"splAntal"_s);
    grdAntal = grid(splAntal, u"grdAntal"_s, brief.dsProsfEidhAntal,
                    {
                        entry(u"EIDOS_CODIKOS_SUPPLIER", 20, u"EIDOS_CODIKOS_SUPPLIER"),
                        entry(u"DESCEIDOSSUPPL", 30, u"DESCEIDOSSUPPL"),
                        entry(u"SUPPL_MONADA_METRHSHS", 20, u"SUPPL_MONADA_METRHSHS"),
                        entry(u"SUPPL_POSOTHTA", 10, u"SUPPL_POSOTHTA"),
                        entry(u"EIDOS_PRICE_PROM", 11, u"Τιμή μονάδας~ή Τιμή συσκευασίας"),
                        entry(u"FPA", 8, u"FPA"),
                        entry(u"VALUE", 10, u"VALUE", true),
                    });
    grdAntal->SetTitleLines(4);
    splAntal->addWidget(grdAntal);
    splAntal->addWidget(memoPanel(splAntal, lblAntal, dbmAntal, u"pnlAntal"_s, u"dbmAntal"_s));
    dbmAntal->SetDataField(brief.cdsProsfEidhAntal, u"PROM_TEXNIKH"_s);
    splAntal->setStretchFactor(0, 3);
    splAntal->setStretchFactor(1, 2);
    lowerLayout->addWidget(splAntal, 1);

    splMain->addWidget(upper);
    splMain->addWidget(lower);
    splMain->setSizes({265, 674 - 265});
    layout->addWidget(splMain, 1);

    auto *bottom = new QHBoxLayout;
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setDefault(true);
    BitBtn2->setAutoDefault(true);
    bottom->addStretch();
    bottom->addWidget(BitBtn2);
    layout->addLayout(bottom);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);

    FormCreate();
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

void TfrmComplexEidhPro::SetEditableParts()
{
    grdExart->SetReadOnly(true);
    dbmExart->SetReadOnly(true);
    grdAntal->SetReadOnly(false);
    dbmAntal->SetReadOnly(false);
}

void TfrmComplexEidhPro::ShowView()
{
    show();
    raise();
}

void TfrmComplexEidhPro::closeEvent(QCloseEvent *event)
{
    const bool posted = RunGuarded([this] {
        UpdateFocusedControl();
        TovClient &spareParts = *m_brief.cdsProsfEidhAntal;
        if (spareParts.State() == TDataSetState::dsEdit || spareParts.State() == TDataSetState::dsInsert)
            spareParts.Post();
    });
    if (!posted) {
        event->ignore();
        return;
    }
    setAttribute(Qt::WA_DeleteOnClose);
    event->accept();
    Q_EMIT Closed();
}

void TfrmComplexEidhPro::reject()
{
    // Escape closes through the same path as the button.
    close();
}
