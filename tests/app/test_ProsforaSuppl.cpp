/*
 * Checks the main offer window's design and behaviour as built by the fixture: caption, tabs, menu
 * texts, shortcuts and status tips, grid columns, buttons and navigator hints, the general tab's
 * controls, the saved flag and closing. Most tests read widgets straight off `window`, with no
 * tender loaded. `boxes` records every question and error and answers questions from the `Answers`
 * queue in order. The focus and shortcut tests show the window and wait until it is active first,
 * because focus and shortcut overrides depend on an active window.
 */
#include "AppUiPort.h"
#include "BriefData.h"
#include "DataModules.h"
#include "GetPath.h"
#include "fAbout.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "ProsforaSuppl.h"
#include "TestSupport.h"
#include "VersionInfo.h"
#include "uDmPromLookup.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sends a close event straight to the window and reports whether it was accepted. A refusal can
// then be seen without tearing the window down. A new event starts accepted, so a false result
// means the window ignored it.
struct MainWindowFixture : TWindowFixture {
    bool closeWindow()
    {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    }
};

QStringList titles(TwwDBGrid *grid)
{
    QStringList result;
    for (int c = 0; c < grid->Model()->columnCount(); ++c)
        result << grid->Model()->headerData(c, Qt::Horizontal).toString();
    return result;
}

} // namespace

TEST_F(MainWindowFixture, CaptionCarriesTheVersion)
{
    EXPECT_EQ(window->windowTitle(), u"Orvel: Πρόγραμμα προσφοράς προμηθευτή  Ver "_s + FileVersionText());
    // An untouched window counts as saved, so closing right after start-up asks nothing.
    EXPECT_TRUE(window->FOfferSaved);
}

TEST_F(MainWindowFixture, FiveTabsInOrderGeneralFirst)
{
    const QStringList expected{u"Γενικές πληροφορίες"_s, u"Προσφορά"_s, u"Συμμετέχοντες"_s,
                               u"Δικαιολογητικά"_s, u"Αρχείο ειδών"_s};
    // Asserting the count first keeps the loop's five indexes within range.
    ASSERT_EQ(window->PageControl1->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(window->PageControl1->tabText(i), expected.at(i));
    EXPECT_EQ(window->PageControl1->currentWidget(), window->tshGen);
    EXPECT_EQ(window->pgcTechnical->tabText(0), u"Τεχνικές προδιαγραφές Γραφείου Προμηθειών"_s);
    EXPECT_EQ(window->pgcTechnical->tabText(1), u"Τεχνικές προδιαγραφές Προμηθευτή"_s);
    EXPECT_EQ(window->lblSupplTechnical->text(), u" Τεχνικές Προδιαγραφές Είδους"_s);
}

// One expected menu item: the `QAction` object name, text, shortcut text and status tip. An empty
// shortcut string expects no shortcut at all, since it builds an empty `QKeySequence`.
struct MenuCase {
    const char16_t *name;
    const char16_t *caption;
    const char16_t *shortcut;
    const char16_t *hint;
};

TEST_F(MainWindowFixture, MenuItemsCaptionsShortcutsAndHints)
{
    const MenuCase cases[] = {
        {u"mniDiag", u"&Ανάγνωση προκήρυξης...", u"Ctrl+A",
         u"Χρησιμοποιείστε αυτό το μενού για να ανοίξετε για πρώτη φορά την προκύρηξη ενός διαγωνισμού"},
        {u"mniSaveTemp", u"&Προσωρινή αποθήκευση προσφοράς...", u"Ctrl+S",
         u"Χρησιμοποιήστε αυτό το μενού για να αποθηκεύσετε προσωρινά την προσφορά σας για να την επεξεργαστήτε μία άλλη μέρα"},
        {u"mniTemoLoad", u"Α&νάγνωση αποθηκευμένης προσφοράς...", u"Ctrl+L",
         u"Ανακτήστε μία προσωρινά αποθηκευμένη προσφορά για να την επεξεργαστείτε"},
        {u"mniProsSave", u"&Δημιουργία δισκετών προσφοράς...", u"F9",
         u"Χρησιμοποιείστε αυτό το μενού για να δημιυοργήσετε τις δισκέτες οικονομικής και τεχνικής προσφοράς που θα αποστείλεται"},
        {u"mniCheckDisk", u"Ανάγνωση δισκέ&τας αποστολής...", u"", u""},
        {u"mniExit", u"&Έξοδος", u"", u""},
        {u"mniOikonomiki", u"&Οικονομική Α4", u"Ctrl+O", u""},
        {u"N115951", u"Ο&ικονομική 11\" x 9\"", u"Ctrl+Alt+O", u""},
        {u"mniTexniki", u"&Τεχνική Α4", u"Ctrl+T", u""},
        {u"N41", u"Τ&εχνική 11\" x 9\"", u"Ctrl+Alt+T", u""},
        {u"N42", u"Οικονομ&ική Α4", u"", u""},
        {u"N43", u"Τεχνι&κή Α4", u"", u""},
        {u"mniImpSupplData", u"&Εισαγωγή", u"Ctrl+E", u""},
        {u"mniClearSupplData", u"Ε&κκαθάριση", u"Ctrl+K", u""},
        {u"mniManual", u"Εγχειρίδιο...", u"", u""},
        {u"mniAbout", u"Πληροφορίες για την εφαρμογή...", u"", u""},
    };
    for (const MenuCase &c : cases) {
        // Found by object name anywhere under the window.
        auto *action = window->findChild<QAction *>(QString::fromUtf16(c.name));
        ASSERT_NE(action, nullptr) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(action->text(), QString::fromUtf16(c.caption));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf16(c.shortcut)));
        EXPECT_EQ(action->statusTip(), QString::fromUtf16(c.hint));
    }
    EXPECT_FALSE(window->mniManual->isEnabled());
    QStringList menus;
    for (QAction *a : window->mnuMain->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{u"&Αρχείο"_s, u"&Εκτυπώσεις προσφορών"_s, u"Βοη&θητικά ειδών προμηθευτή"_s,
                                  u"&Βοήθεια"_s}));
    EXPECT_EQ(window->N1->title(), u"&Με εξαρτήματα"_s);
    // No two commands share a key.
    QList<QKeySequence> keys;
    // Finds actions in submenus too, since the search is recursive. Any shortcut seen twice fails
    // and names itself.
    for (QAction *action : window->mnuMain->findChildren<QAction *>())
        if (!action->shortcut().isEmpty()) {
            EXPECT_FALSE(keys.contains(action->shortcut())) << action->shortcut().toString().toStdString();
            keys << action->shortcut();
        }
}

