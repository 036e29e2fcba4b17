/*
 * Builds and runs the supplier's offer window: a menu, a status bar with a progress bar, and five
 * tabs. Their controls are bound to the datasets of the offer module (m_brief) and to the lookup
 * lists (m_promLookup). The constructor has to go in order: builders, then bindData, then
 * connectHandlers, then FormCreate, which sets the grid titles and loads the catalogue file. Each
 * menu item and toolbar button goes through RunWorkflow, so only one command runs at a time. A
 * close or session end asked during a command is held in flags and carried out when the command
 * returns. An application-wide event filter lets menu keys and menu shortcuts act ahead of any
 * text box. On session end, an unsaved offer is written by the autosaver or to a recovery copy,
 * without asking.
 */
#include "ProsforaSuppl.h"

#include "AutoSave.h"
#include "LineSheets.h"
#include "LineTools.h"
#include "ReadDiag.h"
#include "RecoveryCopy.h"
#include "OfferMedia.h"
#include "WorkFiles.h"
#include "WorkGuards.h"

#include "AppUiPort.h"
#include "Application.h"
#include "BriefData.h"
#include "DbControls.h"
#include "DbFieldText.h"
#include "DbGrid.h"
#include "FilterDialog.h"
#include "SupplCatalogue.h"
#include "fSupplEidoi.h"
#include "ReportPreview.h"
#include "VersionInfo.h"
#include "fAbout.h"
#include "fAnalytikoForeon.h"
#include "fComplexEidhPro.h"
#include "reportp.h"
#include "uDmPromLookup.h"

#include <QAction>
#include <QScopedValueRollback>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSessionManager>
#include <QSplitter>
#include <QStandardPaths>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;


