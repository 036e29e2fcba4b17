/*
 * Tests of the data-aware widgets bound to TovClient datasets. They cover date text parsing and
 * the date picker, the edit, memo and lookup combo, the navigator's buttons, and number display
 * under the default locale. Data come from TItems or a one-record DateData, and error and question
 * boxes are caught by TBoxCapture. Typing into a bound widget puts its dataset in edit, and
 * UpdateRecord or the dataset's Post writes the text into the field.
 */
#include "DbControls.h"
#include "DbGrid.h"
#include "DbFieldText.h"
#include "TestSupport.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

struct DateCase {
    const char *name;   // the case's name in test listings
    QString text;
    QString format;
    TDateParse result;
    QDate date;
};

// gtest prints each case by its name instead of its raw bytes.
void PrintTo(const DateCase &c, std::ostream *os) { *os << c.name; }

class DateTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, ReadsTypedDates)
{
    QDate date;
    // ParseDateText reports Valid, Empty or Invalid, so the date is compared only for Valid.
    EXPECT_EQ(ParseDateText(GetParam().text, GetParam().format, &date), GetParam().result);
    if (GetParam().result == TDateParse::Valid) {
        EXPECT_EQ(date, GetParam().date);
    }
}

// Two-digit years split at 50: 49 gives 2049, while 50 and 99 give the 1900s. Digits alone fill a
// slashed format by position, so 311249 reads as 31/12/2049, and a two-digit year is taken where
// four are asked. Blank text is Empty, not Invalid, while 31 February, a missing day and four
// digits are Invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTextTest,
    ::testing::Values(
        DateCase{"TwoDigitYear50IsIn1950", u"010150"_s, u"ddmmyy"_s, TDateParse::Valid, QDate(1950, 1, 1)},
        DateCase{"TwoDigitYear49IsIn2049", u"311249"_s, u"ddmmyy"_s, TDateParse::Valid, QDate(2049, 12, 31)},
        DateCase{"ShortYearWhereFourAreAsked", u"010150"_s, u"ddmmyyyy"_s, TDateParse::Valid, QDate(1950, 1, 1)},
        DateCase{"DigitsOnlyForASlashedFormat", u"311249"_s, u"dd/mm/yyyy"_s, TDateParse::Valid, QDate(2049, 12, 31)},
        DateCase{"EightDigits", u"15031999"_s, u"ddmmyyyy"_s, TDateParse::Valid, QDate(1999, 3, 15)},
        DateCase{"SlashedTwoDigitYear", u"15/03/99"_s, u"dd/mm/yyyy"_s, TDateParse::Valid, QDate(1999, 3, 15)},
        DateCase{"SingleDigitDayAndMonth", u"1/2/2030"_s, u"dd/mm/yyyy"_s, TDateParse::Valid, QDate(2030, 2, 1)},
        DateCase{"BlankIsEmpty", u"  "_s, u"dd/mm/yyyy"_s, TDateParse::Empty, {}},
        DateCase{"NoSuchDay", u"310299"_s, u"ddmmyyyy"_s, TDateParse::Invalid, {}},
        DateCase{"DayMissing", u"12/2030"_s, u"dd/mm/yyyy"_s, TDateParse::Invalid, {}},
        DateCase{"TooFewDigits", u"1234"_s, u"ddmmyyyy"_s, TDateParse::Invalid, {}}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct DateData {
    TovClient ds{u"header"_s};
    DateData()
    {
        ds.AddField(u"SUBMIT"_s, TFieldType::ftDateTime);
        ds.CreateDataSet();
        ds.Append();
        // The record starts on 1 May 2014, which the refused-date test expects to survive.
        ds.FieldByName(u"SUBMIT"_s)->SetAsVariant(DateValue(QDate(2014, 5, 1)));
        ds.Post();
    }
};

} // namespace

