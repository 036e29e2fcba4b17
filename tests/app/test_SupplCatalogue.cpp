/*
 * Tests the supplier catalogue as the main window and its picker window show it: loading it from
 * the file at SupplDataPlace, importing through the menu, read-only access for a second window,
 * clearing, sorting, saving, and searching through the filter dialog. The fixture deletes that
 * file before and after each test and creates a new data module set each time. writeCatalogue
 * therefore has to run before open(), because the window reads the file when it is constructed.
 * Modal dialogs are replaced by hooks: ChooserHook for the file chooser and ExecuteHook for the
 * filter dialog, and both are cleared in TearDown. Message boxes are recorded, and answered, by
 * TBoxCapture.
 */
#include "AppUiPort.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DbGrid.h"
#include "FilterDialog.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "SupplCatalogue.h"
#include "TestSupport.h"
#include "fSupplEidoi.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Writes a catalogue file where the window reads it, before the window exists.
void writeCatalogue(const QStringList &lines)
{
    // Price is the only float field; the other three are strings with size 60. Each line is passed
    // to AddSupplDataLine with this data set and u',' as its third argument.
    TovClient data(u"cdsSupplData"_s);
    for (const char *name : {"CodeEidosSuppl", "DescEidosSuppl", "Price", "Monada"})
        data.AddField(QString::fromLatin1(name),
                      QByteArray(name) == "Price" ? TFieldType::ftFloat : TFieldType::ftString, 60);
    data.CreateDataSet();
    for (const QString &line : lines)
        AddSupplDataLine(line, data, u',');
    data.MergeChangeLog();   // the rows in their shown order, as the program saves them
    const QString file = SupplDataPlace().file;
    // The folder may not exist on a fresh run, so it is created before the data file is saved into
    // it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    data.SaveDataFile(file, clFastest);
}