namespace {

// A grid column: the dataset field, its width in the grid's width units, its title, and whether
// the column can be edited.
struct TColumnDef {
    const char16_t *field;
    int width;
    const char16_t *title;
    bool readOnly;
};

// Offer lines: the first 22 titles are set when the window is created, the last three are the
// grid's own.
const TColumnDef kOfferColumns[] = {
    {u"codeaa", 6, u"Α/A Γ.Π.", true},
    {u"supplcodeaa", 6, u"Α/Α προμηθ.", false},
    {u"EIDOS_CODIKOS_PROM", 14, u"Κωδικός είδους Γ.Π.", true},
    {u"DESCEIDOSPROMOF", 60, u"Περιγραφή είδους Γ.Π.", false},
    {u"lkpMM", 10, u"Μον. μέτρησης Γ.Π.", false},
    {u"EIDOS_CODIKOS_SUPPLIER", 14, u"Κωδ. είδους προμηθ.", false},
    {u"DESCEIDOSSUPPL", 30, u"Περιγραφή είδους προμηθευτή", false},
    {u"EIDOS_POSOTHTA", 6, u"Ποσότητα", false},
    {u"MIN_PARAGELIA", 6, u"Ελάχ. παραγγελία", false},
    {u"SUPPL_MONADA_METRHSHS", 10, u"Μον. μέτρ. προμηθ.", false},
    {u"RELATION_MONADA_PROM", 6, u"Σχέση με μ.μ. διαγ.", false},
    {u"SUPPL_POSOTHTA", 6, u"Ποσότ. προμηθ.", false},
    {u"SUPPL_POSOT_SAMEMM", 6, u"Ποσότ. προμ. στην ίδια μον.", true},
    {u"EIDOS_PRICE_PROM", 6, u"Τιμή μον. προμηθ.", false},
    {u"EIDOS_PRICE", 6, u"Τιμή μον. Γ.Π.", true},
    {u"EIDOS_HAS_FPA", 4, u"Φ.Π.Α.", false},
    {u"EIDOS_KRATHSEIS", 10, u"Κρατήσεις", false},
    {u"FACTORY_1", 10, u"Εργοστάσιο α.", false},
    {u"FACTORY_2", 10, u"Εργοστάσιο β.", false},
    {u"FACTORY_3", 10, u"Εργοστάσιο γ.", false},
    {u"DATE_LHXHS", 8, u"Ημερ. λήξης", false},
    {u"DATE_PARASK", 8, u"Ημερ. κατασκευής", false},
    {u"EKAPTY_CODE", 60, u"Κωδ. ΕΚΑΠΤΥ", false},
    {u"SUPPL_OBESRV_PRICE", 10, u"Τιμή Παρατ.", false},
    {u"SUPPL_OBSERV_CODE", 60, u"Κωδ. Παρατ.", false},
};
// This is the count of kOfferColumns entries, out of 25, whose titles FormCreate sets. The last
// three keep the titles they are designed with.
constexpr int kOfferTitledColumns = 22;

const TColumnDef kPapersColumns[] = {
    {u"lkpSupplCut", 20, u"Κατηγορία", false},
    {u"TITLE", 80, u"Δικαιολογητικά", false},
    {u"DATE_EKDOSHS", 18, u"Ημερομηνία έκδοσης", false},
    {u"DATE_EXPIRE", 18, u"Ημερ. Λήξης", false},
    {u"NUM_PROTOKOLO", 30, u"Αρ. Πρωτοκόλου", false},
    {u"EKDOUSA_ARXH", 60, u"Εκδούσα Αρχή", false},
    {u"EKDOUSA_XORA", 20, u"Χώρα έκδοσης", false},
    {u"POSO", 10, u"Ποσο (για εγγυητικές μόνο)", false},
    {u"iclcKey", 10, u"iclcKey", false},
};

const TColumnDef kSupplierColumns[] = {
    {u"SUPPLIER_NAME", 60, u"Επωνυμία", false},
    {u"SUPPLIER_AFM", 9, u"ΑΦΜ", false},
    {u"SUPPLIER_CODE", 20, u"Κωδικός", false},
};

const TColumnDef kSupplDataColumns[] = {
    {u"CodeEidosSuppl", 20, u"Κωδικός είδους", false},
    {u"DescEidosSuppl", 60, u"Περιγραφή είδους", false},
    {u"Price", 10, u"Τιμή", false},
    {u"Monada", 20, u"Μονάδα μέτρησης", false},
};

// The column list as the grid is designed: columns whose titles the window sets at creation
// carry their field name until then.
template <std::size_t N>
QStringList designColumns(const TColumnDef (&defs)[N], std::size_t titledAtCreation = N)
{
    QStringList list;
    // With titledAtCreation 22 in the offer grid, column 0 starts out titled "codeaa" and gets its
    // real title at FormCreate, while column 22 ("EKAPTY_CODE") is designed with its title.
    // Passing 0 designs every column with its title.
    for (std::size_t i = 0; i < N; ++i) {
        const QString field = QString::fromUtf16(defs[i].field);
        list << TGridColumn::Entry(field, defs[i].width,
                                   i < titledAtCreation ? field : QString::fromUtf16(defs[i].title),
                                   defs[i].readOnly);
    }
    return list;
}

template <std::size_t N>
void setTitles(TwwDBGrid *grid, const TColumnDef (&defs)[N], std::size_t count = N)
{
    // Titles are matched to columns by field name, so only the first count definitions are
    // touched.
    for (std::size_t i = 0; i < count; ++i)
        SetGridColumnTitle(grid, QString::fromUtf16(defs[i].field), QString::fromUtf16(defs[i].title));
}

const QColor kMandatoryColour(0xFF, 0xFF, 0xC0);

void markMandatory(QWidget *control)
{
    QPalette palette = control->palette();
    // Base colours the background of text editors and Button colours the faces of combos and
    // pickers, so both are set to cover each kind of control.
    palette.setColor(QPalette::Base, kMandatoryColour);
    palette.setColor(QPalette::Button, kMandatoryColour);
    control->setPalette(palette);
}

QLabel *mandatoryLabel(QWidget *parent, bool bold)
{
    auto *label = new QLabel(u"* υποχρεωτικό"_s, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    // The general tab's notice is bold; the participants tab uses the plain one.
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QAction *addItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut = {},
                 const QString &hint = {})
{
    // An empty key sequence leaves the action without a shortcut, and the hint appears in the
    // status bar when the item is highlighted.
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setStatusTip(hint);
    return action;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

template <typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

// A null module falls back to the program's global one, which may itself be null. bindData,
// FormCreate and the recovery code all check for that.
TfrmProsforaSuppl::TfrmProsforaSuppl(TDmBrief *brief, TdmPromLookup *promLookup, QWidget *parent)
    : QMainWindow(parent)
    , m_brief(brief ? brief : DmBrief)
    , m_promLookup(promLookup ? promLookup : dmPromLookup)
    , m_supplDataPlace(SupplDataPlace())
    , m_uiPort(std::make_unique<TAppUiPort>(*this))
{
    setObjectName(u"frmProsforaSuppl"_s);
    setWindowTitle(u"Orvel: Πρόγραμμα προσφοράς προμηθευτή"_s);
    // The window is first sized and centred so that it has a normal geometry to restore to, and is
    // then maximized.
    resize(795, 527);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(windowState() | Qt::WindowMaximized);

    buildMenu();
    StatusBar1 = named(new QStatusBar(this), u"StatusBar1"_s);
    StatusPanel = new QLabel(StatusBar1);
    StatusPanel->setMinimumWidth(50);
    StatusBar1->addWidget(StatusPanel, 1);
    // A long task's progress and the button that cancels it, shown only while one runs.
    ProgressBar1 = named(new QProgressBar(StatusBar1), u"ProgressBar1"_s);
    ProgressBar1->setMaximumWidth(240);
    ProgressBar1->hide();
    StatusBar1->addPermanentWidget(ProgressBar1);
    btnCancelProgress = named(new QPushButton(u"Ακύρωση"_s, StatusBar1), u"btnCancelProgress"_s);
    btnCancelProgress->setToolTip(u"Διακόπτει την εργασία· ό,τι ήταν αποθηκευμένο μένει όπως ήταν."_s);
    btnCancelProgress->hide();
    StatusBar1->addPermanentWidget(btnCancelProgress);
    setStatusBar(StatusBar1);

    PageControl1 = named(new QTabWidget(this), u"PageControl1"_s);
    setCentralWidget(PageControl1);
    // The pages are created without a parent; addTab adopts them.
    tshGen = named(new QWidget, u"tshGen"_s);
    tshOffer = named(new QWidget, u"tshOffer"_s);
    TabSheet1 = named(new QWidget, u"TabSheet1"_s);
    TabSheet3 = named(new QWidget, u"TabSheet3"_s);
    TabSheet2 = named(new QWidget, u"TabSheet2"_s);
    PageControl1->addTab(tshGen, u"Γενικές πληροφορίες"_s);
    PageControl1->addTab(tshOffer, u"Προσφορά"_s);
    PageControl1->addTab(TabSheet1, u"Συμμετέχοντες"_s);
    PageControl1->addTab(TabSheet3, u"Δικαιολογητικά"_s);
    PageControl1->addTab(TabSheet2, u"Αρχείο ειδών"_s);

    // The builders create every control before bindData binds them and connectHandlers wires them,
    // and FormCreate needs all of them to be in place.
    buildGeneralTab();
    buildOfferTab();
    buildParticipantsTab();
    buildDocumentsTab();
    buildCatalogueTab();
    bindData();
    connectHandlers();

    // Ending the session ends the program without the save question.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmProsforaSuppl::commitDataRequest,
            Qt::DirectConnection);

    FormCreate();
}

TfrmProsforaSuppl::~TfrmProsforaSuppl()
{
    // The callbacks capture this window; they are cleared so that the offer module never calls
    // them after the window is gone.
    if (m_brief) {
        m_brief->OnOfferChanged = nullptr;
        m_brief->OnRefreshComponents = nullptr;
        m_brief->OnShowMessage = nullptr;
    }
}

void TfrmProsforaSuppl::buildMenu()
{
    // menuBar() creates the bar the first time it is asked for.
    mnuMain = named(menuBar(), u"mnuMain"_s);

    mniFunctions = named(mnuMain->addMenu(u"&Αρχείο"_s), u"mniFunctions"_s);
    mniDiag = addItem(mniFunctions, u"mniDiag"_s, u"&Ανάγνωση προκήρυξης..."_s, QKeySequence(u"Ctrl+A"_s),
                      u"Χρησιμοποιείστε αυτό το μενού για να ανοίξετε για πρώτη φορά την προκύρηξη ενός διαγωνισμού"_s);
    mniFunctions->addSeparator();
    // Save and reload are the commands of every working day: they get keys no other command uses.
    mniSaveTemp = addItem(mniFunctions, u"mniSaveTemp"_s, u"&Προσωρινή αποθήκευση προσφοράς..."_s,
                          QKeySequence(u"Ctrl+S"_s),
                          u"Χρησιμοποιήστε αυτό το μενού για να αποθηκεύσετε προσωρινά την προσφορά σας για να την επεξεργαστήτε μία άλλη μέρα"_s);
    mniTemoLoad = addItem(mniFunctions, u"mniTemoLoad"_s, u"Α&νάγνωση αποθηκευμένης προσφοράς..."_s,
                          QKeySequence(u"Ctrl+L"_s),
                          u"Ανακτήστε μία προσωρινά αποθηκευμένη προσφορά για να την επεξεργαστείτε"_s);
    mniProsSave = addItem(mniFunctions, u"mniProsSave"_s, u"&Δημιουργία δισκετών προσφοράς..."_s,
                          QKeySequence(Qt::Key_F9),
                          u"Χρησιμοποιείστε αυτό το μενού για να δημιυοργήσετε τις δισκέτες οικονομικής και τεχνικής προσφοράς που θα αποστείλεται"_s);
    mniCheckDisk = addItem(mniFunctions, u"mniCheckDisk"_s, u"Ανάγνωση δισκέ&τας αποστολής..."_s);
    mniFunctions->addSeparator();
    mniExportLines = addItem(mniFunctions, u"mniExportLines"_s, u"Εξαγωγή γραμμών σε λογιστικό φύλλο..."_s);
    mniImportLines = addItem(mniFunctions, u"mniImportLines"_s, u"Εισαγωγή τιμών από λογιστικό φύλλο..."_s);
    mniFunctions->addSeparator();
    mniExit = addItem(mniFunctions, u"mniExit"_s, u"&Έξοδος"_s);

    mniReports = named(mnuMain->addMenu(u"&Εκτυπώσεις προσφορών"_s), u"mniReports"_s);
    mniOikonomiki = addItem(mniReports, u"mniOikonomiki"_s, u"&Οικονομική Α4"_s, QKeySequence(u"Ctrl+O"_s));
    N115951 = addItem(mniReports, u"N115951"_s, u"Ο&ικονομική 11\" x 9\""_s, QKeySequence(u"Ctrl+Alt+O"_s));
    mniTexniki = addItem(mniReports, u"mniTexniki"_s, u"&Τεχνική Α4"_s, QKeySequence(u"Ctrl+T"_s));
    N41 = addItem(mniReports, u"N41"_s, u"Τ&εχνική 11\" x 9\""_s, QKeySequence(u"Ctrl+Alt+T"_s));
    N1 = named(mniReports->addMenu(u"&Με εξαρτήματα"_s), u"N1"_s);
    N42 = addItem(N1, u"N42"_s, u"Οικονομ&ική Α4"_s);
    N43 = addItem(N1, u"N43"_s, u"Τεχνι&κή Α4"_s);

    mniTools = named(mnuMain->addMenu(u"Βοη&θητικά ειδών προμηθευτή"_s), u"mniTools"_s);
    mniImpSupplData = addItem(mniTools, u"mniImpSupplData"_s, u"&Εισαγωγή"_s, QKeySequence(u"Ctrl+E"_s));
    mniClearSupplData = addItem(mniTools, u"mniClearSupplData"_s, u"Ε&κκαθάριση"_s, QKeySequence(u"Ctrl+K"_s));

    mniHelp = named(mnuMain->addMenu(u"&Βοήθεια"_s), u"mniHelp"_s);
    mniManual = addItem(mniHelp, u"mniManual"_s, u"Εγχειρίδιο..."_s);
    // The manual item is shown but cannot be chosen.
    mniManual->setEnabled(false);
    mniHelp->addSeparator();
    mniAbout = addItem(mniHelp, u"mniAbout"_s, u"Πληροφορίες για την εφαρμογή..."_s);
}

void TfrmProsforaSuppl::buildGeneralTab()
{
    auto *grid = new QGridLayout(tshGen);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);

    cbxwwDBLookupCombo1 = named(new TwwDBLookupCombo(tshGen), u"cbxwwDBLookupCombo1"_s);
    // The tender is shown here but not chosen: the combo is disabled and read-only.
    cbxwwDBLookupCombo1->setEnabled(false);
    cbxwwDBLookupCombo1->SetReadOnly(true);
    cbxwwDBLookupCombo1->setMinimumWidth(480);
    grid->addWidget(new QLabel(u"Διαγωνισμός:"_s, tshGen), 0, 0);
    grid->addWidget(cbxwwDBLookupCombo1, 0, 1, 1, 3);

    edtProsfDateSubmit = named(new TwwDBDateTimePicker(tshGen), u"edtProsfDateSubmit"_s);
    // Dates read as the system writes them (dd/mm/yyyy under Greek settings).
    edtProsfDateSubmit->SetDisplayFormat(SystemDateFormat());
    edtProsfDateSubmit->setFixedWidth(130);
    markMandatory(edtProsfDateSubmit);
    grid->addWidget(new QLabel(u"Ημερομηνία υποβολής:"_s, tshGen), 1, 0);
    grid->addWidget(edtProsfDateSubmit, 1, 1);
    grid->addWidget(mandatoryLabel(tshGen, true), 1, 2);

    wwDBDateTimePicker1 = named(new TwwDBDateTimePicker(tshGen), u"wwDBDateTimePicker1"_s);
    wwDBDateTimePicker2 = named(new TwwDBDateTimePicker(tshGen), u"wwDBDateTimePicker2"_s);
    // Both period dates are shown in the system's format and cannot be edited.
    for (TwwDBDateTimePicker *picker : {wwDBDateTimePicker1, wwDBDateTimePicker2}) {
        picker->SetDisplayFormat(SystemDateFormat());
        picker->SetReadOnly(true);
        picker->setEnabled(false);
        picker->setFixedWidth(130);
    }
    auto *period = new QHBoxLayout;
    period->addWidget(wwDBDateTimePicker1);
    period->addWidget(new QLabel(u"έως"_s, tshGen));
    period->addWidget(wwDBDateTimePicker2);
    period->addStretch();
    grid->addWidget(new QLabel(u"Περίοδος ισχύος:"_s, tshGen), 2, 0);
    grid->addLayout(period, 2, 1, 1, 3);

    wwDBNavigator1 = named(new TwwDBNavigator(tshGen), u"wwDBNavigator1"_s);
    // This navigator is bound to the header dataset in bindData but never shown.
    wwDBNavigator1->hide();
    // The extra space goes to the last column and the last row, which keeps the fields packed at
    // the top left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
}

void TfrmProsforaSuppl::buildOfferTab()
{
    auto *layout = new QVBoxLayout(tshOffer);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    Button1 = button(tshOffer, u"Button1"_s, u"&Εισαγωγή εναλλακτικού είδους"_s);
    Button3 = button(tshOffer, u"Button3"_s, u"Α&υτόματη αρίθμηση Α/Α"_s);
    btnExar = button(tshOffer, u"btnExar"_s, u"&Προβολή εξαρτημάτων"_s);
    // The button stays hidden, but its handler still runs through OnRefreshComponents while the
    // components dialog is open.
    btnExar->hide();
    btnSupplData = button(tshOffer, u"btnSupplData"_s, u"Α&ρχείο ειδών"_s);
    Button2 = button(tshOffer, u"Button2"_s, u"Αναλυτικό Φορέων"_s);
    for (QPushButton *b : {Button1, Button3, btnExar, btnSupplData, Button2})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    wwDBNavigator4 = named(new TwwDBNavigator(tshOffer), u"wwDBNavigator4"_s);
    // Offer lines can be moved through, edited, deleted and posted here, but not inserted;
    // alternative lines come from Button1.
    wwDBNavigator4->SetButtons({TwwDBNavigator::nbFirst, TwwDBNavigator::nbPriorPage, TwwDBNavigator::nbPrior,
                                TwwDBNavigator::nbNext, TwwDBNavigator::nbNextPage, TwwDBNavigator::nbLast,
                                TwwDBNavigator::nbEdit, TwwDBNavigator::nbDelete, TwwDBNavigator::nbPost,
                                TwwDBNavigator::nbCancel, TwwDBNavigator::nbCustom});
    wwDBNavigator4->SetHint(TwwDBNavigator::nbDelete, u"Διαγραφή της τρέχουσας εγγραφής"_s);
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(wwDBNavigator4);
    navRow->addStretch();
    layout->addLayout(navRow);

    splOffer = named(new QSplitter(Qt::Vertical, tshOffer), u"splOffer"_s);
    wwDBGrid2 = named(new TwwDBGrid(splOffer), u"wwDBGrid2"_s);
    // Two title lines leave room for the long titles. The first four columns (numbers, code and
    // description) stay in view while the grid scrolls sideways.
    wwDBGrid2->SetTitleLines(2);
    wwDBGrid2->SetSelected(designColumns(kOfferColumns, kOfferTitledColumns));
    wwDBGrid2->SetFixedCols(4);
    wwDBGrid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    pgcTechnical = named(new QTabWidget(splOffer), u"pgcTechnical"_s);
    memEidosTechical = named(new TwwDBMemo, u"memEidosTechical"_s);
    // The procurement office's specification is shown read-only, while the supplier's own
    // specification is left editable.
    memEidosTechical->SetReadOnly(true);
    memPromTexnikh = named(new TwwDBMemo, u"memPromTexnikh"_s);
    pgcTechnical->addTab(memEidosTechical, u"Τεχνικές προδιαγραφές Γραφείου Προμηθειών"_s);
    pgcTechnical->addTab(memPromTexnikh, u"Τεχνικές προδιαγραφές Προμηθευτή"_s);
    splOffer->addWidget(wwDBGrid2);
    splOffer->addWidget(pgcTechnical);
    splOffer->setStretchFactor(0, 3);
    splOffer->setStretchFactor(1, 1);
    layout->addWidget(splOffer, 1);
}

void TfrmProsforaSuppl::buildParticipantsTab()
{
    auto *layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);

