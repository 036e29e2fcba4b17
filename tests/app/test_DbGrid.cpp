/*
 * Tests a grid that shows a dataset through a Qt item model, and a helper that changes one
 * column's title in a list of tab-separated column entries. A table of cases tests the list helper
 * on its own. Two fixtures then bind a TwwDBGrid to a five-row TItems dataset; in the first,
 * QAbstractItemModelTester checks the model in fatal mode. The tests work from both sides: the
 * grid's current index and the dataset's record follow each other, edits open dsEdit and post when
 * the row is left, and refused edits or thrown rule errors end up in the captured error boxes. The
 * last tests check column widths and sideways scrolling next to fixed columns.
 */
#include "DbGrid.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// One row of the SetGridColumnTitle table: the list before the call, the field and title passed,
// and the whole list expected after it.
struct TitleCase {
    const char *name;   // the case's name in test listings
    QStringList before;
    QString field;
    QString title;
    QStringList after;
};

// gtest calls this overload to print a parameter, so a failing case shows its name instead of a
// byte dump of the struct.
void PrintTo(const TitleCase &c, std::ostream *os) { *os << c.name; }

class SetGridColumnTitleTest : public ::testing::TestWithParam<TitleCase> {};

// Works on a copy because GetParam returns a const reference. The whole list is compared, so
// entries that must stay untouched are checked as well.
TEST_P(SetGridColumnTitleTest, RebuildsTheMatchingEntry)
{
    QStringList list = GetParam().before;
    SetGridColumnTitle(list, GetParam().field, GetParam().title);
    EXPECT_EQ(list, GetParam().after);
}