// Text as if typed.
void type(QLineEdit *edit, const QString &text)
{
    // setText alone does not emit textEdited, which Qt emits only for user edits. It is emitted
    // here so that handlers listening for typing react as they would to a user.
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

struct CatalogueWindow : ::testing::Test {
    TBoxCapture boxes;
    std::unique_ptr<TfrmProsforaSuppl> window;
    QTemporaryDir dir;

    void SetUp() override
    {
        // Removed before the data modules exist, so each test starts with no catalogue unless it
        // writes one.
        QFile::remove(SupplDataPlace().file);
        CreateDataModules();
    }
    void TearDown() override
    {
        // The hooks are cleared before the window goes, so no later test can run a lambda that
        // captures this test's locals.
        TAppUiPort::ChooserHook = nullptr;
        TwwFilterDialog::ExecuteHook = nullptr;
        window.reset();
        DestroyDataModules();
        QFile::remove(SupplDataPlace().file);
    }
    void open() { window = std::make_unique<TfrmProsforaSuppl>(); }
    TovClient &catalogue() { return *DmBrief->cdsSupplData; }
    // Reads column 0, the code, of every row the grid's model holds. The result is the codes in
    // display order, after any filter in force.
    QStringList shownCodes(TwwDBGrid *grid)
    {
        QStringList codes;
        for (int r = 0; r < grid->Model()->rowCount(); ++r)
            codes << grid->Model()->data(grid->Model()->index(r, 0)).toString();
        return codes;
    }
    // Each click builds a new picker, and the window keeps only the newest in frmSuppEidoi.
    TfrmSuppEidoi *openPicker()
    {
        window->btnSupplData->click();
        return window->frmSuppEidoi;
    }
};

TEST_F(CatalogueWindow, LoadedWhenTheWindowIsCreated)
{
    open();
    // With no catalogue file the picker button is disabled and the data set is empty.
    EXPECT_FALSE(window->btnSupplData->isEnabled());
    EXPECT_EQ(catalogue().RecordCount(), 0);
    window.reset();

    // The fields are separated by tabs; the second line gives only a code and a description.
    writeCatalogue({u"C1\tΓάντια\t1,5\t1\tκιβ."_s, u"C2\tΣύριγγα"_s});
    open();
    EXPECT_TRUE(window->btnSupplData->isEnabled());
    // Each record of the file went before the previous one.
    EXPECT_EQ(shownCodes(window->grdMainSupplData), (QStringList{u"C1"_s, u"C2"_s}));
    EXPECT_FALSE(catalogue().FieldByName(u"clcKindNomisma"_s)->Visible);
    // Loading leaves no pending changes behind.
    EXPECT_EQ(catalogue().ChangeCount(), 0);
}

TEST_F(CatalogueWindow, ImportThroughTheMenuSavesAndEnablesThePicker)
{
    open();
    QFile text(dir.filePath(u"items.txt"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Two tab-separated lines, so the status text must report 2 records.
    text.write("A1\tx\nA2\ty\n");
    text.close();
    TAppUiPort::ChooserHook = [&](TfrmGetDir &chooser) {
        chooser.DirectoryListBox1->SetDirectory(dir.path());
        chooser.Edit1->setText(u"items.txt"_s);
        return true;
    };
    window->mniImpSupplData->trigger();
    EXPECT_TRUE(boxes.Messages.isEmpty()) << boxes.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(window->btnSupplData->isEnabled());
    EXPECT_TRUE(window->StatusPanel->text().startsWith(u"Η εργασία ολοκληρώθηκε: 2 εγγραφές από το «"_s))
        << window->StatusPanel->text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(SupplDataPlace().file));
    // After the import, the grid lists the lines in the reverse of their order in the text file.
    EXPECT_EQ(shownCodes(window->grdMainSupplData), (QStringList{u"A2"_s, u"A1"_s}));

    // A file that does not open: its message, the file as it was.
    const QByteArray saved = [] {
        QFile f(SupplDataPlace().file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TAppUiPort::ChooserHook = [&](TfrmGetDir &chooser) {
        chooser.DirectoryListBox1->SetDirectory(dir.path());
        return true;   // the name box still holds *.*
    };
    window->mniImpSupplData->trigger();
    // Exactly one message is shown, the one saying the file could not be opened, and nothing else.
    ASSERT_EQ(boxes.Messages.size(), 1);
    EXPECT_TRUE(boxes.Messages.front().startsWith(u"Δεν ήταν δυνατό να ανοιχτεί το αρχείο"_s));
    QFile after(SupplDataPlace().file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), saved);
}

// Two windows on one catalogue file: the first owns it; the second shows it read-only and says so,
// imports, clears and saves nothing, so that the first window's import is never overwritten.
TEST_F(CatalogueWindow, ASecondWindowHasTheCatalogueReadOnly)
{
    writeCatalogue({u"A1\tx\t1"_s});
    open();
    EXPECT_TRUE(boxes.Messages.isEmpty());
    auto second = std::make_unique<TfrmProsforaSuppl>();
    // The second window's constructor gives the read-only message once, without waiting for any
    // action.
    ASSERT_EQ(boxes.Messages, QStringList{SupplDataReadOnlyText()});
    EXPECT_TRUE(second->StatusPanel->text().contains(u"μόνο για ανάγνωση"_s));
    boxes.Messages.clear();

    // Counts the times the file chooser is reached; for the read-only window it must stay at 0.
    int choosers = 0;
    TAppUiPort::ChooserHook = [&](TfrmGetDir &) {
        ++choosers;
        return false;
    };
    const QByteArray before = [] {
        QFile f(SupplDataPlace().file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    second->mniImpSupplData->trigger();
    second->mniClearSupplData->trigger();
    second->btnSaveSupplData->click();
    EXPECT_EQ(choosers, 0);
    // Import and clear each give the read-only message, and save gives the same text as an error
    // box.
    EXPECT_EQ(boxes.Messages, (QStringList{SupplDataReadOnlyText(), SupplDataReadOnlyText()}));
    EXPECT_EQ(boxes.Errors, QStringList{SupplDataReadOnlyText()});
    // Both windows work on the one DmBrief data set, so this shows that the second window's clear
    // removed nothing.
    EXPECT_EQ(catalogue().RecordCount(), 1);
    QFile after(SupplDataPlace().file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // The owner goes on as before; once it is gone, the next window owns the file.
    boxes.Errors.clear();
    // The owning window can still save without error.
    window->btnSaveSupplData->click();
    EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
    second.reset();
    window.reset();
    boxes.Messages.clear();
    open();
    // Once both windows are gone, a new window owns the file again and shows no read-only message.
    EXPECT_TRUE(boxes.Messages.isEmpty()) << boxes.Messages.join(u'\n').toStdString();
}

TEST_F(CatalogueWindow, ProgressTextsMayBeLeftOutOthersNot)
{
    open();
    TUiPort &ui = window->UiPort();
    // Passing true marks a text that may be left out. The first text of such a run is always
    // shown.
    ui.SetStatusText(u"Εισήχθη 1 εγγραφή."_s, true);   // the first of a run shows
    EXPECT_EQ(window->StatusPanel->text(), u"Εισήχθη 1 εγγραφή."_s);
    // Of these 998 progress texts, any may be dropped. The final text, passed without the flag,
    // must end up in the panel.
    for (int i = 2; i < 1000; ++i)
        ui.SetStatusText(u"Εισήχθησαν %1 εγγραφές."_s.arg(i), true);
    ui.SetStatusText(u"Η εργασία ολοκληρώθηκε."_s);   // never left out
    EXPECT_EQ(window->StatusPanel->text(), u"Η εργασία ολοκληρώθηκε."_s);
}

TEST_F(CatalogueWindow, ClearAsksFirstAndKeepsTheButtonAsItWas)
{
    writeCatalogue({u"A1"_s, u"B1"_s, u"A2"_s});
    open();
    // Answering no shows the question with the record count, 3 here, and leaves all three records
    // in place.
    boxes.Answer = false;
    window->mniClearSupplData->trigger();
    EXPECT_EQ(boxes.Questions, QStringList{ClearSupplDataQuestion(3)});
    EXPECT_EQ(catalogue().RecordCount(), 3);

    boxes.Answer = true;
    window->mniClearSupplData->trigger();
    EXPECT_EQ(catalogue().RecordCount(), 0);
    // After clearing, the picker button stays enabled as it was, even though the catalogue is now
    // empty.
    EXPECT_TRUE(window->btnSupplData->isEnabled());
    EXPECT_EQ(shownCodes(window->grdMainSupplData), QStringList{});
}

TEST_F(CatalogueWindow, TitleClickSortsAndSaveWritesTheFile)
{
    writeCatalogue({u"1\tβ"_s, u"2\tΑ"_s, u"3\tγ"_s});
    open();
    // A click on the description column's title sorts by that field. Capital Α comes before β and
    // γ by code point and also when case is ignored, giving codes 2, 1, 3.
    window->grdMainSupplDataTitleButtonClick(u"DescEidosSuppl"_s);
    EXPECT_EQ(catalogue().IndexFieldNames(), u"DescEidosSuppl"_s);
    EXPECT_EQ(shownCodes(window->grdMainSupplData), (QStringList{u"2"_s, u"1"_s, u"3"_s}));

    // The file is removed first so that the save is seen to write it anew.
    QFile::remove(SupplDataPlace().file);
    window->btnSaveSupplData->click();
    EXPECT_TRUE(QFileInfo::exists(SupplDataPlace().file));
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

TEST_F(CatalogueWindow, PickerWindow)
{
    writeCatalogue({u"S1\tΓάντια\t2,345\t1\tκιβ."_s, u"S2\tΣύριγγα\t1\t1\tτεμ."_s});
    open();
    TfrmSuppEidoi *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), u"Αρχείο ειδών προμηθευτή"_s);
    // The picker is a fixed 708 by 392, stays on top, is not modal, and is a child of the main
    // window.
    EXPECT_EQ(picker->size(), QSize(708, 392));
    EXPECT_TRUE(picker->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(picker->isModal());
    EXPECT_EQ(picker->parent(), window.get());
    EXPECT_EQ(picker->btnSelData->text(), u"&Επιλογή"_s);
    EXPECT_EQ(picker->Button1->text(), u"&Αποθήκευση αλλαγών"_s);
    EXPECT_EQ(picker->Button2->text(), u"Ε&ύρεση"_s);
    QStringList titles;
    for (int c = 0; c < picker->grdSupplData->Model()->columnCount(); ++c)
        titles << picker->grdSupplData->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{u"Κωδικός είδους"_s, u"Περιγραφή είδους"_s, u"Τιμή"_s, u"Μονάδα μέτρησης"_s}));

    // One cursor for every view of the catalogue.
    catalogue().Last();
    EXPECT_EQ(picker->grdSupplData->Model()->CurrentRow(), 1);
    EXPECT_EQ(window->grdMainSupplData->Model()->CurrentRow(), 1);

    // Before any offer is read the offer lines are closed: the error box says so.
    picker->btnSelData->click();
    EXPECT_EQ(boxes.Errors.size(), 1);

    // A new click makes a new picker; the program keeps the newest.
    TfrmSuppEidoi *second = openPicker();
    EXPECT_NE(second, picker);
    EXPECT_EQ(window->frmSuppEidoi, second);

    // Closing hides it and ends the search.
    catalogue().SetFilter(u"CodeEidosSuppl = 'S1'"_s);
    catalogue().SetFiltered(true);
    ASSERT_EQ(catalogue().RecordCount(), 1);
    picker->close();
    EXPECT_TRUE(picker->isHidden());
    EXPECT_EQ(catalogue().RecordCount(), 2);
    // Closing hides the picker without deleting it, so both pickers are still children of the
    // window.
    EXPECT_EQ(window->findChildren<TfrmSuppEidoi *>().size(), 2);
}

TEST_F(CatalogueWindow, PickerOpensOverTheMainWindowThenStaysWhereLeft)
{
    writeCatalogue({u"S1\tΓάντια\t2,345\t1\tκιβ."_s});
    open();
    const QRect room = window->screen()->availableGeometry();
    // The window is set inside the available screen area with uneven insets, so its centre is not
    // the screen's. Centring the picker on the screen would then fail the 2-pixel check.
    window->setGeometry(room.adjusted(30, 20, -10, -10));
    window->show();
    TfrmSuppEidoi *picker = openPicker();
    ASSERT_NE(picker, nullptr);
    const QPoint offset = picker->frameGeometry().center() - window->frameGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 2) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 2) << offset.y();

    // Moved by the user, hidden and shown again: it stays put.
    picker->move(40, 30);
    picker->close();
    picker->show();
    EXPECT_EQ(picker->pos(), QPoint(40, 30));
}

TEST_F(CatalogueWindow, PickerCopiesIntoTheOfferLine)
{
    writeCatalogue({u"S1\tΓάντια\t2,345\t1\tκιβ."_s});
    open();
    TovClient &lines = *DmBrief->cdsProsforesD;
    // A single offer line made by hand, with code T1 and a unit ratio of 1, for the picker to copy
    // into.
    lines.CreateDataSet();
    lines.Insert();
    lines.FieldByName(u"EIDOS_CODIKOS_PROM"_s)->SetAsString(u"T1"_s);
    lines.FieldByName(u"RELATION_MONADA_PROM"_s)->SetAsFloat(1);
    lines.Post();
    // Set to true so that the pick can be seen clearing it.
    window->FOfferSaved = true;
    openPicker()->btnSelData->click();
    EXPECT_TRUE(boxes.Errors.isEmpty());
    EXPECT_EQ(lines.FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->AsString(), u"S1"_s);
    // The catalogue's 2,345 reaches the line as 2.35, and the line is left in edit state, not
    // posted.
    EXPECT_EQ(lines.FieldByName(u"EIDOS_PRICE_PROM"_s)->AsFloat(), 2.35);
    EXPECT_EQ(lines.State(), TDataSetState::dsEdit);
    EXPECT_FALSE(window->FOfferSaved);
}

// Describes one widget of the search dialog by object name. An empty text or hint means that part
// is not checked.
struct Caption {
    const char *object;
    QString text, hint;
};

TEST_F(CatalogueWindow, SearchDialogSpeaksGreek)
{
    open();
    TwwFilterDialog *dialog = window->fltDlgSupplData;
    EXPECT_EQ(dialog->windowTitle(), u"Εύρεση ειδών προμηθευτή"_s);
    const Caption captions[] = {
        {"btnSummary", u"&Σύνοψη"_s, u"Προβολή σύνοψης των τρεχόντων κριτηρίων αναζήτησης"_s},
        {"btnNewSearch", u"&Νέα αναζήτηση"_s, u"Ξεκινήστε μια νέα αναζήτηση"_s},
        {"grpFieldOrder", u"Σειρά πεδίων"_s, u"Ταξινομίστε τη λίστα των πεδίων αλφαβητικά ή στην φυσική λογική τους σειρά"_s},
        {"rbAlphabetic", u"Αλφα&βητικά"_s, {}},
        {"rbLogical", u"&Λογική"_s, {}},
        {"lblMin", u"&Αρχική τιμή"_s, {}},
        {"edtMin", {}, u"Εισάγετε την αρχική τιμή για το πεδίο"_s},
        {"lblMax", u"&Τελική τιμή"_s, {}},
        {"edtMax", {}, u"Εισάγετε την τελική τιμή για το πεδίο"_s},
        {"btnClearMin", u"&Σβήσιμο"_s, u"Καθαρισμός της αρχικής τιμής για το πεδίο"_s},
        {"btnClearMax", u"Σβ&ήσιμο"_s, u"Καθαρισμός της τελικής τιμής για το πεδίο"_s},
        {"btnClearValue", u"&Σβήσιμο"_s, u"Καθαρισμός της τιμής αναζήτησης του τρέχοντος πεδίου"_s},
        {"lblValue", u"&Τιμή πεδίου"_s, {}},
        {"edtValue", {}, u"Εισάγετε την τιμή αναζήτησης του πεδίου"_s},
        {"grpMatch", u"Τύπος αναζήτησης"_s, u"Ορίστε πως θα πρέπει να συγκριθούν οι τιμές των πεδίων"_s},
        {"rbExact", u"&Ακριβής ταύτιση"_s, {}},
        {"rbStart", u"Α&κριβής ταύτιση στην αρχή"_s, {}},
        {"rbAnywhere", u"&Μερική ταύτιση παντού"_s, {}},
        {"chkCaseSensitive", u"Διάκριση κεφαλαίων-μικρών"_s, u"Αναζήτηση με διάκριση κεφαλαίων-μικρών"_s},
        {"chkNonMatching", u"Εγγραφές που δεν ταιριάζουν"_s, u"Προβολή εγγραφών που δεν ταιριάζουν με τα κριτήρια"_s},
        {"lblFields", u"&Πεδία"_s, {}},
        {"pgcSearch", {}, u"Αναζητήστε στα πεδία με τιμή ή με εύρος τιμών"_s},
        {"tabFieldsShown", {}, u"Εμφάνιση όλων των πεδίων ή μόνο των πεδίων που χρησιμοποιούνται στην αναζήτηση"_s},
    };
    for (const Caption &c : captions) {
        QWidget *w = dialog->findChild<QWidget *>(QString::fromLatin1(c.object));
        ASSERT_NE(w, nullptr) << c.object;
        QString text;
        // Button, label and group box each keep their caption in a different place. Other widgets,
        // such as line edits and tab widgets, give no text, which is why their entries give only a
        // hint.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text, c.text) << c.object;
        }
        if (!c.hint.isEmpty()) {
            EXPECT_EQ(w->toolTip(), c.hint) << c.object;
        }
    }
    EXPECT_EQ(dialog->pgcSearch->tabText(0), u"Βάσει &τιμής"_s);
    EXPECT_EQ(dialog->pgcSearch->tabText(1), u"Βάσει &εύρους τιμών"_s);
    EXPECT_EQ(dialog->pgcSearch->tabPosition(), QTabWidget::North);
    EXPECT_EQ(dialog->tabFieldsShown->tabText(0), u"&Όλα"_s);
    EXPECT_EQ(dialog->tabFieldsShown->tabText(1), u"&Πεδία αναζήτησης"_s);
}

TEST_F(CatalogueWindow, SearchFromTheTabFiltersEveryView)
{
    writeCatalogue({u"A1\tΓάντια latex\t1"_s, u"B1\tΣύριγγα\t2"_s, u"A2\tγάντια νιτριλίου\t3"_s});
    open();
    TfrmSuppEidoi *picker = openPicker();
    QStringList listed, alphabetic, searched;
    QList<QStringList> summary;
    int noCriteria = 0;
    // The hook runs in place of the dialog's modal exec and drives the dialog through its own
    // widgets.
    TwwFilterDialog::ExecuteHook = [&](TwwFilterDialog &d) {
        for (int i = 0; i < d.lstFields->count(); ++i)
            listed << d.lstFields->item(i)->text();
        d.rbAlphabetic->setChecked(true);
        for (int i = 0; i < d.lstFields->count(); ++i)
            alphabetic << d.lstFields->item(i)->text();
        // With nothing entered, OK must give one "no criteria" message. The dialog stays in use
        // for the steps that follow.
        d.btnOk->click();   // nothing entered yet
        noCriteria = int(boxes.Messages.count(u"Δεν εισάγατε κριτήρια"_s));
        d.lstFields->setCurrentRow(alphabetic.indexOf(u"Περιγραφή είδους"_s));
        // Matching from the start is the default when no other match type is chosen.
        EXPECT_TRUE(d.rbStart->isChecked());   // from the start unless told
        type(d.edtValue, u"γάντια"_s);
        // The second tab lists only the fields used in the criteria, here just the description.
        d.tabFieldsShown->setCurrentIndex(1);
        for (int i = 0; i < d.lstFields->count(); ++i)
            searched << d.lstFields->item(i)->text();
        summary = d.SummaryRows();
        d.btnOk->click();
        return d.result() == QDialog::Accepted;
    };
    window->Button4->click();
    EXPECT_EQ(listed, (QStringList{u"Κωδικός είδους"_s, u"Περιγραφή είδους"_s, u"Τιμή"_s, u"Μονάδα μέτρησης"_s}));
    EXPECT_EQ(alphabetic, (QStringList{u"Κωδικός είδους"_s, u"Μονάδα μέτρησης"_s, u"Περιγραφή είδους"_s, u"Τιμή"_s}));
    EXPECT_EQ(noCriteria, 1);
    EXPECT_EQ(searched, QStringList{u"Περιγραφή είδους"_s});
    EXPECT_EQ(summary, (QList<QStringList>{{u"Περιγραφή είδους"_s, u"Ακριβής ταύτιση στην αρχή"_s, u"γάντια"_s}}));
    // "Γάντια latex" and "γάντια νιτριλίου" both match "γάντια" from the start even though the
    // case-sensitive box was left unchecked. Both the tab's grid and the picker's grid show the 2
    // results.
    EXPECT_EQ(shownCodes(window->grdMainSupplData).size(), 2);
    EXPECT_EQ(shownCodes(picker->grdSupplData).size(), 2);

    // The next search starts from the whole catalogue, also when it is cancelled.
    TwwFilterDialog::ExecuteHook = [&](TwwFilterDialog &d) {
        // Each search starts from empty criteria. Cancelling it still brings back all 3 items.
        EXPECT_TRUE(d.Criteria.IsEmpty());
        d.btnCancel->click();
        return false;
    };
    picker->Button2->click();
    EXPECT_EQ(shownCodes(window->grdMainSupplData).size(), 3);

    // A price in the wrong form is shown and the dialog stays open.
    TwwFilterDialog::ExecuteHook = [&](TwwFilterDialog &d) {
        d.lstFields->setCurrentItem(d.lstFields->findItems(u"Τιμή"_s, Qt::MatchExactly).front());
        type(d.edtValue, u"abc"_s);
        d.chkNonMatching->setChecked(true);
        // With non-matching records asked for, the summary puts "όχι" before the match type.
        EXPECT_EQ(d.SummaryRows().front().at(1), u"όχι Ακριβής ταύτιση στην αρχή"_s);
        d.btnOk->click();
        // "abc" is not a valid price, so OK shows one error box and the dialog is not accepted.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        return false;
    };
    window->Button4->click();
    EXPECT_EQ(boxes.Errors.size(), 1);
}

} // namespace