    // Every edit box on the participants tab is created on TabSheet1 and named the same way.
    auto edit = [this](const QString &name) { return named(new TwwDBEdit(TabSheet1), name); };
    edtSupplierName = edit(u"edtSupplierName"_s);
    edtwwDBEdit2 = edit(u"edtwwDBEdit2"_s);
    edtSupplierAddress = edit(u"edtSupplierAddress"_s);
    edtSupplierPhones = edit(u"edtSupplierPhones"_s);
    edtSupplierFax = edit(u"edtSupplierFax"_s);
    edtSupplierEmail = edit(u"edtSupplierEmail"_s);
    edtDoy = edit(u"edtDoy"_s);
    edtPoli = edit(u"edtPoli"_s);
    edtTk = edit(u"edtTk"_s);
    edtSupplierNationality = edit(u"edtSupplierNationality"_s);
    edtSupplierCode = edit(u"edtSupplierCode"_s);
    // The supplier code cannot be edited, and it is hidden together with its label below; hidden
    // controls take no focus in the tab chain.
    edtSupplierCode->SetReadOnly(true);
    cbxCategory = named(new TwwDBLookupCombo(TabSheet1), u"cbxCategory"_s);
    cbxLegalForm = named(new TwwDBLookupCombo(TabSheet1), u"cbxLegalForm"_s);

