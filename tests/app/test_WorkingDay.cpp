// What a supplier meets in a day at the window: where the focus goes after an insert, records
// inserted and left empty, the order of Tab, the choosers' captions and start folders, windows and
// boxes that fit the screen.
#include "AppUiPort.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DbControls.h"
#include "DbFieldText.h"
#include "DbGrid.h"
#include "DemoTender.h"
#include "GetPath.h"
#include "OfferMedia.h"
#include "ProsforaSuppl.h"
#include "RecoveryCopy.h"
#include "TestSupport.h"
#include "WindowFit.h"
#include "WorkFiles.h"
#include "ReportPreview.h"
#include "SupplCatalogue.h"
#include "fAbout.h"
#include "fAnalytikoForeon.h"
#include "fSystemInfo.h"
#include "reportp.h"
#include "fComplexEidhPro.h"
#include "uDmPromLookup.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QStandardPaths>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets fresh data modules and a new main window, and TearDown puts back the current
// folder and clears the static UI hooks, so nothing one test sets up reaches the next.
class WorkingDay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so TearDown can restore the current folder, whatever the test or the window changed
        // it to.
        saved = QDir::currentPath();
        // The data modules are created before the window, and TearDown destroys them in the
        // reverse order: first the window, then the modules.
        CreateDataModules();
        window = std::make_unique<TfrmProsforaSuppl>();
    }
    void TearDown() override
    {
        // The hooks are static and may capture a finished test's locals by reference, so they are
        // cleared here even when a test failed before it could clear them itself.
        TAppUiPort::ChooserHook = nullptr;
        TAppUiPort::HourglassHook = nullptr;
        window.reset();
        DestroyDataModules();
        QDir::setCurrent(saved);
    }
    // Writes a demo tender with the given number of lines into the temporary root, reads it
    // through the window's menu and moves to the first line, so every test starts on the same
    // record. A failed ASSERT here ends only this helper, not the calling test.
    void open(bool composite, int lines = 4)
    {
        const QString folder = root.filePath(u"demo"_s);
        WriteDemoTender(folder, lines, composite);
        ReadTenderThroughMenu(*window, folder);
        ASSERT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
        DmBrief->cdsProsforesD->First();
    }
    // Focus checks through QApplication::focusWidget only hold in the active window, so this waits
    // until the window manager has really activated it.
    void showActive(QWidget *w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Turns the grid's current column into the name of the field shown there, through the grid
    // model's column list.
    static QString fieldOfCurrentCell(TwwDBGrid *grid)
    {
        return grid->Model()->Column(grid->currentIndex().column()).FieldName;
    }

    QString saved;
    QTemporaryDir root;
    TBoxCapture boxes;
    std::unique_ptr<TfrmProsforaSuppl> window;
};

} // namespace