// Entries read field, width, title, flag, split by tabs. Example: with title Α/A Γ.Π.,
// "codeaa\t6\told\tT" becomes "codeaa\t6\tΑ/A Γ.Π.\tT\t": the third part is replaced and the parts
// are joined again with a tab after each. The last argument names each instance after
// TitleCase::name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetGridColumnTitleTest,
    ::testing::Values(
        // The rebuilt entry ends in a tab.
        TitleCase{"EntryEndsInATab", {u"codeaa\t6\told\tT"_s}, u"codeaa"_s, u"Α/A Γ.Π."_s, {u"codeaa\t6\tΑ/A Γ.Π.\tT\t"_s}},
        // Other letter case finds the column; only the first match changes.
        TitleCase{"OtherLetterCaseFindsTheFirstMatch", {u"A\t1\tx\tF"_s, u"FACTORY_1\t10\tf\tF"_s, u"factory_1\t10\tg\tF"_s}, u"Factory_1"_s,
                  u"Εργοστάσιο α."_s,
                  {u"A\t1\tx\tF"_s, u"FACTORY_1\t10\tΕργοστάσιο α.\tF\t"_s, u"factory_1\t10\tg\tF"_s}},
        // A field no column shows changes nothing.
        TitleCase{"FieldNoColumnShows", {u"codeaa\t6\told\tT"_s}, u"PRICE"_s, u"Τιμή"_s, {u"codeaa\t6\told\tT"_s}},
        // Entries of fewer than three parts are skipped.
        TitleCase{"ShortEntriesSkipped", {u"codeaa\t6"_s, u"codeaa\t6\told"_s}, u"codeaa"_s, u"new"_s, {u"codeaa\t6"_s, u"codeaa\t6\tnew\t"_s}},
        // Empty parts are kept; a tab at the end adds no part.
        TitleCase{"EmptyPartsKept", {u"f\t\told\t\tX\t"_s}, u"f"_s, u"t"_s, {u"f\t\tt\t\tX\t"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// QTY is the only column given true as the last argument, and ReadOnlyColumnsAndFieldsRefuseEdits
// expects it not to be editable. UNITNAME shows text that depends on the record's UNIT value.
QStringList itemColumns()
{
    return {TGridColumn::Entry(u"CODE"_s, 10, u"Κωδικός"_s, false), TGridColumn::Entry(u"NAME"_s, 20, u"Όνομα"_s, false),
            TGridColumn::Entry(u"QTY"_s, 6, u"Ποσότητα"_s, true), TGridColumn::Entry(u"UNITNAME"_s, 10, u"Μονάδα"_s, false)};
}

// Members are built in order and destroyed in reverse, so the tester and the grid go before the
// dataset they point to.
struct GridFixture : ::testing::Test {
    // Five records. Grid row r is record r+1 (RecNo counts from 1), so row 3 shows code C3 and
    // quantity 30.
    TItems data{5};
    // Its Errors list collects the messages that the tests expect to be reported.
    TBoxCapture boxes;
    TwwDBGrid grid;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The columns and dataset are set before the tester is attached, so the tester checks every
    // later change against the item-model rules, and Fatal ends the test at the first breach.
    void SetUp() override
    {
        grid.SetSelected(itemColumns());
        grid.SetDataSet(data.items.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            grid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        grid.resize(600, 300);
    }
    QModelIndex cell(int row, int column) const { return grid.Model()->index(row, column); }
};

} // namespace

// The header shows the column title, not the field name. Column 3 shows a different unit text per
// row, found from each record's UNIT.
TEST_F(GridFixture, ShowsColumnsTitlesAndLookupResults)
{
    EXPECT_EQ(grid.Model()->rowCount(), 5);
    EXPECT_EQ(grid.Model()->columnCount(), 4);
    EXPECT_EQ(grid.Model()->headerData(0, Qt::Horizontal).toString(), u"Κωδικός"_s);
    EXPECT_EQ(cell(3, 0).data().toString(), u"C3"_s);
    EXPECT_EQ(cell(3, 2).data().toString(), u"30"_s);
    EXPECT_EQ(cell(0, 3).data().toString(), u"τεμ."_s);
    EXPECT_EQ(cell(1, 3).data().toString(), u"κιβ."_s);
}

// The link works both ways: choosing grid row 3 moves the dataset to record 4, and First or Last
// on the dataset moves the grid's current row.
TEST_F(GridFixture, GridAndDataSetShareTheCurrentRow)
{
    grid.setCurrentIndex(cell(3, 1));
    EXPECT_EQ(data.items->RecNo(), 4);
    data.items->First();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    data.items->Last();
    EXPECT_EQ(grid.currentIndex().row(), 4);
}

// setData alone only opens dsEdit and leaves the value unposted. Moving to another row posts it
// and lands on record 3. Going back to record 2 shows the value reached the record.
TEST_F(GridFixture, TypingEditsAndLeavingTheRowPosts)
{
    grid.setCurrentIndex(cell(1, 0));
    EXPECT_TRUE(grid.Model()->setData(cell(1, 0), u"NEW"_s));
    EXPECT_EQ(data.items->State(), TDataSetState::dsEdit);
    EXPECT_EQ(cell(1, 0).data().toString(), u"NEW"_s);
    grid.setCurrentIndex(cell(2, 0));
    EXPECT_EQ(data.items->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(data.items->RecNo(), 3);
    data.items->SetRecNo(2);
    EXPECT_EQ(data.items->FieldByName(u"CODE"_s)->AsString(), u"NEW"_s);
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

// The same flow through a real editor: F2 opens a QLineEdit in the viewport, Return puts the text
// into the record but leaves dsEdit open, and Down posts and moves to record 2.
TEST_F(GridFixture, TypingThroughTheCellEditor)
{
    grid.show();
    grid.setCurrentIndex(cell(0, 0));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, u"ABC"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits on Return through a queued call
    EXPECT_EQ(data.items->State(), TDataSetState::dsEdit);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(data.items->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(data.items->RecNo(), 2);
    data.items->First();
    EXPECT_EQ(data.items->FieldByName(u"CODE"_s)->AsString(), u"ABC"_s);
}

// Editability comes from three places: the column's read-only mark (QTY), the field's own
// read-only state (NAME), and the grid-wide SetReadOnly, which also clears the flag for CODE. A
// refused setData must not start edit mode.
TEST_F(GridFixture, ReadOnlyColumnsAndFieldsRefuseEdits)
{
    EXPECT_FALSE(cell(0, 2).flags() & Qt::ItemIsEditable);   // column marked read-only
    EXPECT_FALSE(cell(0, 1).flags() & Qt::ItemIsEditable);   // read-only field
    EXPECT_TRUE(cell(0, 0).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.Model()->setData(cell(0, 2), 5));
    EXPECT_FALSE(grid.Model()->setData(cell(0, 1), u"x"_s));
    EXPECT_EQ(data.items->State(), TDataSetState::dsBrowse);
    grid.SetReadOnly(true);
    EXPECT_FALSE(cell(0, 0).flags() & Qt::ItemIsEditable);
}

// Writing the shown text κιβ. into the lookup column stores its key 2 in UNIT, and the cell reads
// the text back.
TEST_F(GridFixture, LookupColumnStoresTheKey)
{
    EXPECT_TRUE(grid.Model()->setData(cell(0, 3), u"κιβ."_s));
    data.items->Post();
    EXPECT_EQ(data.items->FieldByName(u"UNIT"_s)->AsInteger(), 2);
    EXPECT_EQ(cell(0, 3).data().toString(), u"κιβ."_s);
}

// An exception thrown from BeforeEdit makes setData return false. Its message goes to the error
// box and the dataset stays in browse.
TEST_F(GridFixture, RuleErrorsGoToTheErrorBox)
{
    data.items->BeforeEdit = [](TovClient &) { throw EDatabaseError(u"Δεν επιτρέπεται"_s); };
    EXPECT_FALSE(grid.Model()->setData(cell(0, 0), u"X"_s));
    EXPECT_EQ(boxes.Errors, QStringList{u"Δεν επιτρέπεται"_s});
    EXPECT_EQ(data.items->State(), TDataSetState::dsBrowse);
}

// When the post started by leaving row 1 throws, the move does not happen: the dataset stays on
// record 2, the grid stays on row 1, and exactly one error is shown.
TEST_F(GridFixture, FailedPostKeepsTheGridOnTheRow)
{
    data.items->BeforePost = [](TovClient &) { throw EDatabaseError(u"Λάθος"_s); };
    grid.setCurrentIndex(cell(1, 0));
    ASSERT_TRUE(grid.Model()->setData(cell(1, 0), u"Q"_s));
    grid.setCurrentIndex(cell(3, 0));
    EXPECT_EQ(boxes.Errors, QStringList{u"Λάθος"_s});
    EXPECT_EQ(data.items->RecNo(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 1);
}

// Every change must reach the model in a form the tester accepts. Insert at record 3 adds a row at
// grid row 2, Cancel takes it away, Delete removes record 3, the filter leaves two rows, and Close
// empties the model.
TEST_F(GridFixture, InsertCancelDeleteAndReloadKeepTheModelConsistent)
{
    data.items->SetRecNo(3);
    data.items->Insert();
    EXPECT_EQ(grid.Model()->rowCount(), 6);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    data.items->Cancel();
    EXPECT_EQ(grid.Model()->rowCount(), 5);
    data.items->Delete();
    EXPECT_EQ(grid.Model()->rowCount(), 4);
    data.items->SetFilter(u"QTY > 20"_s);
    data.items->SetFiltered(true);
    EXPECT_EQ(grid.Model()->rowCount(), 2);
    data.items->Close();
    EXPECT_EQ(grid.Model()->rowCount(), 0);
}

// A field change reports dataChanged for only the cells that show that field. UNIT has no column
// of its own, so just the lookup cell (1,3) is reported. The list is cleared after Edit() so that
// signals from the state change are not counted.
TEST_F(GridFixture, FieldChangeSignalsOnlyItsCells)
{
    QList<QPair<QModelIndex, QModelIndex>> changes;
    QObject::connect(grid.Model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &a, const QModelIndex &b) { changes.append({a, b}); });
    data.items->SetRecNo(2);
    data.items->Edit();
    changes.clear();
    data.items->FieldByName(u"UNIT"_s)->SetAsInteger(1);   // shown only through the lookup column
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front().first, cell(1, 3));
    EXPECT_EQ(changes.front().second, cell(1, 3));
    changes.clear();
    data.items->FieldByName(u"CODE"_s)->SetAsString(u"Z"_s);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front().first, cell(1, 0));
}

// With title buttons on, a header click is reported by field name: section 2 is QTY. The signal is
// emitted directly instead of simulating a mouse click.
TEST_F(GridFixture, TitleButtonsNameTheField)
{
    QStringList clicked;
    QObject::connect(&grid, &TwwDBGrid::TitleButtonClick, [&](const QString &f) { clicked << f; });
    grid.SetTitleButtons(true);
    Q_EMIT grid.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(clicked, QStringList{u"QTY"_s});
}

// Changing a title on a live grid updates both the header and the stored entry, in the same shape
// as the list cases. Counting modelReset shows the model is never reset to do it.
TEST_F(GridFixture, SetGridColumnTitleOnAGridKeepsTheCells)
{
    int resets = 0;
    QObject::connect(grid.Model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    SetGridColumnTitle(&grid, u"qty"_s, u"Ποσ."_s);
    EXPECT_EQ(grid.Model()->headerData(2, Qt::Horizontal).toString(), u"Ποσ."_s);
    EXPECT_EQ(grid.Selected().at(2), u"QTY\t6\tΠοσ.\tT\t"_s);
    EXPECT_EQ(resets, 0);
}

namespace {

// Collects Qt's warnings for the life of a test.
struct WarningCapture {
    // Static because a lambda with no captures converts to the plain function pointer
    // qInstallMessageHandler needs, and such a lambda can reach only static data. Only warnings
    // are kept; other messages are dropped and are not passed on to the previous handler.
    static inline QStringList warnings;
    // The handler that was installed before, put back by the destructor.
    QtMessageHandler previous;
    WarningCapture()
    {
        warnings.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    }
    ~WarningCapture() { qInstallMessageHandler(previous); }
};

// CODE and QTY editable, QTY an integer the dataset checks.
struct EditGridFixture : ::testing::Test {
    TItems data{5};
    TBoxCapture boxes;
    // Declared before the grid, so it is built first and removed last and covers the grid's whole
    // life.
    WarningCapture warnings;
    TwwDBGrid grid;

    // All three columns pass false here. The grid is shown so that cell editors are real child
    // widgets.
    void SetUp() override
    {
        grid.SetSelected({TGridColumn::Entry(u"CODE"_s, 10, u"Κωδικός"_s, false),
                          TGridColumn::Entry(u"QTY"_s, 6, u"Ποσότητα"_s, false),
                          TGridColumn::Entry(u"UNITNAME"_s, 10, u"Μονάδα"_s, false)});
        grid.SetDataSet(data.items.get());
        grid.resize(600, 300);
        grid.show();
    }
    QModelIndex cell(int row, int column) const { return grid.Model()->index(row, column); }
    // Opens the editor of a cell in whichever view shows it and types the text.
    QLineEdit *type(int row, int column, const QString &text)
    {
        grid.setCurrentIndex(cell(row, column));
        // Columns left of FixedCols belong to a child QTableView, so their editor is opened and
        // found there. findChild returns the first child table view.
        QTableView *view = column < grid.FixedCols() ? grid.findChild<QTableView *>() : &grid;
        view->edit(cell(row, column));
        // Null when no editor opened; the callers assert on it.
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell(row, column)));
        if (editor) {
            editor->selectAll();
            QTest::keyClicks(editor, text);
        }
        return editor;
    }
};

} // namespace

// QTY takes only integers, so abc is refused on Return. One error is shown and the editor stays
// open on (1,1) with its text. Trying to leave for row 3 reports a second error and keeps both the
// cursor and record 2. Once the text is 7, the same move posts and lands on record 4.
TEST_F(EditGridFixture, RefusedValueStaysInItsCellForCorrection)
{
    QLineEdit *editor = type(1, 1, u"abc"_s);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Errors.size(), 1);
    EXPECT_EQ(grid.indexWidget(cell(1, 1)), editor);
    EXPECT_EQ(editor->text(), u"abc"_s);
    EXPECT_EQ(grid.currentIndex(), cell(1, 1));

    // Another row clicked meanwhile: the cursor stays with the refused text.
    grid.setCurrentIndex(cell(3, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Errors.size(), 2);
    EXPECT_EQ(grid.currentIndex(), cell(1, 1));
    EXPECT_EQ(data.items->RecNo(), 2);
    EXPECT_EQ(grid.indexWidget(cell(1, 1)), editor);

    // Corrected, the value is taken and the row can be left.
    editor->selectAll();
    QTest::keyClicks(editor, u"7"_s);
    grid.setCurrentIndex(cell(3, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Errors.size(), 2);
    EXPECT_EQ(data.items->RecNo(), 4);
    data.items->SetRecNo(2);
    EXPECT_EQ(data.items->FieldByName(u"QTY"_s)->AsInteger(), 7);
    EXPECT_TRUE(warnings.warnings.isEmpty()) << warnings.warnings.join(u'\n').toStdString();
}

// With two fixed columns, CODE is edited in the fixed child view. Clicking a scrolling cell on row
// 3 must post the edit to record 1, not to the clicked row, and then make record 4 current.
TEST_F(EditGridFixture, FixedColumnEditsPostToTheirOwnRowAndTheClickedRowBecomesCurrent)
{
    grid.SetFixedCols(2);
    QLineEdit *editor = type(0, 0, u"FIX"_s);
    ASSERT_NE(editor, nullptr);
    grid.setCurrentIndex(cell(3, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(data.items->RecNo(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(data.items->State(), TDataSetState::dsBrowse);
    data.items->First();
    EXPECT_EQ(data.items->FieldByName(u"CODE"_s)->AsString(), u"FIX"_s);
    EXPECT_TRUE(boxes.Errors.isEmpty());
    // One delegate per view: no view is handed another view's editor.
    EXPECT_TRUE(warnings.warnings.isEmpty()) << warnings.warnings.join(u'\n').toStdString();
}

// With two title lines a long title may wrap, so the column only needs to fit its longest word,
// παραγγελία. A short title still makes the column wider than the title. Posting a nine-digit
// value widens QTY past that value.
TEST_F(EditGridFixture, TitlesAndValuesAreNeverCut)
{
    grid.SetTitleLines(2);
    grid.SetSelected({TGridColumn::Entry(u"CODE"_s, 4, u"Φ.Π.Α."_s, false),
                      TGridColumn::Entry(u"QTY"_s, 2, u"Ελάχ. παραγγελία"_s, false)});
    const QFontMetrics header = grid.horizontalHeader()->fontMetrics();
    EXPECT_GT(grid.columnWidth(0), header.horizontalAdvance(u"Φ.Π.Α."_s));
    EXPECT_GT(grid.columnWidth(1), header.horizontalAdvance(u"παραγγελία"_s));
    // Four average characters fit a four-character column.
    EXPECT_GE(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(u"ΑΒΓΔ"_s));

    // A number wider than its column widens it.
    data.items->Edit();
    data.items->FieldByName(u"QTY"_s)->SetAsInteger(123456789);
    data.items->Post();
    EXPECT_GT(grid.columnWidth(1), grid.fontMetrics().horizontalAdvance(u"123456789"_s));
}

// Another tender with as many lines as the last brings its own values: a wider number must not be
// cut because the line count stayed. A post measures its own row.
TEST_F(GridFixture, NewDataWithTheSameLineCountIsMeasuredAgain)
{
    // The wide value goes to a line that is not the current one.
    const auto editedQuietly = [](TovClient &items) {
        // The guard stays in scope for every step of the lambda and ends after First().
        const TControlsGuard quiet(items);
        items.SetRecNo(2);
        items.Edit();
        items.FieldByName(u"QTY"_s)->SetAsInteger(2000000000);
        items.Post();
        items.First();
    };
    const auto reloaded = [](TovClient &items) {
        // Copies the dataset's packet, changes one value in its second row and loads it back with
        // SetData: same row count, new content.
        packet::DataPacket p = items.Data();
        p.rows[1].values[2] = qint64(2000000000);
        items.SetData(p);
    };
    const std::function<void(TovClient &)> ways[] = {editedQuietly, reloaded};
    const QStringList narrow{TGridColumn::Entry(u"QTY"_s, 2, u"Π."_s, false)};
    const int wide = grid.fontMetrics().horizontalAdvance(u"2000000000"_s);
    // Each way gets a fresh dataset: narrow the column, bind, check it is narrow, change the data,
    // then expect it wider than the ten-digit text. Binding back to data before the iteration ends
    // means the grid no longer points at fresh when fresh is destroyed.
    for (const auto &replace : ways) {
        TItems fresh{5};
        grid.SetSelected(narrow);   // widths only grow: start each case narrow
        grid.SetDataSet(fresh.items.get());
        ASSERT_LT(grid.columnWidth(0), wide);
        replace(*fresh.items);
        EXPECT_EQ(grid.Model()->rowCount(), 5);
        EXPECT_GT(grid.columnWidth(0), wide);
        grid.SetDataSet(data.items.get());
    }

    // The last case is a plain post on record 3 while the grid is bound, so the post must measure
    // its own row.
    TItems fresh{5};
    grid.SetSelected(narrow);
    grid.SetDataSet(fresh.items.get());
    fresh.items->SetRecNo(3);
    fresh.items->Edit();
    fresh.items->FieldByName(u"QTY"_s)->SetAsInteger(2000000000);
    fresh.items->Post();
    EXPECT_GT(grid.columnWidth(0), wide);
    grid.SetDataSet(data.items.get());
}

// A scrolling column never hides under the fixed ones: whatever moves the grid sideways (the scroll
// bar at any place or at its end, the cursor going right and back left), the first scrolling column
// shown starts just right of the fixed part.
TEST_F(GridFixture, ScrollingColumnsLandRightOfTheFixedOnes)
{
    // The window is set to the fixed column, column 1, half of column 2 and the row header. Column
    // 2 is then cut at scroll 0, so a horizontal scroll range must exist.
    grid.SetFixedCols(1);
    grid.show();
    const int fixedWidth = grid.columnWidth(0);
    grid.resize(fixedWidth + grid.columnWidth(1) + grid.columnWidth(2) / 2 + grid.verticalHeader()->width(), 300);
    QCoreApplication::processEvents();
    QScrollBar *bar = grid.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Lists each scrolling column whose left edge lies under the fixed part while its right edge
    // passes it, so it is partly hidden. With fixedWidth 80, a column at left 40 and width 100 is
    // listed. An empty string means none.
    const auto straddling = [&] {
        QStringList cut;
        for (int column = 1; column < grid.Model()->columnCount(); ++column) {
            const int left = grid.columnViewportPosition(column);
            if (left < fixedWidth && left + grid.columnWidth(column) > fixedWidth)
                cut << u"%1 at %2 (scrolled %3)"_s.arg(column).arg(left).arg(bar->value());
        }
        return cut.join(u", "_s).toStdString();
    };

    bar->setValue(bar->maximum());
    EXPECT_EQ(straddling(), "");
    // Fully right, the last column is whole.
    const int last = grid.Model()->columnCount() - 1;
    EXPECT_LE(grid.columnViewportPosition(last) + grid.columnWidth(last), grid.viewport()->width());
    // Every value is reached from 0, so each is a fresh jump. The values are just inside both ends
    // and in the middle.
    for (const int value : {1, bar->maximum() / 2, bar->maximum() - 1}) {
        bar->setValue(0);
        bar->setValue(value);
        EXPECT_EQ(straddling(), "");
    }
    // Along the row and back: each cell reached is whole and right of the fixed part.
    bar->setValue(0);
    // The cursor goes right, back left to fixed column 0, then jumps. Column 0 is fixed, so only
    // the straddle check applies to it.
    for (const int column : {1, 2, 3, 2, 1, 0, 3, 1}) {
        grid.setCurrentIndex(cell(0, column));
        QCoreApplication::processEvents();
        EXPECT_EQ(straddling(), "");
        if (column > 0) {
            EXPECT_GE(grid.columnViewportPosition(column), fixedWidth) << column;
        }
    }
}