    // Left: the mandatory particulars; right: address and contact.
    struct Row { const char16_t *label; QWidget *control; bool mandatory; };
    const Row left[] = {
        {u"Επωνυμία:", edtSupplierName, true},   {u"Α.Φ.Μ.:", edtwwDBEdit2, true},
        {u"Δ.Ο.Υ.:", edtDoy, true},              {u"Κατηγορία:", cbxCategory, true},
        {u"Νομική μορφή:", cbxLegalForm, true},  {u"Κωδικός:", edtSupplierCode, false},
    };
    const Row right[] = {
        {u"Διεύθυνση:", edtSupplierAddress, false}, {u"Πόλη:", edtPoli, false},
        {u"Τ.Κ.:", edtTk, false},                    {u"Τηλέφωνα:", edtSupplierPhones, false},
        {u"Fax:", edtSupplierFax, false},            {u"Email:", edtSupplierEmail, false},
        {u"Χώρα:", edtSupplierNationality, false},
    };
    // The mandatory particulars take grid columns 0 to 2, contact details take columns 4 and 5,
    // and column 3 is kept at least 24 pixels wide as a gap.
    int row = 0;
    for (const Row &r : left) {
        auto *label = new QLabel(QString::fromUtf16(r.label), TabSheet1);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.control, row, 1);
        if (r.mandatory) {
            markMandatory(r.control);
            grid->addWidget(mandatoryLabel(TabSheet1, false), row, 2);
        }
        if (r.control == edtSupplierCode)
            label->hide();
        ++row;
    }
    edtSupplierCode->hide();
    row = 0;
    for (const Row &r : right) {
        grid->addWidget(new QLabel(QString::fromUtf16(r.label), TabSheet1), row, 4);
        grid->addWidget(r.control, row, 5);
        ++row;
    }
    // Tab follows the boxes as they stand: down the first column, then down the second.
    QWidget *previous = nullptr;
    // Each call links the control before to the one given, so the order of the two row tables
    // becomes the tab order.
    const auto chain = [&previous](QWidget *control) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    };
    for (const Row &r : left)
        chain(r.control);
    for (const Row &r : right)
        chain(r.control);
    grid->setColumnStretch(1, 2);
    grid->setColumnMinimumWidth(3, 24);
    grid->setColumnStretch(5, 2);
    layout->addLayout(grid);

    wwDBNavigator2 = named(new TwwDBNavigator(TabSheet1), u"wwDBNavigator2"_s);
    wwDBNavigator2->SetButtons({TwwDBNavigator::nbInsert, TwwDBNavigator::nbEdit, TwwDBNavigator::nbPost,
                                TwwDBNavigator::nbCancel, TwwDBNavigator::nbDelete});
    wwDBNavigator2->SetHint(TwwDBNavigator::nbInsert, u"Εισαγωγή νέας εγγραφής"_s);
    wwDBNavigator2->SetHint(TwwDBNavigator::nbEdit, u"Ενημέρωση τρέχουσας εγγραφής"_s);
    wwDBNavigator2->SetHint(TwwDBNavigator::nbPost, u"Αποθήκευση (προσωρινή)"_s);
    wwDBNavigator2->SetHint(TwwDBNavigator::nbCancel, u"Ακύρωση αλλαγών"_s);
    wwDBNavigator2->SetHint(TwwDBNavigator::nbDelete, u"Διαγραφή της τρέχουσας εγγραφής"_s);
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(wwDBNavigator2);
    navRow->addStretch();
    layout->addLayout(navRow);

    wwDBGrid3 = named(new TwwDBGrid(TabSheet1), u"wwDBGrid3"_s);
    // The grid only lists suppliers; they are edited in the boxes above.
    wwDBGrid3->SetSelected(designColumns(kSupplierColumns, 0));
    wwDBGrid3->SetReadOnly(true);
    layout->addWidget(wwDBGrid3, 1);
}