// A spare part inserted in the components dialog must take the keys typed next, without the user
// first clicking into the grid.
TEST_F(WorkingDay, ASparePartInsertedTakesWhatIsTypedNext)
{
    open(true);
    window->btnExarClick();
    TfrmComplexEidhPro *dialog = window->FComponentsDialog;
    ASSERT_NE(dialog, nullptr);
    showActive(dialog);
    TovClient &spareParts = *DmBrief->cdsProsfEidhAntal;

    // The insert is started by the navigator's own button, as the user does it, so the focus
    // handling behind that button is exercised too.
    dialog->navAntal->Button(TwwDBNavigator::nbInsert)->click();
    ASSERT_EQ(spareParts.State(), TDataSetState::dsInsert);
    // After the insert, the focus is in the spare parts grid, on the supplier code column.
    EXPECT_EQ(QApplication::focusWidget(), dialog->grdAntal);
    EXPECT_EQ(fieldOfCurrentCell(dialog->grdAntal), u"EIDOS_CODIKOS_SUPPLIER"_s);

    // Typing opens the cell; Tab hands it over and moves on within the record.
    // Each key goes where the focus is, as the user's keys do: the first one opens the cell.
    for (const char key : {'A', 'N', 'T', '-', '7'})
        QTest::keyClick(QApplication::focusWidget(), key);
    // Tab commits the open cell editor to the field while the record stays in insert mode, so the
    // value can be checked before it is posted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(spareParts.FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->AsString(), u"ANT-7"_s);
    EXPECT_EQ(spareParts.State(), TDataSetState::dsInsert);
    // The exit button posts the insert. A record count of 1 shows that this is the only spare part
    // in the demo tender.
    dialog->BitBtn2->click();
    EXPECT_EQ(spareParts.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(spareParts.RecordCount(), 1);
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
}

// Leaving an insert without typing anything must cancel it, whichever way the user leaves.
TEST_F(WorkingDay, AnInsertLeftUntouchedIsCancelledNotPosted)
{
    open(true);
    struct Leave {
        const char *how;
        std::function<void(TfrmComplexEidhPro &)> leave;
    };
    const Leave cases[] = {
        {"the exit button", [](TfrmComplexEidhPro &d) { d.BitBtn2->click(); }},
        {"the components' grid", [](TfrmComplexEidhPro &d) { d.grdExart->setFocus(Qt::MouseFocusReason); }},
        {"closing the window", [](TfrmComplexEidhPro &d) { d.close(); }},
    };
    TovClient &spareParts = *DmBrief->cdsProsfEidhAntal;
    // Each way of leaving gets a newly opened dialog and its own record count taken beforehand.
    for (const Leave &c : cases) {
        SCOPED_TRACE(c.how);
        window->btnExarClick();
        TfrmComplexEidhPro *dialog = window->FComponentsDialog;
        ASSERT_NE(dialog, nullptr);
        showActive(dialog);
        const int before = spareParts.RecordCount();
        dialog->navAntal->Button(TwwDBNavigator::nbInsert)->click();
        ASSERT_EQ(spareParts.State(), TDataSetState::dsInsert);
        c.leave(*dialog);
        EXPECT_EQ(spareParts.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(spareParts.RecordCount(), before);
        // Some cases have already closed the dialog, so it is closed only if it is still there.
        // Posting the deferred deletes removes any dialog queued for deletion before the next case
        // opens another.
        if (window->FComponentsDialog)
            window->FComponentsDialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
}

// A document inserted on the papers tab puts the focus on the grid, in an editable cell on the
// inserted row.
TEST_F(WorkingDay, ADocumentInsertedGoesToItsFirstCellAndLeavingItEmptyDropsIt)
{
    open(false);
    showActive(window.get());
    window->PageControl1->setCurrentWidget(window->TabSheet3);
    TovClient &papers = *DmBrief->cdsProsfPapers;
    const int before = papers.RecordCount();
    window->wwDBNavigator3->Button(TwwDBNavigator::nbInsert)->click();
    ASSERT_EQ(papers.State(), TDataSetState::dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), window->wwDBGrid1);
    const QModelIndex cell = window->wwDBGrid1->currentIndex();
    EXPECT_TRUE(window->wwDBGrid1->Model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_EQ(cell.row(), window->wwDBGrid1->Model()->CurrentRow());

    // Another tab takes the focus: the empty document goes.
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    // MouseFocusReason makes this look like a click on another tab's field, which is what should
    // drop the empty insert.
    window->edtSupplierName->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(papers.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(papers.RecordCount(), before);
}

// Saving posts pending edits, but an insert nobody touched must not become an empty record.
// AllRecords is counted rather than RecordCount so that no view of the data can hide the record.
TEST_F(WorkingDay, SavingWithAnUntouchedInsertLeavesItOut)
{
    open(false);
    TovClient &papers = *DmBrief->cdsProsfPapers;
    const std::size_t before = papers.AllRecords().size();
    papers.Insert();
    PostPendingEdits(*DmBrief);
    EXPECT_EQ(papers.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(papers.AllRecords().size(), before);

    // A record the user changed is posted as before.
    papers.Insert();
    // Setting one field is enough for the insert to count as changed and be posted.
    papers.FieldByName(u"NUM_PROTOKOLO"_s)->SetAsString(u"123/2026"_s);
    PostPendingEdits(*DmBrief);
    EXPECT_EQ(papers.AllRecords().size(), before + 1);
}

// The participant fields are laid out in two columns; Tab must go down the first column and then
// down the second.
TEST_F(WorkingDay, ParticipantsTabGoesDownTheFirstColumnThenTheSecond)
{
    open(false);
    showActive(window.get());
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    // TabFocusReason gives the first field focus as if it had been reached by Tab. The loop
    // therefore starts at index 1, that field being already checked.
    window->edtSupplierName->setFocus(Qt::TabFocusReason);
    const QList<QWidget *> expected = {window->edtSupplierName, window->edtwwDBEdit2, window->edtDoy,
                                       window->cbxCategory,     window->cbxLegalForm, window->edtSupplierAddress,
                                       window->edtPoli,         window->edtTk,        window->edtSupplierPhones,
                                       window->edtSupplierFax,  window->edtSupplierEmail,
                                       window->edtSupplierNationality};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "after Tab " << i << ": "
                                                             << QApplication::focusWidget()->objectName().toStdString();
    }
}

// Only the medium choosers are counted here, because the tender is read before the hook is
// installed. Each chooser takes the next folder in order, so economic and technical each get a
// medium folder and then an archive folder.
TEST_F(WorkingDay, ChoosersSayWhatTheyChooseFor)
{
    open(false);
    FillDemoParticipant(*DmBrief);
    PriceDemoLine(*DmBrief, 0, 10.0, 5);
    QStringList captions;
    QStringList answers = {root.filePath(u"economic"_s), SavesFolderOikonomiki, root.filePath(u"technical"_s),
                           SavesFolderTexniki};
    for (const QString &folder : answers)
        QDir().mkpath(folder);
    TAppUiPort::ChooserHook = [&](TfrmGetDir &chooser) {
        captions << chooser.windowTitle();
        // Only the start folder is set, and returning true accepts the chooser with it. The two
        // Yes answers go to the questions the save asks along the way.
        chooser.SetStartFolder(answers.takeFirst());
        return true;
    };
    TAppUiPort::HourglassHook = [](int) {};
    boxes.Answers = {TUiPort::Yes, TUiPort::Yes};
    window->mniProsSave->trigger();
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    EXPECT_EQ(captions, (QStringList{u"Επιλογή θέσης — δισκέτα οικονομικής προσφοράς"_s,
                                     u"Επιλογή θέσης (Αρχειοθέτηση προσφοράς)"_s,
                                     u"Επιλογή θέσης — δισκέτα τεχνικής προσφοράς"_s,
                                     u"Επιλογή θέσης (Αρχειοθέτηση προσφοράς)"_s}));
    // The status bar says where both went.
    const QString status = window->StatusPanel->text();
    // The status bar names both written media and shows their folders with native separators.
    EXPECT_TRUE(status.startsWith(u"Γράφτηκαν η οικονομική και η τεχνική δισκέτα"_s)) << status.toStdString();
    EXPECT_TRUE(status.contains(QDir::toNativeSeparators(root.filePath(u"technical/"_s)))) << status.toStdString();
    EXPECT_TRUE(status.contains(QDir::toNativeSeparators(SavesFolderTexniki))) << status.toStdString();
}

// MountedVolumes is a replaceable function. Each case swaps in its own list of volumes, and the
// original is put back after the loop; EXPECT failures do not skip that restore.
TEST_F(WorkingDay, TechnicalMediumChooserOpensOnARemovableVolumeElseInDocuments)
{
    const QString stick = root.filePath(u"media/user/STICK"_s);
    const QString card = root.filePath(u"media/user/CARD"_s);
    QDir().mkpath(stick);
    QDir().mkpath(card);
    const auto previous = MountedVolumes;
    struct Case {
        const char *name;
        std::vector<TMountedVolume> volumes;
        QString expected;
    };
    const Case cases[] = {
        {"a stick", {{u"/"_s, false}, {stick, true}}, stick + u'/'},
        {"the first of two", {{stick, true}, {card, true}, {u"/"_s, false}}, card + u'/'},
        {"none removable", {{u"/"_s, false}, {u"/boot"_s, false}}, WithTrailingSeparator(DocumentsFolder())},
        {"nothing mounted", {}, WithTrailingSeparator(DocumentsFolder())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MountedVolumes = [&c] { return c.volumes; };
        EXPECT_EQ(TechnicalMediumStartFolder(), c.expected);
        // Whatever is mounted, the chooser never opens at the root; with no removable volume it
        // falls back to the documents folder with a trailing separator.
        EXPECT_NE(TechnicalMediumStartFolder(), u"/"_s);
    }
    MountedVolumes = previous;
}

// Dialogs with grids open wide enough to show every column, limited by the screen's available
// width.
TEST_F(WorkingDay, DialogsOpenWideEnoughForTheirColumns)
{
    open(true);
    window->btnExarClick();
    TfrmComplexEidhPro *components = window->FComponentsDialog;
    ASSERT_NE(components, nullptr);
    window->Button2Click();
    TfrmAnalytikoForeon *agencies = window->FAgencyDialog;
    ASSERT_NE(agencies, nullptr);
    const QRect room = AvailableScreenArea(window.get());
    for (QWidget *dialog : {static_cast<QWidget *>(components), static_cast<QWidget *>(agencies)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const auto grids = dialog->findChildren<TwwDBGrid *>();
        for (TwwDBGrid *grid : grids) {
            if (!grid->isVisible())
                continue;
            // The last column ends inside the grid, nothing hiding to the right, unless the
            // screen has no more room to give.
            const int last = grid->Model()->columnCount() - 1;
            // The right edge of the last column in viewport coordinates; if it lies beyond the
            // viewport's width, some columns are hidden to the right.
            const int end = grid->columnViewportPosition(last) + grid->columnWidth(last);
            // A dialog narrower than the room minus 8 was not clamped, so all its columns must
            // fit. One at full width is clamped, so it must actually need more room.
            if (dialog->width() < room.width() - 8) {
                EXPECT_LE(end, grid->viewport()->width()) << grid->objectName().toStdString();
            } else {
                EXPECT_GT(end, grid->viewport()->width()) << "as wide as the screen, yet room to spare";
            }
        }
        EXPECT_LE(dialog->width(), room.width());
    }
    // Each is as wide as its widest grid's columns need, within the screen's room.
    const int roomForDialog = room.width() - 8;
    const int forParts = std::max(components->grdExart->ColumnsWidth(), components->grdAntal->ColumnsWidth()) + 8;
    // For example, with columns of 1000 pixels forParts is 1008, the width is max(770, 1008) =
    // 1008, and on a 1920-wide screen min(1008, 1912) keeps it; on an 800-wide screen it becomes
    // 792.
    EXPECT_EQ(components->width(), std::min(std::max(770, forParts), roomForDialog));
    EXPECT_EQ(agencies->width(), std::min(std::max(910, agencies->wwDBGrid2->ColumnsWidth() + 8), roomForDialog));
    // The design sizes are the least they open with, as far as the screen has room.
    EXPECT_GE(components->width(), std::min(770, room.width() - 8));
    EXPECT_GE(agencies->width(), std::min(910, room.width() - 8));
}

// A dialog larger than the screen and placed partly off it is shrunk and moved inside the
// available area when shown.
TEST_F(WorkingDay, WindowsOpenWithinASmallScreen)
{
    // A window larger than the available area is made to fit and placed inside it.
    const QRect room = AvailableScreenArea(nullptr);
    QDialog big(window.get());
    big.resize(room.width() + 400, room.height() + 300);
    big.move(room.topLeft() + QPoint(200, 200));
    big.show();
    const QRect frame = big.frameGeometry();
    EXPECT_LE(big.width(), room.width());
    EXPECT_LE(big.height(), room.height());
    EXPECT_TRUE(room.contains(big.geometry())) << big.geometry().x() << "," << big.geometry().y();
    big.hide();
    (void)frame;
}

// A message box must be at least as wide as its title needs, so the title is not cut.
TEST_F(WorkingDay, MessageBoxesAreWideEnoughForTheirTitle)
{
    for (const QString &text : {u"Εντάξει."_s, u"Η εργασία ολοκληρώθηκε."_s}) {
        QMessageBox box(QMessageBox::Information, u"Πρόγραμμα προσφοράς προμηθευτή"_s, text, QMessageBox::Ok);
        // The zero timer fires once exec's event loop runs, after the box is shown, and accepting
        // it ends exec. Without it exec would block the test.
        QTimer::singleShot(0, &box, [&box] {
            EXPECT_GE(box.width(), TitleBarWidth(box.windowTitle()));
            box.accept();
        });
        box.exec();
    }
}

// Dates in editors and grid cells follow the system format, which in the tests is the program's
// own day/month/year setting.
TEST_F(WorkingDay, DatesShowInTheSystemsFormatEverywhere)
{
    // The tests run without regional settings of their own: the program's Greek ones apply.
    EXPECT_EQ(SystemDateFormat(), u"dd/mm/yyyy"_s);
    open(false);
    TovClient &header = *DmBrief->cdsProsforesM;
    header.Edit();
    // DateValue turns the QDate into the field's date value, so each editor's text comes from the
    // field through the system format.
    header.FieldByName(u"PERIODF"_s)->SetAsVariant(DateValue(QDate(2027, 1, 1)));
    header.FieldByName(u"PERIODT"_s)->SetAsVariant(DateValue(QDate(2027, 12, 31)));
    header.FieldByName(u"OFFER_DATE_SUBMIT"_s)->SetAsVariant(DateValue(QDate(2026, 3, 9)));
    header.Post();
    EXPECT_EQ(window->wwDBDateTimePicker1->Editor()->text(), u"01/01/2027"_s);
    EXPECT_EQ(window->wwDBDateTimePicker2->Editor()->text(), u"31/12/2027"_s);
    EXPECT_EQ(window->edtProsfDateSubmit->Editor()->text(), u"09/03/2026"_s);

    TovClient &papers = *DmBrief->cdsProsfPapers;
    papers.First();
    papers.Edit();
    papers.FieldByName(u"DATE_EXPIRE"_s)->SetAsVariant(DateValue(QDate(2026, 7, 4)));
    papers.Post();
    // The grid shows the model's display text for the current row's expiry date column in the same
    // format as the editors.
    TDbGridModel *model = window->wwDBGrid1->Model();
    EXPECT_EQ(model->data(model->index(model->CurrentRow(), model->ColumnOf(u"DATE_EXPIRE"_s))).toString(),
              u"04/07/2026"_s);
}

// F10, and Alt pressed and released alone, open the menu bar; Alt combined with another key must
// not.
TEST_F(WorkingDay, F10AndAltAloneReachTheMenuBar)
{
    showActive(window.get());
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    window->edtSupplierName->setFocus();
    struct Case {
        const char *name;
        std::function<void(QWidget *)> keys;
        bool opens;
    };
    const Case cases[] = {
        {"F10", [](QWidget *w) { QTest::keyClick(w, Qt::Key_F10); }, true},
        {"Alt alone",
         [](QWidget *w) {
             QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
             QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
         },
         true},
        {"Alt with a letter (a layout switch, a mnemonic)",
         [](QWidget *w) {
             QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
             // Shift pressed while Alt is held makes the Alt press part of a combination, so its
             // release must not open the menu.
             QTest::keyClick(w, Qt::Key_Shift, Qt::AltModifier);
             QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.keys(window->edtSupplierName);
        // The first menu opens, or (where the style takes Alt itself) the menu bar is entered.
        QWidget *popup = QApplication::activePopupWidget();
        // Depending on the style, the first menu pops up or only the menu bar becomes active;
        // either one counts as reaching it.
        EXPECT_EQ(popup != nullptr || window->mnuMain->activeAction() != nullptr, c.opens);
        if (popup) {
            EXPECT_EQ(popup, static_cast<QWidget *>(window->mniFunctions));
            popup->close();
        }
        // The menu bar is reset between cases, so a case that should open nothing cannot pass
        // because of what the previous case left open.
        window->mnuMain->setActiveAction(nullptr);
        QTest::keyClick(window->mnuMain, Qt::Key_Escape);
        window->edtSupplierName->setFocus();
    }
}

// The system information lists the program's version, the Qt version, the OS and the program's
// folders, and its copy button copies all of it.
TEST_F(WorkingDay, SystemInformationIsOursAndCopiesWhole)
{
    TfrmSystemInfo info(window.get());
    const QString text = info.memInfo->toPlainText();
    for (const QString &part : {u"Έκδοση: "_s, u"Qt: "_s + QString::fromLatin1(qVersion()), u"Λειτουργικό σύστημα: "_s,
                                QDir::toNativeSeparators(SavesFolder), QDir::toNativeSeparators(RecoveryRoot()),
                                QDir::toNativeSeparators(SupplDataPlace().file)})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    info.btnCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    // The about box's button opens it.
    TfrmAbout about(window.get());
    // Whatever else runs, the dialog is caught as it is shown and closed again.
    struct TCatch : QObject {
        bool shown = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                if (auto *dialog = qobject_cast<TfrmSystemInfo *>(watched)) {
                    shown = true;
                    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
                }
            // Returning false lets the Show event still reach the dialog.
            return false;
        }
    } caught;
    qApp->installEventFilter(&caught);
    about.btnSysInfo->click();
    qApp->removeEventFilter(&caught);
    const bool shown = caught.shown;
    EXPECT_TRUE(shown);
}

// The proposed PDF goes to the Documents folder, named after the report's title in Greek and the
// tender's name.
TEST_F(WorkingDay, PdfIsProposedInDocumentsUnderTheReportsGreekName)
{
    open(false);
    FillDemoParticipant(*DmBrief);
    PriceDemoLine(*DmBrief, 0, 10.0, 5);
    TRptDocument printed;
    // The window's print commands show the preview; the module's routine is called directly.
    TDtmreport &reports = window->Reports();
    // The preview callback only keeps the document, so nothing is shown and its title and name can
    // be checked.
    reports.OnPreview = [&printed](const TRptDocument &doc) { printed = doc; };
    reports.PrintOikonomikiA4();
    const QString tender = DmBrief->cdsProsforesM->FieldByName(u"lkpDiagName"_s)->AsString();
    ASSERT_FALSE(tender.isEmpty());
    EXPECT_EQ(ReportTitle(printed), u"Οικονομική προσφορά Α4 - "_s + tender);
    const QString proposed = ProposedPdfPath(printed);
    EXPECT_EQ(QFileInfo(proposed).absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
    EXPECT_TRUE(QFileInfo(proposed).fileName().startsWith(u"Οικονομική προσφορά Α4 - "_s));
    EXPECT_TRUE(proposed.endsWith(u".pdf"_s));

    // A title with characters no file name takes.
    TRptDocument odd;
    odd.name = u"ppRprosfsuppl"_s;
    odd.title = u"Τεχνική προσφορά Α4 - Προμήθεια: υλικά/αναλώσιμα \"2027\"?"_s;
    // Characters a file name cannot take are removed or turned into spaces. Here the colon and the
    // quotes and question mark around 2027 are dropped, and the slash becomes a space, which gives
    // "Προμήθεια υλικά αναλώσιμα 2027.pdf".
    EXPECT_EQ(ReportFileName(odd), u"Τεχνική προσφορά Α4 - Προμήθεια υλικά αναλώσιμα 2027.pdf"_s);
}
