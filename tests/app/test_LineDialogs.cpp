// The components and per-agency dialogs over the demo package, opened from the real window.
#include "AppUiPort.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "DemoTender.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "TestSupport.h"
#include "fAnalytikoForeon.h"
#include "fComplexEidhPro.h"
#include "uDmPromLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test writes a demo tender into its own temporary folder and reads it through the window's
// menu, so dialogs open over freshly loaded data. The folder is held in `root` for the fixture's
// lifetime, which keeps the files on disk while the window works with them.
class LineDialogs : public TWindowFixture {
protected:
    // Writes a demo package with `lines` offer lines and reads it. `composite` picks a package
    // whose lines carry components (`open(true)`) or one without them (`open(false)`); the two
    // lead to a shown or hidden components button in the tests below. It then moves to the first
    // line, so that `lineKey()` and the dialogs' filters start from line one.
    void open(bool composite, int lines = 4)
    {
        const QString folder = root.filePath(u"demo"_s);
        WriteDemoTender(folder, lines, composite);
        ReadTenderThroughMenu(*window, folder);
        // Any error box raised while reading fails the test here, with every captured message
        // joined one per line.
        ASSERT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(u'\n').toStdString();
        DmBrief->cdsProsforesD->First();
    }
    // Collects the header text of each column in model order, so it can be compared whole against
    // the expected title list.
    static QStringList titles(TwwDBGrid *grid)
    {
        QStringList result;
        for (int c = 0; c < grid->Model()->columnCount(); ++c)
            result << grid->Model()->headerData(c, Qt::Horizontal).toString();
        return result;
    }
    // Reads the `Width` the model holds for each column, in model order. These are the same small
    // design values the tests expect, such as 10 and 118, and not pixel sizes taken from the
    // screen.
    static QList<int> widths(TwwDBGrid *grid)
    {
        QList<int> result;
        for (int c = 0; c < grid->Model()->columnCount(); ++c)
            result << grid->Model()->Column(c).Width;
        return result;
    }
    // The current line's `RECSN` as text. The components filter embeds it right after "master_sn =
    // ".
    static QString lineKey() { return DmBrief->cdsProsforesD->FieldByName(u"RECSN"_s)->AsString(); }
    // Posted `DeferredDelete` events are sent first and the rest of the queue is handled after.
    // This way, a dialog scheduled for deletion on close is really gone before the test clicks
    // again.
    static void processEvents()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QTemporaryDir root;
};

} // namespace