void TfrmProsforaSuppl::buildDocumentsTab()
{
    auto *layout = new QVBoxLayout(TabSheet3);
    layout->setContentsMargins(4, 4, 4, 4);
    wwDBNavigator3 = named(new TwwDBNavigator(TabSheet3), u"wwDBNavigator3"_s);
    // Unlike the offer lines, documents can also be inserted.
    wwDBNavigator3->SetButtons({TwwDBNavigator::nbFirst, TwwDBNavigator::nbPriorPage, TwwDBNavigator::nbPrior,
                                TwwDBNavigator::nbNext, TwwDBNavigator::nbNextPage, TwwDBNavigator::nbLast,
                                TwwDBNavigator::nbInsert, TwwDBNavigator::nbDelete, TwwDBNavigator::nbEdit,
                                TwwDBNavigator::nbPost, TwwDBNavigator::nbCancel});
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(wwDBNavigator3);
    navRow->addStretch();
    layout->addLayout(navRow);

    wwDBGrid1 = named(new TwwDBGrid(TabSheet3), u"wwDBGrid1"_s);
    wwDBGrid1->SetSelected(designColumns(kPapersColumns, 0));
    // The category and title stay in view while the grid scrolls.
    wwDBGrid1->SetFixedCols(2);
    QPalette grey = wwDBGrid1->palette();
    grey.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    wwDBGrid1->setPalette(grey);
    layout->addWidget(wwDBGrid1, 1);
}

void TfrmProsforaSuppl::buildCatalogueTab()
{
    auto *layout = new QVBoxLayout(TabSheet2);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    Button4 = button(TabSheet2, u"Button4"_s, u"&Εύρεση"_s);
    btnSaveSupplData = button(TabSheet2, u"btnSaveSupplData"_s, u"Α&ποθήκευση"_s);
    bar->addWidget(Button4);
    bar->addWidget(btnSaveSupplData);
    bar->addStretch();
    layout->addLayout(bar);

    auto *splitter = named(new QSplitter(Qt::Vertical, TabSheet2), u"splSupplData"_s);
    grdMainSupplData = named(new TwwDBGrid(splitter), u"grdMainSupplData"_s);
    grdMainSupplData->SetSelected(designColumns(kSupplDataColumns, 0));
    // Title buttons let a click on a column heading sort the catalogue; see the TitleButtonClick
    // connection in connectHandlers.
    grdMainSupplData->SetTitleButtons(true);
    auto *panel = new QWidget(splitter);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    lblSupplTechnical = named(new QLabel(u" Τεχνικές Προδιαγραφές Είδους"_s, panel), u"lblSupplTechnical"_s);
    memSupplTechnical = named(new TwwDBMemo(panel), u"memSupplTechnical"_s);
    panelLayout->addWidget(lblSupplTechnical);
    panelLayout->addWidget(memSupplTechnical, 1);
    splitter->addWidget(grdMainSupplData);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    // The search dialog belongs to this window, and bindData points it at the catalogue's dataset.
    fltDlgSupplData = named(new TwwFilterDialog(this), u"fltDlgSupplData"_s);
    fltDlgSupplData->setWindowTitle(u"Εύρεση ειδών προμηθευτή"_s);

    // A search left in force hides items everywhere the catalogue shows: the tab says so, and
    // one click shows them all again.
    barSupplDataSearch = new TSearchInForceBar(*fltDlgSupplData, TabSheet2);
    // Index 1 places the bar between the button row and the splitter.
    layout->insertWidget(1, barSupplDataSearch);
    connect(barSupplDataSearch, &TSearchInForceBar::Refreshed, this, [this](bool inForce) {
        // The tab's caption follows every Refreshed signal, so it reads the same as the bar.
        PageControl1->setTabText(PageControl1->indexOf(TabSheet2),
                                 inForce ? u"Αρχείο ειδών (αναζήτηση)"_s : u"Αρχείο ειδών"_s);
    });
}

void TfrmProsforaSuppl::bindData()
{
    // Without an offer module no control is bound and no callback is set.
    if (!m_brief)
        return;
    auto bindGrid = [](TwwDBGrid *grid, TDataSource *source) {
        grid->SetDataSet(source->DataSet);
        // A grid edits on typing only when its data source allows it.
        grid->Model()->SetAutoEdit(source->AutoEdit);
    };
    // The general tab shows fields of the offer header dataset.
    TovClient *header = m_brief->dsProsforesM->DataSet;
    cbxwwDBLookupCombo1->SetDataField(header, u"DIAGONISMOS_SN"_s);
    edtProsfDateSubmit->SetDataField(header, u"OFFER_DATE_SUBMIT"_s);
    wwDBDateTimePicker1->SetDataField(header, u"PERIODF"_s);
    wwDBDateTimePicker2->SetDataField(header, u"PERIODT"_s);
    wwDBNavigator1->SetDataSet(header);

    // The lines grid, its navigator and both specification memos share one dataset, so all of them
    // follow the current line.
    TovClient *lines = m_brief->dsProsforesD->DataSet;
    bindGrid(wwDBGrid2, m_brief->dsProsforesD);
    wwDBNavigator4->SetDataSet(lines);
    memEidosTechical->SetDataField(lines, u"EIDOS_TECHICAL"_s);
    memPromTexnikh->SetDataField(lines, u"PROM_TEXNIKH"_s);

    TovClient *supplier = m_brief->dsSupplier->DataSet;
    const std::pair<TwwDBEdit *, const char16_t *> edits[] = {
        {edtSupplierName, u"SUPPLIER_NAME"},       {edtwwDBEdit2, u"SUPPLIER_AFM"},
        {edtSupplierAddress, u"SUPPLIER_ADDRESS"}, {edtSupplierPhones, u"SUPPLIER_PHONES"},
        {edtSupplierFax, u"SUPPLIER_FAX"},         {edtSupplierEmail, u"SUPPLIER_EMAIL"},
        {edtDoy, u"DOY"},                          {edtPoli, u"POLI"},
        {edtTk, u"TK"},                            {edtSupplierNationality, u"SUPPLIER_NATIONALITY"},
        {edtSupplierCode, u"SUPPLIER_CODE"},
    };
    for (const auto &[edit, field] : edits)
        edit->SetDataField(supplier, QString::fromUtf16(field));
    cbxCategory->SetDataField(supplier, u"CATEGORY"_s);
    cbxLegalForm->SetDataField(supplier, u"LEGALFORM"_s);
    wwDBNavigator2->SetDataSet(supplier);
    bindGrid(wwDBGrid3, m_brief->dsSupplier);

    bindGrid(wwDBGrid1, m_brief->dsProsfPapers);
    wwDBNavigator3->SetDataSet(m_brief->dsProsfPapers->DataSet);

    bindGrid(grdMainSupplData, m_brief->dsSupplData);
    memSupplTechnical->SetDataField(m_brief->dsSupplData->DataSet, u"EidosTechical"_s);
    fltDlgSupplData->SetDataSet(m_brief->dsSupplData->DataSet);

    // Lookup lists are set only when a lookup module exists; without it the combos have no list to
    // pick from.
    if (m_promLookup) {
        cbxwwDBLookupCombo1->SetLookup(m_promLookup->cdsDiagName, u"RECSN"_s, u"TITLE"_s, 80, u"Διαωνισμός"_s);
        cbxCategory->SetLookup(m_promLookup->cdsLkSupplCat, u"RECSN"_s, u"SUPPLCATDESC"_s, 30,
                               u"Κατηγορία προμηθευτή"_s);
        cbxLegalForm->SetLookup(m_promLookup->cdsLkLegalForms, u"RECSN"_s, u"LF_KIND"_s, 30,
                                u"Νομική μορφή ομίλου"_s);
    }

    // The offer module tells the window what it must not know itself.
    m_brief->OnOfferChanged = [this] { FOfferSaved = false; };
    m_brief->OnShowMessage = [](const QString &text) { ShowMessageBox(text); };
    m_brief->OnRefreshComponents = [this] {
        // A refresh reaches the components view only while its dialog is open.
        if (FComponentsDialog)
            btnExarClick();
    };
}