TEST(DateTimePicker, ShowsTheFieldInItsFormatAndTakesTypedDates)
{
    DateData data;
    TBoxCapture boxes;
    TwwDBDateTimePicker picker;
    picker.SetDisplayFormat(u"ddmmyyyy"_s);
    picker.SetDataField(&data.ds, u"SUBMIT"_s);
    EXPECT_EQ(picker.Editor()->text(), u"01052014"_s);

    // Changing the display format redisplays the same value at once.
    picker.SetDisplayFormat(u"dd/mm/yyyy"_s);
    EXPECT_EQ(picker.Editor()->text(), u"01/05/2014"_s);

    picker.Editor()->selectAll();
    QTest::keyClicks(picker.Editor(), u"311249"_s);
    EXPECT_EQ(data.ds.State(), TDataSetState::dsEdit);
    picker.UpdateRecord();
    EXPECT_EQ(data.ds.FieldByName(u"SUBMIT"_s)->AsDateTime().date(), QDate(2049, 12, 31));
    // After the write the text is redrawn in the current format, so 311249 becomes 31/12/2049.
    EXPECT_EQ(picker.Editor()->text(), u"31/12/2049"_s);

    // The picker can be empty.
    picker.Editor()->selectAll();
    QTest::keyClick(picker.Editor(), Qt::Key_Delete);
    picker.UpdateRecord();
    // Clearing the text stores null rather than raising an error.
    EXPECT_TRUE(data.ds.FieldByName(u"SUBMIT"_s)->IsNull());
    EXPECT_TRUE(picker.Editor()->text().isEmpty());
    EXPECT_TRUE(boxes.Errors.isEmpty());
}

TEST(DateTimePicker, TextThatIsNoDateIsRefusedAndStaysForCorrection)
{
    DateData data;
    TBoxCapture boxes;
    TwwDBDateTimePicker picker;
    picker.SetDataField(&data.ds, u"SUBMIT"_s);
    picker.Editor()->selectAll();
    QTest::keyClicks(picker.Editor(), u"31/02/25"_s);
    picker.UpdateRecord();
    // The bad date is refused: the field keeps 1 May 2014, the one error box quotes the text, and
    // the text stays in the editor to be corrected.
    EXPECT_EQ(data.ds.FieldByName(u"SUBMIT"_s)->AsDateTime().date(), QDate(2014, 5, 1));
    EXPECT_EQ(boxes.Errors, QStringList{u"'31/02/25' δεν είναι έγκυρη ημερομηνία"_s});
    EXPECT_EQ(picker.Editor()->text(), u"31/02/25"_s);

    // Corrected, it is taken.
    picker.Editor()->selectAll();
    QTest::keyClicks(picker.Editor(), u"28/02/25"_s);
    picker.UpdateRecord();
    EXPECT_EQ(data.ds.FieldByName(u"SUBMIT"_s)->AsDateTime().date(), QDate(2025, 2, 28));
    // The corrected date adds no second error box.
    EXPECT_EQ(boxes.Errors.size(), 1);
}

TEST(DateTimePicker, PostHandsOverTypedText)
{
    DateData data;
    TwwDBDateTimePicker picker;
    picker.SetDataField(&data.ds, u"SUBMIT"_s);
    picker.Editor()->selectAll();
    QTest::keyClicks(picker.Editor(), u"02/03/2020"_s);
    // Posting the dataset, without UpdateRecord, still takes the picker's typed text.
    data.ds.Post();
    EXPECT_EQ(data.ds.FieldByName(u"SUBMIT"_s)->AsDateTime().date(), QDate(2020, 3, 2));
}

TEST(DBEdit, TypingEditsTheRecordAndFollowsTheCursor)
{
    TItems data(3);
    TwwDBEdit edit;
    // The field name is matched regardless of case, and maxLength comes from CODE's size of 10.
    edit.SetDataField(data.items.get(), u"code"_s);
    EXPECT_EQ(edit.text(), u"C0"_s);
    EXPECT_EQ(edit.maxLength(), 10);
    data.items->Next();
    // The edit follows the cursor, so Next shows the second record's code.
    EXPECT_EQ(edit.text(), u"C1"_s);
    edit.selectAll();
    QTest::keyClicks(&edit, u"XY"_s);
    EXPECT_EQ(data.items->State(), TDataSetState::dsEdit);
    data.items->Post();
    EXPECT_EQ(data.items->FieldByName(u"CODE"_s)->AsString(), u"XY"_s);

    TwwDBEdit readOnly;
    readOnly.SetDataField(data.items.get(), u"NAME"_s);
    // A read-only field makes the edit read-only.
    EXPECT_TRUE(readOnly.isReadOnly());
}