TEST_F(MainWindowFixture, OfferGridColumns)
{
    TwwDBGrid *grid = window->wwDBGrid2;
    ASSERT_EQ(grid->Model()->columnCount(), 25);
    const QStringList t = titles(grid);
    EXPECT_EQ(t.at(0), u"Α/A Γ.Π."_s);
    EXPECT_EQ(t.at(grid->Model()->ColumnOf(u"FACTORY_1"_s)), u"Εργοστάσιο α."_s);
    EXPECT_EQ(t.at(21), u"Ημερ. κατασκευής"_s);
    EXPECT_EQ(t.mid(22), (QStringList{u"Κωδ. ΕΚΑΠΤΥ"_s, u"Τιμή Παρατ."_s, u"Κωδ. Παρατ."_s}));
    QStringList readOnly;
    for (int c = 0; c < 25; ++c)
        if (grid->Model()->Column(c).ReadOnly)
            readOnly << grid->Model()->Column(c).FieldName;
    // Exactly these four columns are read-only, in this order.
    EXPECT_EQ(readOnly, (QStringList{u"codeaa"_s, u"EIDOS_CODIKOS_PROM"_s, u"SUPPL_POSOT_SAMEMM"_s, u"EIDOS_PRICE"_s}));
    EXPECT_EQ(grid->Model()->Column(3).Width, 60);
    // The first four columns stay fixed while scrolling sideways.
    EXPECT_EQ(grid->FixedCols(), 4);
    EXPECT_EQ(grid->DataSet(), DmBrief->cdsProsforesD);
}

TEST_F(MainWindowFixture, OtherGrids)
{
    EXPECT_EQ(titles(window->wwDBGrid3), (QStringList{u"Επωνυμία"_s, u"ΑΦΜ"_s, u"Κωδικός"_s}));
    EXPECT_TRUE(window->wwDBGrid3->Model()->ReadOnly());
    EXPECT_EQ(titles(window->wwDBGrid1),
              (QStringList{u"Κατηγορία"_s, u"Δικαιολογητικά"_s, u"Ημερομηνία έκδοσης"_s, u"Ημερ. Λήξης"_s,
                           u"Αρ. Πρωτοκόλου"_s, u"Εκδούσα Αρχή"_s, u"Χώρα έκδοσης"_s,
                           u"Ποσο (για εγγυητικές μόνο)"_s, u"iclcKey"_s}));
    EXPECT_EQ(titles(window->grdMainSupplData),
              (QStringList{u"Κωδικός είδους"_s, u"Περιγραφή είδους"_s, u"Τιμή"_s, u"Μονάδα μέτρησης"_s}));
}

