// Rules of the offer lines, components and spare parts, and the shared routines.

#include "ComRout.h"
#include "ModelFixture.h"

#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

// Fixture whose tests start with the offer lines (cdsProsforesD) open and empty. Its helpers add
// lines, list them in index order and move to a line by item and number.
class LineRules : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        lines().CreateDataSet();
    }
    TovClient &lines() { return *brief->cdsProsforesD; }

    // A line as a reader makes it: inserted, tender fields filled, posted.
    void addLine(int codeaa, QVariant number, QVariant item, const QString &code, FieldValues more = {})
    {
        // Tender fields such as EIDOS_CODIKOS_PROM can be written only between Insert and Post, so
        // they are filled before Post.
        lines().Insert();
        setFields(lines(), {{u"codeaa"_s, codeaa},
                            {u"supplcodeaa"_s, number},
                            {u"EIDOSREC_SN"_s, item},
                            {u"EIDOS_CODIKOS_PROM"_s, code}});
        // Applied after the tender fields, so `more` can override them as well as set further
        // fields.
        setFields(lines(), more);
        lines().Post();
    }

    // "codeaa/supplcodeaa:code" of every line in index order.
    QStringList layout()
    {
        QStringList out;
        // Walks from First to Eof, so it leaves the cursor at the end. A null value prints as
        // empty text, as in "5/1:" for a line with no code.
        for (lines().First(); !lines().Eof(); lines().Next())
            out << u"%1/%2:%3"_s.arg(value(lines(), u"codeaa"_s).toString(),
                                     value(lines(), u"supplcodeaa"_s).toString(),
                                     value(lines(), u"EIDOS_CODIKOS_PROM"_s).toString());
        return out;
    }

    void goToLine(int codeaa, int number)
    {
        // An ASSERT inside a void helper returns only from the helper. The calling test carries on
        // after a failed Locate, with the failure recorded.
        ASSERT_TRUE(lines().Locate(u"codeaa;supplcodeaa"_s, QVariantList{codeaa, number}));
    }
};

} // namespace