TEST(DBMemo, ShowsAndTakesText)
{
    TItems data(2);
    TwwDBMemo memo;
    memo.SetDataField(data.items.get(), u"CODE"_s);
    EXPECT_EQ(memo.toPlainText(), u"C0"_s);
    memo.setPlainText(u"M"_s);
    // setPlainText alone starts the edit, as typing does.
    EXPECT_EQ(data.items->State(), TDataSetState::dsEdit);
    memo.UpdateRecord();
    data.items->Post();
    EXPECT_EQ(data.items->FieldByName(u"CODE"_s)->AsString(), u"M"_s);
}

TEST(DBLookupCombo, ShowsTheResultAndStoresTheKey)
{
    TItems data(2);
    TwwDBLookupCombo combo;
    combo.SetDataField(data.items.get(), u"UNIT"_s);
    combo.SetLookup(data.units.get(), u"RECSN"_s, u"MM_NAME"_s, 30, u"Μονάδα"_s);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), u"τεμ."_s);
    // The lookup fills the combo from units, shows MM_NAME for the stored UNIT key, and uses the
    // caption as the column header.
    EXPECT_EQ(combo.model()->headerData(0, Qt::Horizontal).toString(), u"Μονάδα"_s);
    Q_EMIT combo.activated(1);
    // Activating row 1 stores that row's key, 2, into UNIT.
    EXPECT_EQ(data.items->FieldByName(u"UNIT"_s)->AsInteger(), 2);
    data.items->Post();
    data.items->Edit();
    data.items->FieldByName(u"UNIT"_s)->SetAsInteger(99);   // no such unit: shows nothing
    // The combo follows field changes, and a key with no unit selects nothing.
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST(DBNavigator, ButtonsHintsAndActions)
{
    TItems data(25);
    TBoxCapture boxes;
    TwwDBNavigator nav;
    nav.SetButtons({TwwDBNavigator::nbFirst, TwwDBNavigator::nbPriorPage, TwwDBNavigator::nbPrior,
                    TwwDBNavigator::nbNext, TwwDBNavigator::nbNextPage, TwwDBNavigator::nbLast,
                    TwwDBNavigator::nbInsert, TwwDBNavigator::nbDelete, TwwDBNavigator::nbEdit,
                    TwwDBNavigator::nbPost, TwwDBNavigator::nbCancel});
    nav.SetDataSet(data.items.get());
    EXPECT_EQ(nav.findChildren<QToolButton *>().size(), 11);
    EXPECT_EQ(nav.Button(TwwDBNavigator::nbPriorPage)->toolTip(), u"Μετακίνηση πίσω 10 εγγραφές"_s);
    EXPECT_EQ(nav.Button(TwwDBNavigator::nbDelete)->statusTip(), u"Διαγραφή τρέχουσας εγγραφής"_s);
    // With the cursor on the first record, First is disabled. Post is disabled while browsing.
    EXPECT_FALSE(nav.Button(TwwDBNavigator::nbFirst)->isEnabled());
    EXPECT_FALSE(nav.Button(TwwDBNavigator::nbPost)->isEnabled());

    nav.Click(TwwDBNavigator::nbNextPage);
    // A page is 10 records, as the hint says: record 1 plus 10 is 11, and 25 less 10 is 15.
    EXPECT_EQ(data.items->RecNo(), 11);
    nav.Click(TwwDBNavigator::nbLast);
    EXPECT_EQ(data.items->RecNo(), 25);
    EXPECT_FALSE(nav.Button(TwwDBNavigator::nbNext)->isEnabled());
    nav.Click(TwwDBNavigator::nbPriorPage);
    EXPECT_EQ(data.items->RecNo(), 15);
    nav.Click(TwwDBNavigator::nbEdit);
    EXPECT_TRUE(nav.Button(TwwDBNavigator::nbPost)->isEnabled());
    nav.Click(TwwDBNavigator::nbCancel);
    EXPECT_EQ(data.items->State(), TDataSetState::dsBrowse);

    // Delete asks first; No keeps the record.
    boxes.Answer = false;
    nav.Click(TwwDBNavigator::nbDelete);
    EXPECT_EQ(boxes.Questions, QStringList{u"Διαγραφή εγγραφής;"_s});
    EXPECT_EQ(data.items->RecordCount(), 25);
    boxes.Answer = true;
    nav.Click(TwwDBNavigator::nbDelete);
    EXPECT_EQ(data.items->RecordCount(), 24);

    nav.SetHint(TwwDBNavigator::nbDelete, u"Διαγραφή της τρέχουσας εγγραφής"_s);
    EXPECT_EQ(nav.Button(TwwDBNavigator::nbDelete)->toolTip(), u"Διαγραφή της τρέχουσας εγγραφής"_s);
}