TEST_F(MainWindowFixture, ButtonsAndNavigators)
{
    EXPECT_EQ(window->Button1->text(), u"&Εισαγωγή εναλλακτικού είδους"_s);
    EXPECT_EQ(window->Button3->text(), u"Α&υτόματη αρίθμηση Α/Α"_s);
    EXPECT_EQ(window->btnExar->text(), u"&Προβολή εξαρτημάτων"_s);
    EXPECT_EQ(window->btnSupplData->text(), u"Α&ρχείο ειδών"_s);
    EXPECT_EQ(window->Button2->text(), u"Αναλυτικό Φορέων"_s);
    EXPECT_EQ(window->Button4->text(), u"&Εύρεση"_s);
    EXPECT_EQ(window->btnSaveSupplData->text(), u"Α&ποθήκευση"_s);
    // An empty catalogue at start disables the catalogue picker.
    EXPECT_FALSE(window->btnSupplData->isEnabled());

    // This navigator has eleven buttons but no Insert. `Button` returns null for a button it does
    // not carry.
    EXPECT_EQ(window->wwDBNavigator4->Buttons().size(), 11u);
    EXPECT_EQ(window->wwDBNavigator4->Button(TwwDBNavigator::nbDelete)->toolTip(),
              u"Διαγραφή της τρέχουσας εγγραφής"_s);
    EXPECT_EQ(window->wwDBNavigator4->Button(TwwDBNavigator::nbInsert), nullptr);
    const std::pair<TwwDBNavigator::TButton, const char16_t *> participants[] = {
        {TwwDBNavigator::nbInsert, u"Εισαγωγή νέας εγγραφής"},
        {TwwDBNavigator::nbEdit, u"Ενημέρωση τρέχουσας εγγραφής"},
        {TwwDBNavigator::nbPost, u"Αποθήκευση (προσωρινή)"},
        {TwwDBNavigator::nbCancel, u"Ακύρωση αλλαγών"},
        {TwwDBNavigator::nbDelete, u"Διαγραφή της τρέχουσας εγγραφής"},
    };
    EXPECT_EQ(window->wwDBNavigator2->Buttons().size(), 5u);
    for (const auto &[button, hint] : participants)
        EXPECT_EQ(window->wwDBNavigator2->Button(button)->toolTip(), QString::fromUtf16(hint));
    const std::pair<TwwDBNavigator::TButton, const char16_t *> documents[] = {
        {TwwDBNavigator::nbFirst, u"Μετακίνηση στην πρώτη εγγραφή"},
        {TwwDBNavigator::nbPriorPage, u"Μετακίνηση πίσω 10 εγγραφές"},
        {TwwDBNavigator::nbPrior, u"Μετακίνηση πίσω 1 εγγραφή"},
        {TwwDBNavigator::nbNext, u"Μετακίνηση μπροστά 1 εγγραφή"},
        {TwwDBNavigator::nbNextPage, u"Μετακίνηση μπροστά 10 εγγραφές"},
        {TwwDBNavigator::nbLast, u"Μετακίνηση στην τελευταία εγγραφή"},
        {TwwDBNavigator::nbInsert, u"Εισαγωγή εγγραφής"},
        {TwwDBNavigator::nbDelete, u"Διαγραφή τρέχουσας εγγραφής"},
        {TwwDBNavigator::nbEdit, u"Ενημέρωση τρέχουσας εγγραφής"},
        {TwwDBNavigator::nbPost, u"Αποθήκευση (προσωρινή)"},
        {TwwDBNavigator::nbCancel, u"Ακύρωση αλλαγών"},
    };
    EXPECT_EQ(window->wwDBNavigator3->Buttons().size(), 11u);
    for (const auto &[button, hint] : documents)
        EXPECT_EQ(window->wwDBNavigator3->Button(button)->toolTip(), QString::fromUtf16(hint));
    // Hidden regardless of whether the window itself is shown.
    EXPECT_FALSE(window->wwDBNavigator1->isVisibleTo(window.get()));
}