TEST(ComRout, RoundDecimalsRoundsHalvesAwayFromZero)
{
    struct Case {
        int digits;
        double value;
        double expected;
    };
    const Case cases[] = {
        {2, 2.125, 2.13}, {2, -2.125, -2.13}, {0, 1.5, 2},   {0, -1.5, -2},       {2, 2.9347, 2.93},
        {4, 10.0 / 3, 3.3333}, {0, 0, 0},     {0, 0.4, 0},   {-1, 2.5, 3},        {2, 1000 / 340.75, 2.93},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(static_cast<double>(RoundDecimals(c.digits, c.value, 0.5)), c.expected)
            << c.value << " to " << c.digits;
    // A value too large to scale, here 1e300 at 4 digits, raises EDatabaseError instead of
    // returning a number.
    EXPECT_THROW(RoundDecimals(4, 1e300, 0.5), EDatabaseError);
}

// A line counts as priced only when both prices are present and nonzero, whatever their sign. A
// null QVariant or an empty string counts as no price.
TEST(ComRout, APricedLineHasBothPrices)
{
    struct Case {
        QVariant price;           // EIDOS_PRICE
        QVariant supplierPrice;   // EIDOS_PRICE_PROM
        bool priced;
    };
    const Case cases[] = {
        {12.5, 12.5, true},
        {-3.0, 4.0, true},   // a negative price is priced; check-medium names it
        {12.5, 0.0, false},
        {0.0, 12.5, false},
        {12.5, QVariant(), false},
        {QVariant(), 12.5, false},
        {12.5, QString(), false},
        {0.0, 0.0, false},
        {QVariant(), QVariant(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsPricedLine(c.price, c.supplierPrice), c.priced)
            << c.price.toString().toStdString() << " / " << c.supplierPrice.toString().toStdString();
}

// The singular is used only for a count of 1; 0, 2 and 21 all take the plural.
TEST(ComRout, CountsTakeTheNounInTheRightNumber)
{
    struct Case {
        qint64 count;
        const char16_t *text;
    };
    for (const Case &c : {Case{0, u"0 εγγραφές"}, Case{1, u"1 εγγραφή"}, Case{2, u"2 εγγραφές"}, Case{21, u"21 εγγραφές"}})
        EXPECT_EQ(CountOf(c.count, u"εγγραφή"_s, u"εγγραφές"_s), QString::fromUtf16(c.text));
}

// NewLocalKey must skip keys held in rows hidden by a filter as well as keys in posted lines. Over
// 100,000 draws each key must be unique, unused, between -88,888,888 and -10,000,000, and free of
// the digit 9.
TEST_F(LineRules, NewLocalKeyNeverRepeatsNorHandsOutAKeyInUse)
{
    // Keys already in memory: one from a loaded packet (hidden by a filter), some assigned.
    std::unordered_set<qint64> inUse;
    TovClient &parts = *brief->cdsProsfEidhAntal;
    parts.CreateDataSet();
    // Rows are added to a copy of the packet and loaded with SetData, as a file would load them,
    // so no posting takes place.
    packet::DataPacket data = parts.Data();
    int recsn = -1;
    for (std::size_t i = 0; i < data.fields.size(); ++i)
        if (data.fields[i].name == u"RECSN")
            recsn = static_cast<int>(i);
    ASSERT_GE(recsn, 0);
    // Takes the 3000 keys from -10,000,000 down to -10,002,999, the top of the range NewLocalKey
    // may hand out.
    for (qint64 k = -10'000'000; k > -10'000'000 - 3000; --k) {
        packet::Row row;
        row.values.resize(data.fields.size());
        row.values[static_cast<std::size_t>(recsn)] = k;
        data.rows.push_back(row);
        inUse.insert(k);
    }
    // The filter is set before the data arrives, and it matches none of the loaded rows, so all
    // 3000 keys stay hidden.
    parts.SetFilter(u"RECSN = 0"_s);
    parts.SetFiltered(true);
    parts.SetData(data);
    // Another 300 keys, from -20,000,000 down, are posted as ordinary lines.
    for (qint64 k = -20'000'000; k > -20'000'000 - 300; --k) {
        lines().Insert();
        setFields(lines(), {{u"RECSN"_s, k}});
        lines().Post();
        inUse.insert(k);
    }

    std::unordered_set<qint32> drawn;
    for (int i = 0; i < 100'000; ++i) {
        const qint32 key = NewLocalKey();
        ASSERT_TRUE(drawn.insert(key).second) << key;
        ASSERT_EQ(inUse.count(key), 0u) << key;
        ASSERT_GE(key, -88'888'888);
        ASSERT_LE(key, -10'000'000);
        // Checks every digit of the key's magnitude. For example, -10,000,009 fails on its last
        // digit, and -88,888,888 is the lowest 8-digit value with no 9 in it.
        for (qint32 rest = -key; rest > 0; rest /= 10)
            ASSERT_NE(rest % 10, 9) << key;
    }
}

// SUPPL_POSOT_SAMEMM is the quantity times the relation, rounded to a whole number with halves
// going to the even neighbour: 7 × 0.5 = 3.5 gives 4, and 1 × 2.5 = 2.5 gives 2. With a nonzero
// relation, EIDOS_PRICE is the supplier price divided by it, 10 / 3 giving 3.3333. A relation of 0
// leaves the price as it was set.
TEST_F(LineRules, QuantityAndPriceFollowTheUnitRelation)
{
    const QString q = u"SUPPL_POSOTHTA"_s, r = u"RELATION_MONADA_PROM"_s, p = u"EIDOS_PRICE_PROM"_s;
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QVariant>> steps;   // assignments to a new line, in order
        QVariant sameUnit, tenderPrice;
    };
    const Case cases[] = {
        {"3.5 goes to the even 4", {{q, 7}, {r, 0.5}}, 4, 0.0},
        {"2.1 goes to 2", {{q, 7}, {r, 0.3}}, 2, 0.0},
        {"2.5 goes to the even 2", {{q, 1}, {r, 2.5}}, 2, 0.0},
        {"price per tender unit", {{r, 3}, {p, 10}}, 0, 3.3333},
        {"relation 0 leaves the price", {{p, 10}, {u"EIDOS_PRICE"_s, 5}, {r, 0}}, 0, 5},
        {"no relation leaves the price", {{u"EIDOS_PRICE"_s, 5}, {p, 10}}, {}, 5},
        {"a cleared price gives 0", {{r, 2}, {p, 10}, {p, {}}}, 0, 0.0},
        {"beyond 32 bits the quantity stays", {{q, INT32_MAX}, {u"SUPPL_POSOT_SAMEMM"_s, 11}, {r, 2}}, 11, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lines().Insert();
        // The order of assignments matters, because the expected values depend on which field is
        // written last.
        for (const auto &[field, v] : c.steps)
            lines().FieldByName(field)->SetAsVariant(v);
        // Compared as qint64 and double; a null expectation means the field must still be null.
        EXPECT_EQ(value(lines(), u"SUPPL_POSOT_SAMEMM"_s), c.sameUnit.isNull() ? QVariant() : QVariant(c.sameUnit.toLongLong()));
        EXPECT_EQ(value(lines(), u"EIDOS_PRICE"_s), c.tenderPrice.isNull() ? QVariant() : QVariant(c.tenderPrice.toDouble()));
        // Cancel drops the inserted line, so each case starts again from a fresh insert.
        lines().Cancel();
    }
}

TEST_F(LineRules, EuroPriceAndSparePartValue)
{
    addLine(1, 1, 10, u"A"_s);
    lines().Edit();
    setFields(lines(), {{u"EIDOS_PRICE"_s, 1000}});
    // 1000 at this rate gives the same 2.93 as the RoundDecimals case 1000 / 340.75 at two digits,
    // and clearing the price gives 0.
    EXPECT_DOUBLE_EQ(value(lines(), u"secNomisma"_s).toDouble(), 2.93);
    setFields(lines(), {{u"EIDOS_PRICE"_s, {}}});
    EXPECT_DOUBLE_EQ(value(lines(), u"secNomisma"_s).toDouble(), 0);
    lines().Post();

    TovClient &parts = *brief->cdsProsfEidhAntal;
    parts.CreateDataSet();
    struct Case {
        QVariant quantity, price;
        double value;
    };
    // VALUE is the quantity times the supplier price, 3 × 2.5 = 7.5; if either one is null, it is
    // 0.
    const Case cases[] = {{3, 2.5, 7.5}, {3, {}, 0}, {{}, 2.5, 0}};
    for (const Case &c : cases) {
        appendRecord(parts, {{u"SUPPL_POSOTHTA"_s, c.quantity}, {u"EIDOS_PRICE_PROM"_s, c.price}});
        EXPECT_DOUBLE_EQ(value(parts, u"VALUE"_s).toDouble(), c.value);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// Tender fields are read-only while browsing, writable from Insert and read-only again after Post;
// Edit does not reopen them. Writing one in Edit raises EDatabaseError and leaves the value alone,
// while DESCEIDOSSUPPL can still be changed.
TEST_F(LineRules, TenderFieldsAreWritableOnlyFromInsertUntilPost)
{
    const QString tenderFields[] = {u"ACCEPTED"_s, u"WEIGHT"_s, u"EIDOS_CODIKOS_PROM"_s, u"DESCEIDOSPROMOF"_s,
                                    u"lkpMM"_s, u"EIDOS_POSOTHTA"_s, u"MIN_PARAGELIA"_s};
    const auto readOnly = [&](bool expected) {
        for (const QString &name : tenderFields)
            EXPECT_EQ(lines().FieldByName(name)->ReadOnly(), expected) << name.toStdString();
    };
    readOnly(true);
    lines().Insert();
    readOnly(false);
    // A new line starts with number 999, supplier price 0.0 and a null tender price.
    EXPECT_EQ(value(lines(), u"supplcodeaa"_s).toInt(), 999);
    EXPECT_EQ(value(lines(), u"EIDOS_PRICE_PROM"_s), QVariant(0.0));
    EXPECT_TRUE(value(lines(), u"EIDOS_PRICE"_s).isNull());
    setFields(lines(), {{u"EIDOS_CODIKOS_PROM"_s, u"A"_s}, {u"codeaa"_s, 1}});
    lines().Post();
    readOnly(true);

    lines().Edit();
    EXPECT_THROW(setFields(lines(), {{u"EIDOS_CODIKOS_PROM"_s, u"B"_s}}), EDatabaseError);
    EXPECT_EQ(value(lines(), u"EIDOS_CODIKOS_PROM"_s).toString(), u"A"_s);
    setFields(lines(), {{u"DESCEIDOSSUPPL"_s, u"δικό μας"_s}});
    lines().Post();
}

TEST_F(LineRules, DeleteRules)
{
    struct Case {
        const char *name;
        bool bulk;
        int codeaa, number;        // the line to delete
        bool refused;              // silent cancel
        QStringList after;
        bool message;
    };
    const Case cases[] = {
        {"second line goes, the rest is renumbered", false, 1, 2, false, {u"1/1:A"_s, u"1/2:A"_s, u"2/1:B"_s, u"3/1:C"_s}, false},
        {"line 1 stays", false, 1, 1, true, {u"1/1:A"_s, u"1/2:a"_s, u"1/3:A"_s, u"2/1:B"_s, u"3/999:C"_s}, false},
        {"an item's last line comes back", false, 3, 999, false, {u"1/1:A"_s, u"1/2:a"_s, u"1/3:A"_s, u"2/1:B"_s, u"3/1:C"_s}, true},
        {"bulk delete takes line 1 without renumbering", true, 1, 1, false, {u"1/2:a"_s, u"1/3:A"_s, u"2/1:B"_s, u"3/999:C"_s}, false},
        {"bulk delete takes an item's last line", true, 3, 999, false, {u"1/1:A"_s, u"1/2:a"_s, u"1/3:A"_s, u"2/1:B"_s}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Recreating the lines resets them, so every case starts from the same five lines.
        lines().CreateDataSet();
        addLine(1, 1, 10, u"A"_s, {{u"DESCEIDOSSUPPL"_s, u"x"_s}});
        addLine(1, 2, 10, u"a"_s);   // item codes match without regard to case
        addLine(1, 3, 10, u"A"_s);
        addLine(2, 1, 20, u"B"_s);
        addLine(3, 999, 30, u"C"_s, {{u"DESCEIDOSSUPPL"_s, u"μόνη"_s}, {u"EIDOS_PRICE"_s, 4.5}});
        brief->FBulkDelete = c.bulk;
        goToLine(c.codeaa, c.number);
        if (c.refused) {
            EXPECT_THROW(lines().Delete(), EAbort);
        } else {
            EXPECT_NO_THROW(lines().Delete());
        }
        // Cleared before the checks, so later cases and the layout walk run in normal mode.
        brief->FBulkDelete = false;
        EXPECT_EQ(layout(), c.after);
        EXPECT_EQ(messages, c.message ? QStringList{u"Δεν επιτρέπεται η διαγραφή"_s} : QStringList{});
        if (!c.refused) {
            EXPECT_EQ(brief->FDeletedItemCode, c.codeaa == 1 ? (c.number == 2 ? u"a"_s : u"A"_s) : u"C"_s);
        }
    }
}

// When an item's only line is deleted, it comes back with every value, including the hand-set
// SUPPL_POSOT_SAMEMM, the price and the RECSN. It is numbered 1 and its tender fields are
// read-only again.
TEST_F(LineRules, RestoredLineKeepsItsValues)
{
    addLine(1, 999, 10, u"A"_s, {{u"DESCEIDOSSUPPL"_s, u"μόνη"_s}, {u"RELATION_MONADA_PROM"_s, 2},
                                 {u"SUPPL_POSOTHTA"_s, 3}, {u"EIDOS_PRICE_PROM"_s, 9}, {u"RECSN"_s, -12345678}});
    lines().Edit();
    setFields(lines(), {{u"SUPPL_POSOT_SAMEMM"_s, 100}, {u"EIDOS_PRICE"_s, 7}});
    lines().Post();
    lines().Delete();
    ASSERT_EQ(lines().RecordCount(), 1);
    EXPECT_EQ(value(lines(), u"DESCEIDOSSUPPL"_s).toString(), u"μόνη"_s);
    EXPECT_EQ(value(lines(), u"SUPPL_POSOT_SAMEMM"_s).toInt(), 100);
    EXPECT_DOUBLE_EQ(value(lines(), u"EIDOS_PRICE"_s).toDouble(), 7);
    EXPECT_EQ(value(lines(), u"RECSN"_s).toInt(), -12345678);
    EXPECT_EQ(value(lines(), u"supplcodeaa"_s).toInt(), 1);
    EXPECT_TRUE(lines().FieldByName(u"EIDOS_CODIKOS_PROM"_s)->ReadOnly());
    // The deletion left no trace in the change log that the files carry.
    for (const packet::Row &row : lines().Data().rows)
        EXPECT_FALSE(row.state & packet::rsDeleted);
}

TEST_F(LineRules, NullNumberIsNeverDeleted)
{
    // The line with a null number sorts before number 1, which the assertion below relies on.
    addLine(1, {}, 10, u"A"_s);
    addLine(1, 1, 10, u"A"_s);
    for (bool bulk : {false, true}) {
        brief->FBulkDelete = bulk;
        lines().First();
        ASSERT_TRUE(value(lines(), u"supplcodeaa"_s).isNull());
        // Refused in both modes, so both lines are still there.
        EXPECT_THROW(lines().Delete(), EAbort);
        EXPECT_EQ(lines().RecordCount(), 2);
    }
}

// Each item's lines are numbered from 1 in index order, with 999 last, even where EIDOSREC_SN is
// null. Five numbers change: item 1 from 5, 5 and 999, the 7 in item 3 and the 2 in item 4. A
// second run finds nothing to change, and the index is set back at the end.
TEST_F(LineRules, RenumberingNumbersEachItemInIndexOrder)
{
    // Items by EIDOSREC_SN; numbers as a user or a file may leave them.
    addLine(1, 999, 10, u"A"_s);
    addLine(1, 5, 10, u"A"_s);
    addLine(1, 5, 10, u"A"_s);   // a tie, inserted before the other 5 in natural order
    addLine(2, 1, {}, u"N"_s);
    addLine(3, 7, 30, u"C"_s);
    addLine(3, 1, 30, u"C"_s);
    addLine(4, 2, 40, u"D"_s);
    offerChanges = 0;
    brief->RenumberLines();
    EXPECT_EQ(layout(), (QStringList{u"1/1:A"_s, u"1/2:A"_s, u"1/3:A"_s, u"2/1:N"_s, u"3/1:C"_s, u"3/2:C"_s, u"4/1:D"_s}));
    EXPECT_EQ(offerChanges, 5);   // every line whose number changed went through edit
    const int versions = lines().ChangeCount();
    brief->RenumberLines();
    EXPECT_EQ(lines().ChangeCount(), versions);   // numbered already: nothing edited
    lines().Last();
    EXPECT_EQ(lines().RecNo(), lines().RecordCount());
    EXPECT_TRUE(lines().FieldByName(u"EIDOS_CODIKOS_PROM"_s)->ReadOnly());
    EXPECT_EQ(lines().IndexFieldNames(), u"codeaa;supplcodeaa"_s);
}

TEST_F(LineRules, RenumberingVisitsEveryLineOnceWhateverTheNewNumbersDo)
{
    // Natural order r, p, q; index order p, q, r. Giving q the number 2 ties it with r, which
    // sorts first among equals: a walk that followed the moving index would never reach r.
    for (int number : {2, 1, 1})
        appendRecord(lines(), {{u"codeaa"_s, 5}, {u"supplcodeaa"_s, number}, {u"EIDOSREC_SN"_s, 50}});
    brief->RenumberLines();
    // The codes are empty because appendRecord set no EIDOS_CODIKOS_PROM.
    EXPECT_EQ(layout(), (QStringList{u"5/1:"_s, u"5/2:"_s, u"5/3:"_s}));
}

// The cursor stays on the record the user was on, and RecNo follows its new place. For example,
// "new" goes from 999 to 3 at RecNo 3, and "third" goes from 3 to 2. From the second case on, the
// numbers are already set.
TEST_F(LineRules, RenumberingKeepsTheLineTheUserIsOn)
{
    // Item 1 numbered 1, 3, 999 (an alternative not yet numbered) and item 2 numbered 1.
    addLine(1, 3, 10, u"A"_s, {{u"FACTORY_1"_s, u"third"_s}});
    addLine(1, 1, 10, u"A"_s, {{u"FACTORY_1"_s, u"first"_s}});
    addLine(1, 999, 10, u"A"_s, {{u"FACTORY_1"_s, u"new"_s}});
    addLine(2, 1, 20, u"B"_s, {{u"FACTORY_1"_s, u"other"_s}});
    const struct {
        const char *current;
        int number;   // after the numbering
        int recNo;
    } cases[] = {{"first", 1, 1}, {"third", 2, 2}, {"new", 3, 3}, {"other", 1, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        ASSERT_TRUE(lines().Locate(u"FACTORY_1"_s, QString::fromLatin1(c.current)));
        brief->RenumberLines();
        EXPECT_EQ(lines().FieldByName(u"FACTORY_1"_s)->AsString(), QString::fromLatin1(c.current));
        EXPECT_EQ(lines().FieldByName(u"supplcodeaa"_s)->AsInteger(), c.number);
        EXPECT_EQ(lines().RecNo(), c.recNo);
        EXPECT_FALSE(lines().Eof());
    }
}

// Before any component is current, the spare parts filter uses -1 for both keys. A new component
// gets a local key plus the line's RECSN and item, and the filter follows it. A new part gets its
// own key, which is copied into BRFCASESN, and it passes the filter.
TEST_F(LineRules, ComponentsAndSparePartsGetLocalKeysAndLinks)
{
    addLine(1, 1, 10, u"A"_s, {{u"RECSN"_s, -11111111}});
    TovClient &components = *brief->cdsProsfEidhExa;
    TovClient &parts = *brief->cdsProsfEidhAntal;
    components.CreateDataSet();
    parts.CreateDataSet();
    components.First();
    // Compared as exact text, spaces included.
    EXPECT_EQ(parts.Filter(), u"exart_sn =  -1  and eidosrecsn =  -1 "_s);
    EXPECT_TRUE(parts.Filtered());

    appendRecord(components, {{u"AA"_s, 1}});
    const qint64 componentKey = value(components, u"RECSN"_s).toLongLong();
    EXPECT_LE(componentKey, -10'000'000);
    EXPECT_EQ(value(components, u"MASTER_SN"_s).toInt(), -11111111);
    EXPECT_EQ(value(components, u"EIDOSREC_SN"_s).toInt(), 10);
    EXPECT_EQ(parts.Filter(), u"exart_sn = %1 and eidosrecsn = 10"_s.arg(componentKey));

    appendRecord(parts, {{u"SUPPL_POSOTHTA"_s, 1}});
    EXPECT_LE(value(parts, u"RECSN"_s).toLongLong(), -10'000'000);
    EXPECT_NE(value(parts, u"RECSN"_s).toLongLong(), componentKey);
    EXPECT_EQ(value(parts, u"BRFCASESN"_s), value(parts, u"RECSN"_s));
    EXPECT_EQ(value(parts, u"EXART_SN"_s).toLongLong(), componentKey);
    EXPECT_EQ(value(parts, u"EIDOSRECSN"_s).toInt(), 10);
    EXPECT_EQ(parts.RecordCount(), 1);
}

// Only an Edit on the header, lines or documents counts as one change to the offer, and Append
// with Post counts none. Editing the other data sets never counts.
TEST_F(LineRules, OnlyEditingHeaderLinesSupplierAndDocumentsMarksTheOfferUnsaved)
{
    TovClient *marking[] = {brief->cdsProsforesM, brief->cdsProsforesD, brief->cdsProsfPapers};
    TovClient *notMarking[] = {brief->cdsProsfEidhExa, brief->cdsProsfEidhAntal, brief->cdsDiagExart,
                               brief->cdsVersion, brief->cdsSupplData};
    for (TovClient *ds : marking) {
        SCOPED_TRACE(ds->Name.toStdString());
        // The lines are already open from SetUp; each of the others is created here only if
        // closed.
        if (!ds->Active())
            ds->CreateDataSet();
        offerChanges = 0;
        ds->Append();
        ds->Post();
        EXPECT_EQ(offerChanges, 0);
        ds->Edit();
        EXPECT_EQ(offerChanges, 1);
        ds->Cancel();
    }
    for (TovClient *ds : notMarking) {
        SCOPED_TRACE(ds->Name.toStdString());
        ds->CreateDataSet();
        offerChanges = 0;
        ds->Append();
        ds->Post();
        ds->Edit();
        ds->Post();
        EXPECT_EQ(offerChanges, 0);
    }
}

TEST_F(LineRules, ScrollingTheLinesRefreshesTheComponentsWindowWhileItExists)
{
    addLine(1, 1, 10, u"A"_s);
    addLine(2, 1, 20, u"B"_s);
    int refreshes = 0;
    // First and Next each refresh the components window once. RenumberLines refreshes it once in
    // all, not once per line, and after the callback is cleared nothing is called.
    brief->OnRefreshComponents = [&] { ++refreshes; };
    lines().First();
    lines().Next();
    EXPECT_EQ(refreshes, 2);
    brief->RenumberLines();
    EXPECT_EQ(refreshes, 3);   // once, for the line the walk ends on
    brief->OnRefreshComponents = nullptr;
    lines().First();
    EXPECT_EQ(refreshes, 3);
}

TEST_F(LineRules, CancellingANewLineOrComponentFollowsTheRecordThatIsCurrentAgain)
{
    addLine(1, 1, 10, u"A"_s, {{u"RECSN"_s, -11111111}});
    int refreshes = 0;
    brief->OnRefreshComponents = [&] { ++refreshes; };
    lines().Insert();
    refreshes = 0;
    // Cancelling the new line refreshes once, for the line that becomes current again.
    lines().Cancel();
    EXPECT_EQ(refreshes, 1);
    brief->OnRefreshComponents = nullptr;

    TovClient &components = *brief->cdsProsfEidhExa;
    TovClient &parts = *brief->cdsProsfEidhAntal;
    components.CreateDataSet();
    parts.CreateDataSet();
    appendRecord(components, {{u"AA"_s, 1}});
    const qint64 componentKey = value(components, u"RECSN"_s).toLongLong();
    components.Append();
    // While the new component is unposted, the spare parts filter no longer names the first
    // component. Cancel must put that filter back.
    ASSERT_NE(parts.Filter(), u"exart_sn = %1 and eidosrecsn = 10"_s.arg(componentKey));
    components.Cancel();
    EXPECT_EQ(parts.Filter(), u"exart_sn = %1 and eidosrecsn = 10"_s.arg(componentKey));
}