void TfrmProsforaSuppl::connectHandlers()
{
    // Every handler runs guarded: its error is shown once and the program goes on.
    // Commands run one at a time: see RunWorkflow.
    auto wire = [this](QAction *action, void (TfrmProsforaSuppl::*handler)()) {
        // A click arriving while another command runs is dropped by RunWorkflow. Otherwise the
        // focused editor's value is committed first, so the handler sees what is on screen.
        connect(action, &QAction::triggered, this, [this, handler] {
            RunWorkflow([this, handler] {
                UpdateFocusedControl();
                (this->*handler)();
            });
        });
    };
    auto wireButton = [this](QPushButton *b, void (TfrmProsforaSuppl::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] {
            RunWorkflow([this, handler] {
                UpdateFocusedControl();
                (this->*handler)();
            });
        });
    };
    wire(mniDiag, &TfrmProsforaSuppl::mniDiagClick);
    wire(mniSaveTemp, &TfrmProsforaSuppl::mniSaveTempClick);
    wire(mniTemoLoad, &TfrmProsforaSuppl::mniTemoLoadClick);
    wire(mniProsSave, &TfrmProsforaSuppl::mniProsSaveClick);
    wire(mniCheckDisk, &TfrmProsforaSuppl::mniCheckDiskClick);
    wire(mniExportLines, &TfrmProsforaSuppl::mniExportLinesClick);
    wire(mniImportLines, &TfrmProsforaSuppl::mniImportLinesClick);
    wire(mniExit, &TfrmProsforaSuppl::mniExitClick);
    wire(mniOikonomiki, &TfrmProsforaSuppl::mniOikonomikiClick);
    wire(N115951, &TfrmProsforaSuppl::N115951Click);
    wire(mniTexniki, &TfrmProsforaSuppl::mniTexnikiClick);
    wire(N41, &TfrmProsforaSuppl::N41Click);
    wire(N42, &TfrmProsforaSuppl::N42Click);
    wire(N43, &TfrmProsforaSuppl::N43Click);
    wire(mniImpSupplData, &TfrmProsforaSuppl::mniImpSupplDataClick);
    wire(mniClearSupplData, &TfrmProsforaSuppl::mniClearSupplDataClick);
    wire(mniAbout, &TfrmProsforaSuppl::mniAboutClick);
    wireButton(Button1, &TfrmProsforaSuppl::Button1Click);
    wireButton(Button3, &TfrmProsforaSuppl::Button3Click);
    wireButton(btnExar, &TfrmProsforaSuppl::btnExarClick);
    wireButton(Button2, &TfrmProsforaSuppl::Button2Click);
    wireButton(btnSupplData, &TfrmProsforaSuppl::btnSupplDataClick);
    wireButton(Button4, &TfrmProsforaSuppl::Button4Click);
    wireButton(btnSaveSupplData, &TfrmProsforaSuppl::btnSaveSupplDataClick);
    // These three events use RunGuarded alone, so they are not blocked while a command runs.
    connect(grdMainSupplData, &TwwDBGrid::TitleButtonClick, this, [this](const QString &field) {
        RunGuarded([&] { grdMainSupplDataTitleButtonClick(field); });
    });
    connect(edtwwDBEdit2, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] { edtwwDBEdit2Exit(); });
    });
    connect(wwDBGrid2, &TwwDBGrid::RowChanged, this, [this] {
        RunGuarded([this] { wwDBGrid2RowChanged(); });
    });
    // Filtering the whole application lets menuKey and the shortcut test see keys sent to any
    // child widget.
    qApp->installEventFilter(this);
}

void TfrmProsforaSuppl::OpenMenuBar()
{
    // The first visible, enabled top-level menu is activated; if there is none, nothing happens.
    const auto menus = mnuMain->actions();
    for (QAction *menu : menus)
        if (menu->isVisible() && menu->isEnabled()) {
            mnuMain->setActiveAction(menu);
            return;
        }
}

bool TfrmProsforaSuppl::menuKey(QObject *watched, QEvent *event)
{
    // F10, and Alt pressed and released alone, reach the menu bar whatever the keyboard layout:
    // neither depends on the letters a layout puts on the keys.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::FocusOut) {
        // A click or a change of focus between Alt's press and release means Alt was not used
        // alone.
        m_altAlone = false;
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    // Only keys aimed at this window count, and none while a popup such as an open menu is up.
    if (!widget || widget->window() != this || QApplication::activePopupWidget())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::KeyPress) {
        // A repeated press returns early and leaves m_altAlone as it is, so Alt held down still
        // counts as alone when it is released.
        if (key->isAutoRepeat())
            return false;
        // Systems differ in whether the Alt key's own press already carries the Alt modifier.
        m_altAlone = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier
            && !style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, this);
        // F10 opens the menu only with no modifier held, and it is consumed.
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
            OpenMenuBar();
            return true;
        }
        return false;
    }
    if (key->key() == Qt::Key_Alt && m_altAlone && !key->isAutoRepeat()) {
        m_altAlone = false;
        OpenMenuBar();
        return true;
    }
    return false;
}