TEST(DBNavigator, RefreshPostsAnEditAndKeepsTheRecord)
{
    TItems data(5);
    TBoxCapture boxes;
    TwwDBNavigator nav;
    nav.SetButtons({TwwDBNavigator::nbRefresh});
    nav.SetDataSet(data.items.get());
    EXPECT_EQ(nav.Button(TwwDBNavigator::nbRefresh)->toolTip(), u"Ανανέωση δεδομένων"_s);
    EXPECT_TRUE(nav.Button(TwwDBNavigator::nbRefresh)->isEnabled());

    data.items->SetRecNo(3);
    data.items->Edit();
    data.items->FieldByName(u"QTY"_s)->SetAsInteger(77);
    // Refresh posts the pending edit of 77 rather than losing it, stays on record 3, and shows no
    // error.
    nav.Click(TwwDBNavigator::nbRefresh);
    EXPECT_TRUE(boxes.Errors.isEmpty());
    EXPECT_EQ(data.items->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(data.items->RecNo(), 3);
    EXPECT_EQ(data.items->FieldByName(u"QTY"_s)->AsInteger(), 77);

    // Under a filter the refresh keeps the filter.
    data.items->SetFilter(u"QTY >= 20"_s);
    data.items->SetFiltered(true);
    data.items->Last();
    nav.Click(TwwDBNavigator::nbRefresh);
    EXPECT_EQ(data.items->RecordCount(), 3);
    EXPECT_EQ(data.items->RecNo(), 3);
}

namespace {

// Puts back the program's default locale when a test has set another.
struct TDefaultLocaleGuard {
    // The default-built QLocale is the default in force when the guard is made, so the destructor
    // restores it.
    QLocale saved;
    ~TDefaultLocaleGuard() { QLocale::setDefault(saved); }
};

} // namespace

// Grid and edit box show and read numbers in the regional format: under a Greek locale a decimal
// comma, and a typed "12,5" is twelve and a half, not text or 125.
TEST(NumberFormat, GridAndEditBoxFollowTheLocale)
{
    const TDefaultLocaleGuard guard;
    const struct {
        QLocale locale;
        QString shown;
        QString typed;
    } cases[] = {
        {QLocale(QLocale::Greek, QLocale::Greece), u"3,3333"_s, u"12,5"_s},
        {QLocale::c(), u"3.3333"_s, u"12.5"_s},
    };
    for (const auto &c : cases) {
        // Each case builds a new dataset, grid and edit after setting its locale.
        QLocale::setDefault(c.locale);
        TovClient ds(u"prices"_s);
        ds.AddField(u"PRICE"_s, TFieldType::ftFloat);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(u"PRICE"_s)->SetAsFloat(3.3333);
        ds.Post();

        TwwDBGrid grid;
        grid.SetSelected({TGridColumn::Entry(u"PRICE"_s, 10, u"Τιμή"_s, false)});
        grid.SetDataSet(&ds);
        const QModelIndex cell = grid.Model()->index(0, 0);
        // 3.3333 is shown with four decimals and the locale's separator.
        EXPECT_EQ(cell.data().toString(), c.shown) << c.locale.name().toStdString();

        TwwDBEdit edit;
        edit.SetDataField(&ds, u"PRICE"_s);
        EXPECT_EQ(edit.text(), c.shown) << c.locale.name().toStdString();
        edit.selectAll();
        QTest::keyClicks(&edit, c.typed);
        edit.UpdateRecord();
        ds.Post();
        // 12,5 under Greek and 12.5 under C both parse to twelve and a half, not 125 or text.
        EXPECT_DOUBLE_EQ(ds.FieldByName(u"PRICE"_s)->AsFloat(), 12.5) << c.locale.name().toStdString();
        EXPECT_EQ(edit.text(), c.typed);
        // The grid cell already shows the posted value in the same text as typed.
        EXPECT_EQ(cell.data().toString(), c.typed);

        // Through the grid as well.
        EXPECT_TRUE(grid.Model()->setData(cell, FieldValueFromText(ds.FieldByName(u"PRICE"_s), c.typed)));
        ds.Post();
        EXPECT_DOUBLE_EQ(ds.FieldByName(u"PRICE"_s)->AsFloat(), 12.5);
    }
}