// Opens the components dialog from the window's button and checks its design: not modal, owned by
// the window, always on top.
TEST_F(LineDialogs, ComponentsDialogControlsTitlesAndEditableParts)
{
    open(true);
    window->btnExarClick();
    TfrmComplexEidhPro *dialog = window->FComponentsDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parent(), window.get());
    EXPECT_EQ(dialog->objectName(), u"frmComplexEidhPro"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Εξαρτήματα και ανταλλακτικά ειδών"_s);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    // The design size is the least it opens with (as far as the screen allows); wider for its columns.
    const int room = dialog->screen()->availableGeometry().width() - 8;
    EXPECT_EQ(dialog->minimumWidth(), std::min(770, room));
    EXPECT_GE(dialog->width(), std::min(770, room));

    // Both navigators carry the same ten buttons in this order. There are no page-jump buttons.
    const std::vector<TwwDBNavigator::TButton> tenButtons = {
        TwwDBNavigator::nbFirst,  TwwDBNavigator::nbPrior,  TwwDBNavigator::nbNext, TwwDBNavigator::nbLast,
        TwwDBNavigator::nbInsert, TwwDBNavigator::nbDelete, TwwDBNavigator::nbEdit, TwwDBNavigator::nbPost,
        TwwDBNavigator::nbCancel, TwwDBNavigator::nbRefresh};
    EXPECT_EQ(dialog->navExart->Buttons(), tenButtons);
    EXPECT_EQ(dialog->navAntal->Buttons(), tenButtons);
    EXPECT_EQ(dialog->navExart->DataSet(), DmBrief->cdsProsfEidhExa);
    EXPECT_EQ(dialog->navAntal->DataSet(), DmBrief->cdsProsfEidhAntal);

    EXPECT_EQ(titles(dialog->grdExart), (QStringList{u"Α/Α"_s, u"Περιγραφή εξαρτήματος"_s}));
    EXPECT_EQ(widths(dialog->grdExart), (QList<int>{10, 118}));
    EXPECT_EQ(titles(dialog->grdAntal),
              (QStringList{u"Κωδικός είδους"_s, u"Ονομασία"_s, u"Μονάδα μέτρησης"_s, u"Ποσότητα"_s,
                           u"Τιμή μονάδας\nή Τιμή συσκευασίας"_s, u"Φ.Π.Α."_s, u"Αξία"_s}));
    EXPECT_EQ(widths(dialog->grdAntal), (QList<int>{20, 30, 20, 10, 11, 8, 10}));
    // Column 6 ("Αξία") is read-only. A later test shows it filled as quantity times price.
    EXPECT_TRUE(dialog->grdAntal->Model()->Column(6).ReadOnly);
    // Four title lines are taller than one.
    EXPECT_GE(dialog->grdAntal->horizontalHeader()->height(), 4 * dialog->grdAntal->fontMetrics().lineSpacing());

    EXPECT_EQ(dialog->lblExart->text(), u"Τεχνικές προδιαγραφές εξαρτήματος Γραφείου Προμηθειών"_s);
    EXPECT_EQ(dialog->lblAntal->text(), u"Τεχνικές προδιαγραφές Προμηθευτή"_s);
    EXPECT_EQ(dialog->dbmExart->DataLink().FieldName(), u"EIDOS_TECHICAL"_s);
    EXPECT_EQ(dialog->dbmAntal->DataLink().FieldName(), u"PROM_TEXNIKH"_s);
    EXPECT_EQ(dialog->splMain->handleWidth(), 16);
    EXPECT_EQ(dialog->BitBtn2->text(), u"&Έξοδος"_s);
    EXPECT_TRUE(dialog->BitBtn2->isDefault());

    // The components side (grid and memo) is read-only, and the spare-parts side is editable.
    EXPECT_TRUE(dialog->grdExart->Model()->ReadOnly());
    EXPECT_TRUE(dialog->dbmExart->isReadOnly());
    EXPECT_FALSE(dialog->grdAntal->Model()->ReadOnly());
    EXPECT_FALSE(dialog->dbmAntal->isReadOnly());

    // The first line's components are shown.
    EXPECT_EQ(DmBrief->cdsProsfEidhExa->Filter(), u"master_sn = "_s + lineKey() + u" and eidosrec_sn = "_s
                  + DmBrief->cdsProsforesD->FieldByName(u"EIDOSREC_SN"_s)->AsString());
    // At least one row proves the filter above matches components that the demo package wrote for
    // line one.
    EXPECT_GT(dialog->grdExart->model()->rowCount(), 0);
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

// While the dialog is open, moving through the offer lines refilters its components. Once it is
// closed, moving no longer does.
TEST_F(LineDialogs, ComponentsDialogFollowsTheLinesUntilClosed)
{
    open(true);
    window->btnExarClick();
    TfrmComplexEidhPro *dialog = window->FComponentsDialog;
    ASSERT_NE(dialog, nullptr);
    const int firstCount = dialog->grdExart->model()->rowCount();

    // The demo gives the second line one component more than the first.
    DmBrief->cdsProsforesD->Next();
    // The prefix ends in a space, so a key of 1 cannot pass by matching the start of "master_sn =
    // 12".
    EXPECT_TRUE(DmBrief->cdsProsfEidhExa->Filter().startsWith(u"master_sn = "_s + lineKey() + u' '));
    EXPECT_EQ(dialog->grdExart->model()->rowCount(), firstCount + 1);
    // Moving between lines reuses the open dialog and does not make a new one.
    EXPECT_EQ(window->FComponentsDialog, dialog);

    // Exit clears the window's pointer to the dialog.
    dialog->BitBtn2->click();
    EXPECT_EQ(window->FComponentsDialog, nullptr);
    // With the dialog gone, moving to another line must leave the filter exactly as it was.
    const QString filter = DmBrief->cdsProsfEidhExa->Filter();
    DmBrief->cdsProsforesD->Next();
    EXPECT_EQ(DmBrief->cdsProsfEidhExa->Filter(), filter);
    // Lets the closed dialog be deleted before the next click opens a fresh one.
    processEvents();

    // The next click makes a new dialog.
    window->btnExarClick();
    ASSERT_NE(window->FComponentsDialog, nullptr);
    EXPECT_TRUE(DmBrief->cdsProsfEidhExa->Filter().startsWith(u"master_sn = "_s + lineKey() + u' '));
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

// A spare part typed but not yet posted is saved when the dialog closes, and its value and
// component link are filled in.
TEST_F(LineDialogs, ClosingTheComponentsDialogKeepsASparePartBeingEdited)
{
    open(true);
    window->btnExarClick();
    TfrmComplexEidhPro *dialog = window->FComponentsDialog;
    ASSERT_NE(dialog, nullptr);
    TovClient &spareParts = *DmBrief->cdsProsfEidhAntal;
    // The insert goes through the dialog's own navigator, as a user would do it.
    dialog->navAntal->Click(TwwDBNavigator::nbInsert);
    ASSERT_EQ(spareParts.State(), TDataSetState::dsInsert);
    spareParts.FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->SetAsString(u"ΑΝΤ-1"_s);
    spareParts.FieldByName(u"SUPPL_POSOTHTA"_s)->SetAsInteger(3);
    spareParts.FieldByName(u"EIDOS_PRICE_PROM"_s)->SetAsFloat(2.5);

    // Closing posts the pending insert, so the dataset is back in browse state with the record
    // kept.
    dialog->close();
    EXPECT_EQ(window->FComponentsDialog, nullptr);
    EXPECT_EQ(spareParts.State(), TDataSetState::dsBrowse);
    ASSERT_EQ(spareParts.RecordCount(), 1);
    EXPECT_EQ(spareParts.FieldByName(u"EIDOS_CODIKOS_SUPPLIER"_s)->AsString(), u"ΑΝΤ-1"_s);
    // The value is quantity times price: 3 × 2.5 = 7.5.
    EXPECT_DOUBLE_EQ(spareParts.FieldByName(u"VALUE"_s)->AsFloat(), 7.5);
    // The new spare part is linked to the component current in the components grid.
    EXPECT_EQ(spareParts.FieldByName(u"EXART_SN"_s)->AsVariant(),
              DmBrief->cdsProsfEidhExa->FieldByName(u"RECSN"_s)->AsVariant());
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

// The components flag on the offer header is cleared after reading. The button is still shown, but
// a click then opens nothing.
TEST_F(LineDialogs, ComponentsButtonWithoutTheComponentsFlagDoesNothing)
{
    open(true);
    TovClient &header = *DmBrief->cdsProsforesM;
    header.Edit();
    header.FieldByName(u"FORCE_EXART"_s)->SetAsInteger(0);
    header.Post();
    EXPECT_FALSE(window->btnExar->isHidden());
    // `Button1` (alternative item) stays disabled, as with any package read with components.
    EXPECT_FALSE(window->Button1->isEnabled());
    window->btnExar->click();
    EXPECT_EQ(window->FComponentsDialog, nullptr);
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

// In a package without components, `Button1` adds an alternative line and `Button3` renumbers the
// supplier positions.
TEST_F(LineDialogs, AlternativeAndNumberingButtons)
{
    open(false, 3);
    EXPECT_TRUE(window->btnExar->isHidden());
    ASSERT_TRUE(window->Button1->isEnabled());
    TovClient &lines = *DmBrief->cdsProsforesD;
    const QVariant item = lines.FieldByName(u"codeaa"_s)->AsVariant();
    window->Button1->click();
    // Three lines plus the new alternative.
    EXPECT_EQ(lines.RecordCount(), 4);
    EXPECT_EQ(lines.FieldByName(u"codeaa"_s)->AsVariant(), item);
    // The alternative sits on the same item (`codeaa`) and starts with supplier position 999.
    EXPECT_EQ(lines.FieldByName(u"supplcodeaa"_s)->AsInteger(), 999);
    window->Button3->click();
    // After renumbering, the alternative is found as supplier position 2 of that item. Its `RECSN`
    // is still null.
    ASSERT_TRUE(lines.Locate(u"codeaa;supplcodeaa"_s, QVariantList{item, 2}));
    EXPECT_TRUE(lines.FieldByName(u"RECSN"_s)->IsNull());
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

// The agency dialog only hides on Exit, and the window keeps it, so it goes on filtering the
// agency lookup as the line moves.
TEST_F(LineDialogs, AgencyDialogHidesOnCloseAndKeepsFiltering)
{
    open(false);
    TovClient &agencies = *dmPromLookup->cdsLkpPerHospDiagLines;
    // Rebuilt on each call from whichever line is current at that moment.
    const auto itemFilter = [] {
        return u"EIDOSRECSN = "_s + DmBrief->cdsProsforesD->FieldByName(u"EIDOSREC_SN"_s)->AsString();
    };
    // Before the dialog exists, moving in the grid does not filter.
    DmBrief->cdsProsforesD->Next();
    EXPECT_FALSE(agencies.Filtered());

    window->Button2->click();
    TfrmAnalytikoForeon *dialog = window->FAgencyDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->objectName(), u"frmAnalytikoForeon"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Αιτήσεις ανά Φορέα"_s);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_GE(dialog->width(), std::min(910, dialog->screen()->availableGeometry().width() - 8));
    EXPECT_EQ(dialog->height(), 253);
    EXPECT_EQ(dialog->Button1->text(), u"Έξοδος"_s);
    EXPECT_EQ(titles(dialog->wwDBGrid2), (QStringList{u"Αποθήκη"_s, u"Είδος"_s, u"Διελυθυνση"_s, u"Ποσότητα"_s}));
    EXPECT_EQ(widths(dialog->wwDBGrid2), (QList<int>{60, 10, 40, 10}));
    EXPECT_EQ(agencies.Filter(), itemFilter());
    EXPECT_TRUE(agencies.Filtered());
    // The demo asks 1, 2, 3 agencies for its lines in turn: the second line has two.
    EXPECT_EQ(dialog->wwDBGrid2->model()->rowCount(), 2);

    // Exit only hides the dialog; the window's pointer still holds it.
    dialog->Button1->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window->FAgencyDialog, dialog);
    // The filter keeps following while hidden. The third line has three agencies, following the 1,
    // 2, 3 pattern of the demo.
    DmBrief->cdsProsforesD->Next();
    EXPECT_EQ(agencies.Filter(), itemFilter());
    EXPECT_EQ(agencies.RecordCount(), 3);

    // Opening again shows the same hidden dialog rather than making a new one.
    window->Button2Click();
    EXPECT_EQ(window->FAgencyDialog, dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

// When posting a spare part fails, closing is refused and the typed record is kept, so nothing is
// lost.
TEST_F(LineDialogs, RefusedSparePartKeepsTheComponentsDialogOpen)
{
    open(true);
    window->btnExarClick();
    TfrmComplexEidhPro *dialog = window->FComponentsDialog;
    ASSERT_NE(dialog, nullptr);
    TovClient &spareParts = *DmBrief->cdsProsfEidhAntal;
    // Every post attempt throws, standing in for a rule the dataset enforces.
    spareParts.BeforePost = [](TovClient &) { throw EDatabaseError(u"Λείπει ο κωδικός"_s); };
    dialog->navAntal->Click(TwwDBNavigator::nbInsert);
    spareParts.FieldByName(u"DESCEIDOSSUPPL"_s)->SetAsString(u"Φίλτρο"_s);

    // `close()` returns false because the close was refused. The failure is shown once as an error
    // box.
    EXPECT_FALSE(dialog->close());
    EXPECT_EQ(boxes.Errors, QStringList{u"Λείπει ο κωδικός"_s});
    EXPECT_EQ(window->FComponentsDialog, dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(spareParts.State(), TDataSetState::dsInsert);
    EXPECT_EQ(spareParts.FieldByName(u"DESCEIDOSSUPPL"_s)->AsString(), u"Φίλτρο"_s);

    // With the hook removed, the same close now posts and succeeds.
    spareParts.BeforePost = nullptr;
    EXPECT_TRUE(dialog->close());
    EXPECT_EQ(window->FComponentsDialog, nullptr);
    EXPECT_EQ(spareParts.RecordCount(), 1);
}