bool TfrmProsforaSuppl::eventFilter(QObject *watched, QEvent *event)
{
    if (menuKey(watched, event))
        return true;
    // The menu's shortcuts come before the keys of a text box: Ctrl+A reads a tender also while a
    // grid cell is being typed into.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            // The typed combination is compared with each enabled menu item's shortcut, including
            // the items of submenus, since findChildren searches recursively.
            const QKeySequence typed(static_cast<QKeyEvent *>(event)->keyCombination());
            const auto actions = menuBar()->findChildren<QAction *>();
            for (const QAction *action : actions)
                if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == typed) {
                    // An ignored ShortcutOverride, with the event held back from the widget, lets
                    // the menu's shortcut fire instead of the key going into the text box.
                    event->ignore();
                    return true;
                }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmProsforaSuppl::FormCreate()
{

    QString version;
    GetVersionCaption(version);
    // The version caption is added to the title set in the constructor.
    setWindowTitle(windowTitle() + u' ' + version);

    // Only the first 22 offer columns get titles here, matching the field names they were designed
    // with.
    setTitles(wwDBGrid2, kOfferColumns, kOfferTitledColumns);
    setTitles(wwDBGrid1, kPapersColumns);
    setTitles(wwDBGrid3, kSupplierColumns);
    setTitles(grdMainSupplData, kSupplDataColumns);

    FComponentsDialog = nullptr;
    // A new window starts with no components dialog and nothing unsaved.
    FOfferSaved = true;
    PageControl1->setCurrentWidget(tshGen);

    if (!m_brief)
        return;
    // The catalogue is the dataset itself; the grid and the search dialog reach the same records
    // through its data source.
    TovClient *catalogue = m_brief->cdsSupplData;
    // The file is this window's before it is read, so that nobody writes it in between; a window
    // that finds it owned elsewhere shows it and never writes it.
    m_supplDataOwner = std::make_unique<TSupplDataOwner>(m_supplDataPlace.file);
    const bool owned = m_supplDataOwner->Acquire();
    LoadSupplData(*catalogue, m_supplDataPlace);
    // The field is hidden only when the loaded file has it.
    if (TField *hidden = catalogue->FindField(u"clcKindNomisma"_s))
        hidden->Visible = false;
    // btnSupplData is enabled when ShowSupplDataFromStart allows it for the catalogue just loaded.
    btnSupplData->setEnabled(ShowSupplDataFromStart(*catalogue));
    if (!owned) {
        StatusPanel->setText(u"Αρχείο ειδών μόνο για ανάγνωση (ανοιχτό σε άλλο παράθυρο)."_s);
        ShowMessageBox(SupplDataReadOnlyText());
    }
}

QString TfrmProsforaSuppl::SaveQuestion()
{
    // The scope operator calls the free function of the same name; without it the member would
    // call itself.
    return ::SaveQuestion();
}

bool TfrmProsforaSuppl::RunWorkflow(const std::function<void()> &handler)
{
    // A workflow runs to its end before anything else starts: the windows keep painting while it
    // waits (the pause after a medium is written), but another command would find the offer half
    // written. A close or a session end asked meanwhile waits for the workflow's end.
    if (m_workflowDepth > 0)
        return false;
    bool completed = false;
    {
        // Depth goes from 0 to 1 for the handler and is restored when the block ends, so pending
        // requests below run with no workflow active.
        const QScopedValueRollback running(m_workflowDepth, m_workflowDepth + 1);
        completed = RunGuarded(handler);
    }
    // A session end comes before a close. Both run after the depth is back to zero, so neither is
    // held back a second time.
    if (m_sessionEndPending) {
        m_sessionEndPending = false;
        EndSession();
    } else if (m_closePending) {
        m_closePending = false;
        close();
    }
    return completed;
}

void TfrmProsforaSuppl::closeEvent(QCloseEvent *event)
{
    if (m_sessionEnding) {
        // Once the session is ending, the window closes without the question.
        event->accept();
        return;
    }
    // The close is refused unless the code further down in closeEvent accepts it.
    event->ignore();
    if (m_workflowDepth > 0) {
        // Handled when the workflow ends; a close asked while the close itself runs is the same one.
        m_closePending = !m_closing;
        return;
    }
    // A value still in an editor belongs to the offer that the question is about; if it is refused,
    // the window stays.
    bool mayClose = false;
    const QScopedValueRollback closing(m_closing, true);
    // If MayCloseOffer fails, RunGuarded reports the error, mayClose stays false and the window
    // stays open.
    RunWorkflow([&] {
        UpdateFocusedControl();
        mayClose = MayCloseOffer(UiPort(), *m_brief, *m_promLookup);
    });
    // A session end that arrives during the question is carried out by RunWorkflow once the
    // question is over. That sets m_sessionEnding, so the close is accepted.
    if (mayClose || m_sessionEnding) {
        // The user has decided about the offer (saved it or let it go): its copy is not needed.
        if (mayClose && !m_sessionEnding && m_autoSaver)
            IgnoringErrors([this] { m_autoSaver->Discard(); });
        event->accept();
    }
}

void TfrmProsforaSuppl::commitDataRequest(QSessionManager &)
{
    // The session may end: answered yes without a question.
    EndSession();
}

void TfrmProsforaSuppl::EndSession()
{
    // Only the first request takes effect.
    if (m_sessionEnding)
        return;
    if (m_workflowDepth > 0) {
        // The session end waits for the running command; RunWorkflow calls EndSession again when
        // the command ends.
        m_sessionEndPending = true;
        return;
    }
    m_sessionEnding = true;
    // No question can be asked now; an unsaved offer goes to the recovery folder instead. Nothing
    // may be shown either, so a failure here is left unreported.
    if (!FOfferSaved && m_brief && m_promLookup) {
        IgnoringErrors([] { UpdateFocusedControl(); });
        if (m_autoSaver)
            IgnoringErrors([this] { m_autoSaver->SaveNow(); });
        else
            IgnoringErrors([this] { SaveRecoveryCopy(*m_brief, *m_promLookup); });
    }
    // Leaving the event loop ends the program; any closeEvent from here on is accepted at once
    // because m_sessionEnding is set.
    QCoreApplication::exit(0);
}

void TfrmProsforaSuppl::StartRecovery(std::chrono::milliseconds interval)
{
    // Recovery starts once, and only with both modules present.
    if (!m_brief || !m_promLookup || m_autoSaver)
        return;
    m_recoveryInstance = std::make_unique<TRecoveryInstance>();
    m_autoSaver = std::make_unique<TAutoSaver>(UiPort(), *m_brief, *m_promLookup, m_recoveryInstance->Name(),
                                               m_recoveryInstance->Folder(), interval);
    bool restored = false;
    // Earlier copies are offered for restoring. An error is reported once, and the autosaver is
    // told when a copy replaced the offer.
    RunGuarded([&] { restored = OfferRecoveryCopies(UiPort(), *m_brief, *m_promLookup, *m_recoveryInstance); });
    if (restored)
        m_autoSaver->OfferRestored();
}

void TfrmProsforaSuppl::OfferWrittenToDisk()
{
    if (m_autoSaver)
        m_autoSaver->OfferSaved();
}

void TfrmProsforaSuppl::PauseAutoSave(bool paused)
{
    if (m_autoSaver)
        m_autoSaver->Pause(paused);
}

void TfrmProsforaSuppl::SetStatusText(const QString &text)
{
    StatusPanel->setText(text);
    // Repainting at once shows the text during long work that does not return to the event loop.
    StatusBar1->repaint();
}

void TfrmProsforaSuppl::mniExitClick()
{
    close();
}

void TfrmProsforaSuppl::mniAboutClick()
{
    // Owned by the window, which deletes it when it goes.
    auto *about = new TfrmAbout(this);
    // exec keeps the window modal until the box is closed.
    about->exec();
}

void TfrmProsforaSuppl::mniDiagClick()
{
    // The tender is read only after MayReplaceOffer agrees, and the autosaver hears of the new
    // offer only if reading succeeded.
    if (MayReplaceOffer(UiPort(), *m_brief, *m_promLookup) && ReadTenderPackage(UiPort(), *m_brief, *m_promLookup)
        && m_autoSaver)
        m_autoSaver->OfferLoaded();
}

void TfrmProsforaSuppl::mniSaveTempClick()
{
    SaveWorkFile(UiPort(), *m_brief, *m_promLookup);
}

