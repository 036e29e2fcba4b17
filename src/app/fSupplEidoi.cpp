#include "fSupplEidoi.h"

#include "Application.h"
#include "BriefData.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "FilterDialog.h"
#include "SupplCatalogue.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TfrmSuppEidoi::TfrmSuppEidoi(TDmBrief &brief, TwwFilterDialog &finder, const TSupplDataOwner &file, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_brief(brief)
    , m_finder(finder)
    , m_file(file)
{
    setObjectName(u"frmSuppEidoi"_s);
    setWindowTitle(u"Αρχείο ειδών προμηθευτή"_s);
    resize(708, 392);

    btnSelData = new QPushButton(this);
    btnSelData->setObjectName(u"btnSelData"_s);
    Button1 = new QPushButton(this);
    Button1->setObjectName(u"Button1"_s);
    Button2 = new QPushButton(this);
    Button2->setObjectName(u"Button2"_s);
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnSelData);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addStretch();

    // The columns as designed; their titles are set when the window is created.
    grdSupplData = new TwwDBGrid(this);
    grdSupplData->setObjectName(u"grdSupplData"_s);
    grdSupplData->SetSelected({TGridColumn::Entry(u"CodeEidosSuppl"_s, 20, u"CodeEidosSuppl"_s, false),
                               TGridColumn::Entry(u"DescEidosSuppl"_s, 60, u"DescEidosSuppl"_s, false),
                               TGridColumn::Entry(u"Price"_s, 10, u"Price"_s, false),
                               TGridColumn::Entry(u"Monada"_s, 20, u"Monada"_s, false)});
    grdSupplData->SetTitleButtons(true);
    grdSupplData->SetDataSet(brief.dsSupplData->DataSet);
    grdSupplData->Model()->SetAutoEdit(brief.dsSupplData->AutoEdit);

    // The picker lists only what a search left: it says so, with the way back to every item.
    barSearch = new TSearchInForceBar(finder, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(barSearch);
    layout->addWidget(grdSupplData, 1);

    const auto wire = [this](QPushButton *button, void (TfrmSuppEidoi::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] {
            UpdateFocusedControl();
            RunGuarded([this, handler] { (this->*handler)(); });
        });
    };
    wire(btnSelData, &TfrmSuppEidoi::btnSelDataClick);
    wire(Button1, &TfrmSuppEidoi::Button1Click);
    wire(Button2, &TfrmSuppEidoi::Button2Click);
    connect(grdSupplData, &TwwDBGrid::TitleButtonClick, this, [this](const QString &field) {
        RunGuarded([&] { grdSupplDataTitleButtonClick(field); });
    });

    FormCreate();
}

void TfrmSuppEidoi::FormCreate()
{
    if (TField *hidden = m_brief.cdsSupplData->FindField(u"clcKindNomisma"_s))
        hidden->Visible = false;
    SetGridColumnTitle(grdSupplData, u"DescEidosSuppl"_s, u"Περιγραφή είδους"_s);
    SetGridColumnTitle(grdSupplData, u"CodeEidosSuppl"_s, u"Κωδικός είδους"_s);
    SetGridColumnTitle(grdSupplData, u"Price"_s, u"Τιμή"_s);
    SetGridColumnTitle(grdSupplData, u"Monada"_s, u"Μονάδα μέτρησης"_s);
    btnSelData->setText(u"&Επιλογή"_s);
    Button1->setText(u"&Αποθήκευση αλλαγών"_s);
    Button2->setText(u"Ε&ύρεση"_s);
}

void TfrmSuppEidoi::PrepareSupplDataFind(TwwFilterDialog &finder, TovClient &catalogue)
{
    finder.SetDataSet(&catalogue);
    // A new search starts from the whole catalogue: the previous one ends here, also when this
    // one is cancelled.
    finder.ClearFilter();
    finder.ApplyFilter();
    finder.SelectedFields.clear();
    for (int i = 0; i < catalogue.FieldCount(); ++i)
        if (catalogue.Fields(i)->Visible)
            finder.SelectedFields << catalogue.Fields(i)->FieldName();
}

void TfrmSuppEidoi::closeEvent(QCloseEvent *event)
{
    RunGuarded([this] { FormClose(); });
    event->accept();   // hidden, not destroyed: the main window owns it
}

void TfrmSuppEidoi::showEvent(QShowEvent *event)
{
    // Nothing else places the window (without a window manager it would open at the screen's
    // corner): the first time over the middle of the main window, later where the user left it.
    if (!m_placed && parentWidget()) {
        m_placed = true;
        QRect place(QPoint(), size());
        place.moveCenter(parentWidget()->frameGeometry().center());
        if (const QScreen *screen = parentWidget()->screen()) {
            const QRect room = screen->availableGeometry();
            // On the screen, its top-left corner first when it does not fit.
            place.moveLeft(std::max(room.x(), std::min(place.x(), room.x() + room.width() - place.width())));
            place.moveTop(std::max(room.y(), std::min(place.y(), room.y() + room.height() - place.height())));
        }
        move(place.topLeft());
    }
    QWidget::showEvent(event);
}

void TfrmSuppEidoi::FormClose()
{
    m_finder.ClearFilter();
    m_finder.ApplyFilter();
}

void TfrmSuppEidoi::btnSelDataClick()
{
    PickSupplData(m_brief);
}

void TfrmSuppEidoi::Button1Click()
{
    SaveSupplData(*m_brief.cdsSupplData, m_file);
}

void TfrmSuppEidoi::Button2Click()
{
    PrepareSupplDataFind(m_finder, *m_brief.cdsSupplData);
    m_finder.Execute();
}

void TfrmSuppEidoi::grdSupplDataTitleButtonClick(const QString &AFieldName)
{
    if (grdSupplData->DataSet())
        SortSupplData(*grdSupplData->DataSet(), AFieldName);
}