TEST_F(MainWindowFixture, GeneralTabControls)
{
    // The tender-name lookup is both disabled and read-only.
    EXPECT_FALSE(window->cbxwwDBLookupCombo1->isEnabled());
    EXPECT_TRUE(window->cbxwwDBLookupCombo1->ReadOnly());
    EXPECT_EQ(window->cbxwwDBLookupCombo1->LookupTable(), dmPromLookup->cdsDiagName);
    EXPECT_EQ(window->edtProsfDateSubmit->DisplayFormat(), u"dd/mm/yyyy"_s);
    // The period reads as every other date, in the system's format.
    EXPECT_EQ(window->wwDBDateTimePicker1->DisplayFormat(), u"dd/mm/yyyy"_s);
    EXPECT_FALSE(window->wwDBDateTimePicker2->isEnabled());
    // Counts labels whose text matches exactly. Six fields are marked mandatory.
    int mandatory = 0;
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->text() == u"* υποχρεωτικό"_s)
            ++mandatory;
    EXPECT_EQ(mandatory, 6);
}

// The header needs a posted record before `Edit()` can be called. Entering edit then clears the
// saved flag, and `Cancel()` leaves the dataset as it was.
TEST_F(MainWindowFixture, OfferEditsClearTheSavedFlag)
{
    TovClient *header = DmBrief->cdsProsforesM;
    header->CreateDataSet();
    header->Append();
    header->Post();
    window->FOfferSaved = true;
    header->Edit();
    EXPECT_FALSE(window->FOfferSaved);
    header->Cancel();
}

// The scripted answers are used one per question, in turn. Cancel keeps the window, Yes tries to
// save and fails, and No closes without saving.
TEST_F(MainWindowFixture, ClosingAsksOnlyWhenUnsavedAndKeepsTheOfferUnlessTold)
{
    QStringList &questions = boxes.Questions;
    boxes.Answers = {TUiPort::Cancel, TUiPort::Yes, TUiPort::No};
    // Right after start-up: no question.
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(questions.isEmpty());

    window->FOfferSaved = false;
    // Escape or the question's close box: the window stays.
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.front(),
              u"Δεν έχετε αποθηκεύσει την προσφορά.\nΕπιλέξτε \"Yes\" για να την αποθηκεύσετε και \"No\" για να μην την αποθηκεύσετε."_s);
    // Yes with a save that fails (no offer open): the message, and the window stays.
    EXPECT_FALSE(closeWindow());
    EXPECT_EQ(boxes.Errors, QStringList{u"Δεν υπάρχουν στοιχεία για αποθήκευση."_s});
    // No: closes without saving.
    EXPECT_TRUE(closeWindow());
    // Each of the three unsaved closes asked once.
    EXPECT_EQ(questions.size(), 3);
}

// After the session ends, an unsaved offer closes without any question.
TEST_F(MainWindowFixture, SessionEndClosesWithoutQuestion)
{
    window->FOfferSaved = false;
    window->EndSession();
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(boxes.Questions.isEmpty());
}

// Focus can only be checked on an active window. Inserting a participant moves focus to its name
// field.
TEST_F(MainWindowFixture, NewParticipantStartsWithItsName)
{
    DmBrief->cdsSupplier->CreateDataSet();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    window->wwDBNavigator2->Button(TwwDBNavigator::nbInsert)->click();
    EXPECT_EQ(DmBrief->cdsSupplier->State(), TDataSetState::dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), window->edtSupplierName);
    // Cancelling the only participant leaves none, and the reminder of the mandatory details is raised.
    EXPECT_ANY_THROW(DmBrief->cdsSupplier->Cancel());
}

// `ShortcutOverride` decides whether the cell editor keeps a key combination. Ctrl+A belongs to
// the read-tender menu item, and Ctrl+C to no menu item.
TEST_F(MainWindowFixture, MenuShortcutsWinOverACellBeingTyped)
{
    TovClient *lines = DmBrief->cdsProsforesD;
    lines->CreateDataSet();
    lines->Append();
    lines->Post();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->PageControl1->setCurrentWidget(window->tshOffer);
    TwwDBGrid *grid = window->wwDBGrid2;
    const QModelIndex cell = grid->Model()->index(0, grid->Model()->ColumnOf(u"DESCEIDOSSUPPL"_s));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QWidget *editor = grid->indexWidget(cell);
    ASSERT_NE(editor, nullptr);

    // The editor gives way to the menu's Ctrl+A, and keeps the keys no menu item uses.
    QKeyEvent readTender(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(editor, &readTender);
    // Not accepted: the key goes on to the menu's shortcut.
    EXPECT_FALSE(readTender.isAccepted());
    QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::sendEvent(editor, &copy);
    EXPECT_TRUE(copy.isAccepted());
    // Leaves the appended line so the dataset is not left in edit state.
    lines->Cancel();
}