void TfrmProsforaSuppl::mniTemoLoadClick()
{
    // Only a successful reload tells the autosaver that a new offer is loaded.
    if (ReloadWorkFile(UiPort(), *m_brief, *m_promLookup) && m_autoSaver)
        m_autoSaver->OfferLoaded();
}

void TfrmProsforaSuppl::mniProsSaveClick()
{
    // Writing the submission media is left to WriteOfferMedia, which gets the window's UI port and
    // both modules.
    WriteOfferMedia(UiPort(), *m_brief, *m_promLookup);
}

void TfrmProsforaSuppl::mniCheckDiskClick()
{
    // A medium has the files of a work folder and is read the same way.
    ReloadWorkFile(UiPort(), *m_brief, *m_promLookup, TReloadSource::SubmissionMedium);
}

void TfrmProsforaSuppl::mniExportLinesClick()
{
    // Exporting needs only the offer module; importing prices also uses the lookup module.
    ExportLinesToSheet(UiPort(), *m_brief);
}

void TfrmProsforaSuppl::mniImportLinesClick()
{
    ImportLinesFromSheet(UiPort(), *m_brief, *m_promLookup);
}

TDtmreport &TfrmProsforaSuppl::Reports()
{
    // The program's report module prints from the program's offer module; a window bound to
    // another one (the tests') gets a report module of its own.
    TDtmreport *reports = Dtmreport;
    // A report module of the window's own is made once, on first need, and reused by later prints.
    if (!reports || m_brief != DmBrief) {
        if (!m_ownReports)
            m_ownReports = std::make_unique<TDtmreport>(m_brief);
        reports = m_ownReports.get();
    }
    // The layout of a long offer shows its progress and may be cancelled; the preview comes
    // after it, with the window taking input again.
    reports->OnProgress = [this](qint64 done, qint64 total) {
        if (!m_printProgress)
            m_printProgress.emplace(UiPort(), u"Προετοιμασία της εκτύπωσης…"_s, total);
        m_printProgress->Step(done);
    };
    // The progress display closes before the preview opens, so the preview takes input.
    reports->OnPreview = [this](const TRptDocument &doc) {
        m_printProgress.reset();
        ShowReportPreview(this, doc);
    };
    return *reports;
}

void TfrmProsforaSuppl::print(void (TDtmreport::*routine)())
{
    // The guard closes the progress display when printing ends without a preview, for example when
    // it is cancelled or throws.
    const auto progressEnded = qScopeGuard([this] { m_printProgress.reset(); });
    (Reports().*routine)();
}

// Each print item passes one routine of the report module to print.
void TfrmProsforaSuppl::mniOikonomikiClick() { print(&TDtmreport::PrintOikonomikiA4); }
void TfrmProsforaSuppl::N115951Click() { print(&TDtmreport::PrintOikonomiki11x9); }
void TfrmProsforaSuppl::mniTexnikiClick() { print(&TDtmreport::PrintTexnikiA4); }
void TfrmProsforaSuppl::N41Click() { print(&TDtmreport::PrintTexniki11x9); }
void TfrmProsforaSuppl::N42Click() { print(&TDtmreport::PrintOikonomikiExart); }
void TfrmProsforaSuppl::N43Click() { print(&TDtmreport::PrintTexnikiExart); }

// The offer tab's toolbar.
void TfrmProsforaSuppl::Button1Click()
{
    // InsertAlternativeLine works on the offer module's lines dataset, which wwDBGrid2 shows.
    InsertAlternativeLine(*m_brief);
}

void TfrmProsforaSuppl::Button3Click()
{
    // RenumberLines is left to the offer module; the grid shows its result through the shared
    // dataset.
    m_brief->RenumberLines();
}

void TfrmProsforaSuppl::btnExarClick()
{
    ShowComponentsView(*m_brief, [this]() -> TComponentsView & {
        // The components dialog is created on first use and then reused; its Closed signal clears
        // the pointer, so the next use creates a new one.
        if (!FComponentsDialog) {
            FComponentsDialog = new TfrmComplexEidhPro(*m_brief, this);
            connect(FComponentsDialog, &TfrmComplexEidhPro::Closed, this, [this] { FComponentsDialog = nullptr; });
        }
        return *FComponentsDialog;
    });
}

void TfrmProsforaSuppl::Button2Click()
{
    // The agency lines are filtered before the dialog is shown, so it opens on the current offer
    // line.
    FilterAgencyLines(*m_brief, *m_promLookup);
    // Nothing here is worth an error box: at worst the breakdown shows the previous item.
    try {
        // The dialog is created once; later clicks bring the same one to the front.
        if (!FAgencyDialog)
            FAgencyDialog = new TfrmAnalytikoForeon(m_promLookup->cdsLkpPerHospDiagLines, this);
        FAgencyDialog->show();
        FAgencyDialog->raise();
    } catch (...) {
    }
}

void TfrmProsforaSuppl::mniImpSupplDataClick()
{
    TovClient &catalogue = *m_brief->cdsSupplData;
    // After an import the catalogue may have gained or lost items, so the button is enabled again
    // according to what it now holds.
    ImportSupplData(UiPort(), catalogue, *m_supplDataOwner);
    btnSupplData->setEnabled(ShowSupplDataFromStart(catalogue));
}

void TfrmProsforaSuppl::mniClearSupplDataClick()
{
    // The owner object is passed along with the catalogue when clearing it.
    ClearSupplData(UiPort(), *m_brief->cdsSupplData, *m_supplDataOwner);
}

void TfrmProsforaSuppl::btnSupplDataClick()
{
    // Each click opens a new catalogue window owned by this one, sharing the search dialog and the
    // file owner.
    frmSuppEidoi = new TfrmSuppEidoi(*m_brief, *fltDlgSupplData, *m_supplDataOwner, this);
    frmSuppEidoi->show();
}

void TfrmProsforaSuppl::Button4Click()
{
    // The search dialog is set up for the catalogue's fields before it runs; its OK filters the
    // catalogue.
    TfrmSuppEidoi::PrepareSupplDataFind(*fltDlgSupplData, *m_brief->cdsSupplData);
    fltDlgSupplData->Execute();
}

void TfrmProsforaSuppl::btnSaveSupplDataClick()
{
    // Saving is given the same owner object that was acquired in FormCreate.
    SaveSupplData(*m_brief->cdsSupplData, *m_supplDataOwner);
}

void TfrmProsforaSuppl::grdMainSupplDataTitleButtonClick(const QString &AFieldName)
{
    // A click is ignored while the grid has no dataset.
    if (grdMainSupplData->DataSet())
        SortSupplData(*grdMainSupplData->DataSet(), AFieldName);
}

// The tax number is not checked when its box is left.
void TfrmProsforaSuppl::edtwwDBEdit2Exit() {}

void TfrmProsforaSuppl::wwDBGrid2RowChanged()
{
    // While the agency dialog exists, moving to another offer line filters its agency lines for
    // that line.
    if (FAgencyDialog)
        FilterAgencyLines(*m_brief, *m_promLookup);
}