TEST_F(CatalogueWindow, ASearchInForceIsShownWithAWayToEndIt)
{
    writeCatalogue({u"A1\tΓάντια latex\t1"_s, u"B1\tΣύριγγα\t2"_s, u"A2\tγάντια νιτριλίου\t3"_s});
    open();
    TfrmSuppEidoi *picker = openPicker();
    const int tab = window->PageControl1->indexOf(window->TabSheet2);
    EXPECT_TRUE(window->barSupplDataSearch->isHidden());
    EXPECT_TRUE(picker->barSearch->isHidden());
    EXPECT_EQ(window->PageControl1->tabText(tab), u"Αρχείο ειδών"_s);

    TwwFilterDialog::ExecuteHook = [&](TwwFilterDialog &d) {
        // In the dialog's default field order, row 1 is the item description.
        d.lstFields->setCurrentRow(1);   // the description
        type(d.edtValue, u"γάντια"_s);
        d.btnOk->click();
        return d.result() == QDialog::Accepted;
    };
    picker->Button2->click();
    EXPECT_EQ(shownCodes(picker->grdSupplData).size(), 2);
    for (TSearchInForceBar *bar : {window->barSupplDataSearch, picker->barSearch}) {
        EXPECT_FALSE(bar->isHidden());
        EXPECT_TRUE(bar->lblSearch->text().contains(u"«γάντια»"_s)) << bar->lblSearch->text().toStdString();
        // Both bars quote the searched text and show the count, 2 shown out of 3 in the catalogue.
        EXPECT_TRUE(bar->lblSearch->text().contains(u"εμφανίζονται 2 από 3"_s)) << bar->lblSearch->text().toStdString();
    }
    // One item found: the verb in the singular.
    TwwFilterDialog::ExecuteHook = [&](TwwFilterDialog &d) {
        d.lstFields->setCurrentRow(1);
        type(d.edtValue, u"σύριγγα"_s);
        d.btnOk->click();
        return d.result() == QDialog::Accepted;
    };
    picker->Button2->click();
    EXPECT_TRUE(picker->barSearch->lblSearch->text().contains(u"εμφανίζεται 1 από 3"_s))
        << picker->barSearch->lblSearch->text().toStdString();
    // While a search is in force, the tab title carries a suffix saying so.
    EXPECT_EQ(window->PageControl1->tabText(tab), u"Αρχείο ειδών (αναζήτηση)"_s);

    // One click shows every item again, in the tab and in the picker.
    picker->barSearch->btnClearSearch->click();
    EXPECT_EQ(shownCodes(picker->grdSupplData).size(), 3);
    EXPECT_EQ(shownCodes(window->grdMainSupplData).size(), 3);
    EXPECT_TRUE(window->barSupplDataSearch->isHidden());
    EXPECT_TRUE(picker->barSearch->isHidden());
    EXPECT_EQ(window->PageControl1->tabText(tab), u"Αρχείο ειδών"_s);
}
