/*
 * Tests the TovClient in-memory dataset from the outside: cursor moves and end flags, where
 * inserts and deletes leave the cursor, the order of its events, typed field access, calculated
 * and lookup fields, filters, indexes and Locate, the change log, the packets it gives and takes,
 * data stamps and observer notifications. Most tests build the three-field items dataset with
 * makeItems, fill it with add and read the visible order with ids, which walks the cursor to the
 * end. Expected error texts are compared literally, so any change in message wording breaks these
 * tests.
 */
#include "ovClientU.h"

#include "DataFiles.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <random>

namespace {

using enum TFieldType;

// A small dataset: ID integer, NAME text(10), PRICE float, plus whatever a test adds.
std::unique_ptr<TovClient> makeItems(bool open = true)
{
    // The dataset name "cdsItems" prefixes some of the error messages expected below, such as the
    // one for Post outside editing.
    auto ds = std::make_unique<TovClient>(QStringLiteral("cdsItems"));
    ds->AddField(QStringLiteral("ID"), ftInteger);
    // The display label, not the field name, is what appears in the read-only error expected in
    // ReadOnlyToggledAtRunTime.
    ds->AddField(QStringLiteral("NAME"), ftString, 10)->DisplayLabel = QStringLiteral("Όνομα");
    ds->AddField(QStringLiteral("PRICE"), ftFloat);
    // Passing false leaves the dataset closed, so a test can add fields, indexes, a filter or
    // events before creating it.
    if (open)
        ds->CreateDataSet();
    return ds;
}

void add(TovClient &ds, qint64 id, const QString &name, double price, bool append = true)
{
    // Insert puts the new record before the current one; Append puts it at the end.
    append ? ds.Append() : ds.Insert();
    ds.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
    ds.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(price);
    ds.Post();
}

QList<qint64> ids(TovClient &ds)
{
    QList<qint64> out;
    // Walks the visible records in the current order, so filters and indexes apply, and leaves the
    // cursor at Eof; the lower-case "id" relies on field names matching without regard to case.
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(QStringLiteral("id"))->AsInteger();
    return out;
}

packet::Field packetField(const char16_t *name, TFieldType type, int size = 0)
{
    packet::Field f;
    f.name = QString::fromUtf16(name);
    f.type = type;
    f.size = size;
    return f;
}

// Returns the message of an EDatabaseError thrown by f, or an empty string when f returns
// normally; exceptions of other types are not caught.
QString message(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(ClientCursor, InsertGoesBeforeCurrentSoCopiesComeOutReversed)
{
    auto ds = makeItems();
    // Each Insert goes before the current record, which is the one inserted just before, so
    // inserting 1 to 4 reads back 4, 3, 2, 1.
    for (int i = 1; i <= 4; ++i)
        add(*ds, i, QStringLiteral("n%1").arg(i), i, /*append=*/false);
    EXPECT_EQ(ids(*ds), (QList<qint64>{4, 3, 2, 1}));

    auto appended = makeItems();
    for (int i = 1; i <= 4; ++i)
        add(*appended, i, QStringLiteral("n%1").arg(i), i);
    EXPECT_EQ(ids(*appended), (QList<qint64>{1, 2, 3, 4}));
    // Insert in the middle lands before the current record.
    appended->First();
    appended->Next();
    // First then Next puts the cursor on ID 2, so the insert of 9 lands between 1 and 2.
    add(*appended, 9, QStringLiteral("x"), 0, false);
    EXPECT_EQ(ids(*appended), (QList<qint64>{1, 9, 2, 3, 4}));
}

TEST(ClientCursor, MovesAndEndTests)
{
    auto ds = makeItems();
    // An empty open dataset is at both ends at once.
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->IsEmpty());
    for (int i = 1; i <= 5; ++i)
        add(*ds, i, QStringLiteral("n"), i);
    struct Step { std::function<void(TovClient &)> act; int recNo; bool eof; bool bof; };
    // Moves past either end stop on the first or last record: MoveBy(10) from record 2 stops on 5
    // with Eof, Next at Eof stays on 5, and MoveBy(-10) stops on 1 with Bof. First sets Bof and
    // Last sets Eof even though a record is current.
    const Step steps[] = {
        {[](TovClient &d) { d.First(); }, 1, false, true},
        {[](TovClient &d) { d.Next(); }, 2, false, false},
        {[](TovClient &d) { d.MoveBy(10); }, 5, true, false},
        {[](TovClient &d) { d.Next(); }, 5, true, false},
        {[](TovClient &d) { d.Prior(); }, 4, false, false},
        {[](TovClient &d) { d.MoveBy(-10); }, 1, false, true},
        {[](TovClient &d) { d.Last(); }, 5, true, false},
        {[](TovClient &d) { d.SetRecNo(3); }, 3, false, false},
    };
    int i = 0;
    for (const Step &s : steps) {
        s.act(*ds);
        EXPECT_EQ(ds->RecNo(), s.recNo) << "step " << i;
        EXPECT_EQ(ds->Eof(), s.eof) << "step " << i;
        EXPECT_EQ(ds->Bof(), s.bof) << "step " << i;
        ++i;
    }
    EXPECT_EQ(ds->RecordCount(), 5);
}

TEST(ClientCursor, DeleteLeavesCursorOnFollowingOrPreviousRecord)
{
    auto ds = makeItems();
    for (int i = 1; i <= 3; ++i)
        add(*ds, i, QStringLiteral("n"), i);
    ds->First();
    // Deleting the first record leaves the cursor on the following one, ID 2.
    ds->Delete();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    ds->Last();
    // Deleting the last record moves back to the previous one, so ID 2 is current again and Eof is
    // false.
    ds->Delete();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_FALSE(ds->Eof());
    // Deleting the only record leaves an empty dataset at Eof, and a further Delete raises.
    ds->Delete();
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(message([&] { ds->Delete(); }), QStringLiteral("Η ενέργεια δεν γίνεται σε κενό πίνακα"));
}

TEST(ClientCursor, DeletingUntilEofRemovesOnlyTheVisibleRecords)
{
    auto ds = makeItems();
    for (int i = 1; i <= 6; ++i)
        add(*ds, i, i % 2 ? QStringLiteral("odd") : QStringLiteral("even"), i);
    ds->SetFilter(QStringLiteral("name = 'odd'"));
    ds->SetFiltered(true);
    ds->Next();   // not at the first record: deleting still empties the view
    // Trace: odd IDs 1, 3 and 5 are visible and Next lands on 3; deleting 3 moves to 5, deleting 5
    // moves back to 1, and deleting 1 empties the view, while the even records stay.
    while (!ds->Eof())
        ds->Delete();
    ds->SetFiltered(false);
    EXPECT_EQ(ids(*ds), (QList<qint64>{2, 4, 6}));
}

TEST(ClientCursor, EndsWhileARecordIsAddedAndPostOnlyWhileEditing)
{
    // Each case starts from a dataset of `records` records with the cursor on the first, does
    // `act`, and reads Eof and Bof and what a following Post does.
    struct Case {
        const char *name;
        int records;
        std::function<void(TovClient &)> act;
        bool eof, bof;
        bool postRaises;
    };
    // Append ends at Eof without Bof even on an empty dataset, Insert into an empty one is at both
    // ends, and Edit of an empty dataset starts an insert, so its Post succeeds; in the browse
    // cases Post raises the not-editing error.
    const Case cases[] = {
        {"append to an empty dataset", 0, [](TovClient &d) { d.Append(); }, true, false, false},
        {"append after records", 3, [](TovClient &d) { d.Append(); }, true, false, false},
        {"insert into an empty dataset", 0, [](TovClient &d) { d.Insert(); }, true, true, false},
        {"insert before a record", 3, [](TovClient &d) { d.Next(); d.Insert(); }, false, false, false},
        {"edit of an empty dataset inserts", 0, [](TovClient &d) { d.Edit(); }, true, true, false},
        {"browse, nothing edited", 3, [](TovClient &d) { d.Next(); }, false, false, true},
        {"browse after a cancelled edit", 3, [](TovClient &d) { d.Edit(); d.Cancel(); }, false, true, true},
        {"browse after a post", 3, [](TovClient &d) { d.Edit(); d.Post(); }, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = makeItems();
        for (int i = 1; i <= c.records; ++i)
            add(*ds, i, QStringLiteral("n"), i);
        ds->First();
        c.act(*ds);
        EXPECT_EQ(ds->Eof(), c.eof);
        EXPECT_EQ(ds->Bof(), c.bof);
        // Post either succeeds or raises while browsing, so the state is dsBrowse after every
        // case.
        const QString posted = message([&] { ds->Post(); });
        EXPECT_EQ(posted, c.postRaises ? QStringLiteral("cdsItems: Ο πίνακας δεν είναι σε επεξεργασία ή εισαγωγή")
                                       : QString());
        EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    }
}

TEST(ClientEvents, FireInThePlatformOrder)
{
    auto ds = makeItems();
    QStringList log;
    // Each hook captures its name, a string literal, by value and the log by reference.
    const auto hook = [&](const char *name) { return [&log, name](TovClient &) { log << QLatin1String(name); }; };
    ds->BeforeInsert = hook("BeforeInsert");
    ds->AfterInsert = hook("AfterInsert");
    ds->OnNewRecord = hook("OnNewRecord");
    ds->BeforeEdit = hook("BeforeEdit");
    ds->AfterEdit = hook("AfterEdit");
    ds->BeforePost = hook("BeforePost");
    ds->AfterPost = hook("AfterPost");
    ds->BeforeCancel = hook("BeforeCancel");
    ds->AfterCancel = hook("AfterCancel");
    ds->BeforeDelete = hook("BeforeDelete");
    ds->AfterDelete = hook("AfterDelete");
    ds->BeforeScroll = hook("BeforeScroll");
    ds->AfterScroll = hook("AfterScroll");
    ds->FieldByName(QStringLiteral("NAME"))->OnChange = [&](TField &) { log << QStringLiteral("NAME.OnChange"); };

    struct Case { const char *what; std::function<void()> act; QStringList expected; };
    const auto L = [](std::initializer_list<const char *> names) {
        QStringList l;
        for (const char *n : names)
            l << QLatin1String(n);
        return l;
    };
    // In the order checked: an insert reports a scroll before OnNewRecord, an assignment fires
    // only the field's OnChange, and a delete nests its scroll between BeforeDelete and
    // AfterDelete.
    const Case cases[] = {
        {"insert", [&] { ds->Insert(); }, L({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"})},
        {"assign", [&] { ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("a")); }, L({"NAME.OnChange"})},
        {"post", [&] { ds->Post(); }, L({"BeforePost", "AfterPost"})},
        {"edit", [&] { ds->Edit(); }, L({"BeforeEdit", "AfterEdit"})},
        {"cancel", [&] { ds->Cancel(); }, L({"BeforeCancel", "AfterCancel"})},
        {"first", [&] { ds->First(); }, L({"BeforeScroll", "AfterScroll"})},
        {"delete", [&] { ds->Delete(); }, L({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"})},
        {"unchanged edit is cancelled by a scroll",
         [&] { add(*ds, 1, QStringLiteral("b"), 1); log.clear(); ds->Edit(); ds->First(); },
         L({"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"})},
    };
    for (const Case &c : cases) {
        // The cases run in order on one dataset, each starting from the state the previous one
        // left; the last case adds a record and clears the log itself, so only its edit and scroll
        // are logged, with the unchanged edit cancelled before the scroll.
        log.clear();
        c.act();
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST(ClientEvents, OpeningReportsAScrollOnlyWhenThereIsARecord)
{
    auto ds = makeItems(false);
    int scrolls = 0;
    ds->AfterScroll = [&](TovClient &) { ++scrolls; };
    // Creating an empty dataset fires no AfterScroll.
    ds->CreateDataSet();
    EXPECT_EQ(scrolls, 0);
    add(*ds, 1, QStringLiteral("a"), 1);
    const packet::DataPacket p = ds->Data();
    scrolls = 0;
    // Loading a packet with one record fires AfterScroll once and makes that record current.
    ds->SetData(p);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST(ClientEvents, SilentCancelStopsTheOperationAndOtherErrorsPropagate)
{
    auto ds = makeItems();
    add(*ds, 1, QStringLiteral("a"), 1);
    // Abort raises EAbort out of Post; the dataset stays in dsEdit with the typed value, so a
    // second Post without the handler stores it.
    ds->BeforePost = [](TovClient &) { Abort(); };
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("b"));
    EXPECT_THROW(ds->Post(), EAbort);
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    ds->BeforePost = nullptr;
    ds->Post();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("b"));

    ds->BeforeDelete = [](TovClient &) { Abort(); };
    // An aborted Delete keeps the record.
    EXPECT_THROW(ds->Delete(), EAbort);
    EXPECT_EQ(ds->RecordCount(), 1);

    // An error in OnNewRecord undoes the insert.
    ds->OnNewRecord = [](TovClient &) { throw EDatabaseError(QStringLiteral("όχι")); };
    // The exception from OnNewRecord reaches the caller, the state returns to dsBrowse and the
    // half-made record is gone.
    EXPECT_EQ(message([&] { ds->Insert(); }), QStringLiteral("όχι"));
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 1);
}

// A field named by a literal is the one its name gives, also after the fields came anew from a
// packet of another layout.
TEST(ClientFields, LookUpByLiteralFollowsTheFieldsInForce)
{
    // Static arrays keep one address across calls; the same literal must give index 1 under the
    // first layout and index 0 under the second, and the lower-case "name" matches NAME.
    static const char16_t kName[] = u"name";   // the same address for every look-up
    static const char16_t kNoSuch[] = u"NOSUCH";
    TovClient ds;
    packet::DataPacket first;
    first.fields = {packetField(u"ID", TFieldType::ftInteger), packetField(u"NAME", TFieldType::ftString, 20)};
    ds.SetData(first);
    EXPECT_EQ(ds.FieldByLiteral(kName), ds.FieldByName(QStringLiteral("NAME")));
    EXPECT_EQ(ds.FieldByLiteral(kName)->Index(), 1);
    packet::DataPacket second;
    second.fields = {packetField(u"NAME", TFieldType::ftString, 20)};
    ds.SetData(second);
    EXPECT_EQ(ds.FieldByLiteral(kName), ds.FieldByName(QStringLiteral("NAME")));
    EXPECT_EQ(ds.FieldByLiteral(kName)->Index(), 0);
    // An unknown name raises EDatabaseError.
    EXPECT_THROW(ds.FieldByLiteral(kNoSuch), EDatabaseError);
}

TEST(ClientFields, ReadOnlyToggledAtRunTime)
{
    auto ds = makeItems();
    add(*ds, 1, QStringLiteral("a"), 1);
    TField *name = ds->FieldByName(QStringLiteral("name"));
    TField *id = ds->FieldByName(QStringLiteral("ID"));
    name->SetReadOnly(true);
    id->SetReadOnly(true);
    ds->Edit();
    // The message names NAME by its display label, and ID, which has no label, by its name.
    EXPECT_EQ(message([&] { name->SetAsString(QStringLiteral("x")); }), QStringLiteral("Field 'Όνομα' cannot be modified"));
    EXPECT_EQ(message([&] { id->SetAsInteger(2); }), QStringLiteral("Field 'ID' cannot be modified"));
    name->SetReadOnly(false);
    name->SetAsString(QStringLiteral("x"));
    ds->Post();
    EXPECT_EQ(name->AsString(), QStringLiteral("x"));
    // After the Post the dataset is browsing, so the assignment raises the not-editing error even
    // though read-only is off.
    EXPECT_EQ(message([&] { name->SetAsString(QStringLiteral("y")); }), QStringLiteral("cdsItems: Ο πίνακας δεν είναι σε επεξεργασία ή εισαγωγή"));
}

TEST(ClientFields, TypedAccessConvertsAndCutsText)
{
    auto ds = makeItems(false);
    ds->AddField(QStringLiteral("WHEN"), ftDateTime);
    ds->AddField(QStringLiteral("NOTE"), ftMemo);
    ds->CreateDataSet();
    ds->Append();
    TField *id = ds->FieldByName(QStringLiteral("ID"));
    TField *name = ds->FieldByName(QStringLiteral("NAME"));
    TField *price = ds->FieldByName(QStringLiteral("PRICE"));
    TField *when = ds->FieldByName(QStringLiteral("WHEN"));
    // A freshly appended record has null fields; AsInteger reads null as 0 and AsString as an
    // empty string.
    EXPECT_TRUE(id->AsVariant().isNull());
    EXPECT_EQ(id->AsInteger(), 0);
    EXPECT_EQ(name->AsString(), QString());

    // Surrounding spaces are trimmed before the text is parsed.
    id->SetAsString(QStringLiteral(" 42 "));
    EXPECT_EQ(id->AsInteger(), 42);
    EXPECT_EQ(id->AsString(), QStringLiteral("42"));
    // A comma is accepted as the decimal separator, so 2,5 reads as 2.5.
    price->SetAsString(QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(price->AsFloat(), 2.5);
    // An integer given to a float field is stored as a double.
    price->SetAsInteger(3);
    EXPECT_EQ(price->AsVariant().typeId(), QMetaType::Double);
    id->SetAsFloat(2.5);   // banker's rounding, as the platform rounds
    EXPECT_EQ(id->AsInteger(), 2);
    // Twelve letters in a size-10 field keep the first ten, so the size counts characters here.
    name->SetAsString(QStringLiteral("αβγδεζηθικλμ"));
    EXPECT_EQ(name->AsString(), QStringLiteral("αβγδεζηθικ"));
    name->SetAsString(QStringLiteral("abc"));
    EXPECT_EQ(message([&] { (void)name->AsInteger(); }), QStringLiteral("'abc' δεν είναι έγκυρος ακέραιος αριθμός"));
    EXPECT_EQ(message([&] { (void)name->AsFloat(); }), QStringLiteral("'abc' δεν είναι έγκυρος αριθμός"));
    EXPECT_EQ(message([&] { id->SetAsString(QStringLiteral("x1")); }), QStringLiteral("'x1' δεν είναι έγκυρος ακέραιος αριθμός"));
    // Day first: 31/12/2049 reads as 31 December 2049, midnight UTC.
    when->SetAsString(QStringLiteral("31/12/2049"));
    EXPECT_EQ(when->AsDateTime(), QDateTime(QDate(2049, 12, 31), QTime(0, 0), Qt::UTC));
    // 70,000 characters, more than 65,535, are kept in full by the memo.
    const QString longText(70000, u'λ');
    ds->FieldByName(QStringLiteral("NOTE"))->SetAsString(longText);
    // Clear makes the field null, and the null survives the Post.
    id->Clear();
    ds->Post();
    EXPECT_TRUE(id->IsNull());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("note"))->AsString(), longText);
}

TEST(ClientFields, CalculatedAndLookupFields)
{
    TovClient units(QStringLiteral("cdsLkMM"));
    units.AddField(QStringLiteral("RECSN"), ftInteger);
    units.AddField(QStringLiteral("MM_NAME"), ftString, 15);
    units.CreateDataSet();
    for (auto [k, n] : {std::pair{1, "Τεμάχιο"}, std::pair{2, "Κιβώτιο"}}) {
        units.Append();
        units.FieldByName(QStringLiteral("RECSN"))->SetAsInteger(k);
        units.FieldByName(QStringLiteral("MM_NAME"))->SetAsString(QString::fromUtf8(n));
        units.Post();
    }
    auto ds = makeItems(false);
    ds->AddField(QStringLiteral("MM"), ftInteger);
    ds->AddField(QStringLiteral("TOTAL"), ftFloat, 0, TFieldKind::fkCalculated);
    // The two lookups differ only in the last argument; the expectations show that the one given
    // true keeps the reference values present at CreateDataSet, while the other reads units at
    // each look-up.
    ds->AddLookupField(QStringLiteral("lkpCached"), ftString, 15, QStringLiteral("MM"), &units, QStringLiteral("RECSN"), QStringLiteral("MM_NAME"), true);
    ds->AddLookupField(QStringLiteral("lkpLive"), ftString, 15, QStringLiteral("MM"), &units, QStringLiteral("RECSN"), QStringLiteral("MM_NAME"), false);
    ds->OnCalcFields = [](TovClient &d) {
        d.FieldByName(QStringLiteral("TOTAL"))->SetAsFloat(d.FieldByName(QStringLiteral("PRICE"))->AsFloat() * 2);
    };
    ds->CreateDataSet();
    // Reference data added after creation is not in the cached lookup.
    units.Append();
    // Key 3 is added after CreateDataSet, so only the live lookup finds it.
    units.FieldByName(QStringLiteral("RECSN"))->SetAsInteger(3);
    units.FieldByName(QStringLiteral("MM_NAME"))->SetAsString(QStringLiteral("Λίτρο"));
    units.Post();

    struct Case { QVariant key; QString cached; QString live; };
    // Key 1 exists for both lookups, 3 only for the live one, 99 for neither, and a null key finds
    // nothing.
    const Case cases[] = {
        {1, QStringLiteral("Τεμάχιο"), QStringLiteral("Τεμάχιο")},
        {3, QString(), QStringLiteral("Λίτρο")},
        {99, QString(), QString()},
        {QVariant(), QString(), QString()},
    };
    for (const Case &c : cases) {
        ds->Append();
        ds->FieldByName(QStringLiteral("MM"))->SetAsVariant(c.key);
        ds->FieldByName(QStringLiteral("PRICE"))->SetAsFloat(1.25);
        // TOTAL is already 2.5 (1.25 × 2) before Post, so it is recalculated on assignment.
        EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 2.5);
        ds->Post();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("lkpCached"))->AsString(), c.cached) << c.key.toString().toStdString();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("lkpLive"))->AsString(), c.live) << c.key.toString().toStdString();
    }
    // Neither calculated nor lookup fields go into the packet.
    const packet::DataPacket p = ds->Data();
    QStringList names;
    for (const auto &f : p.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("PRICE"), QStringLiteral("MM")}));
    // DisplayValue for row 0 gives the live lookup's text for that row's key 1.
    EXPECT_EQ(ds->DisplayValue(0, ds->FieldByName(QStringLiteral("lkpLive"))).toString(), QStringLiteral("Τεμάχιο"));
}

TEST(ClientFilter, EveryFilterTextOfTheProgram)
{
    auto ds = std::make_unique<TovClient>();
    for (const char *n : {"RECSN", "EXART_SN", "EIDOSRECSN", "MASTER_SN", "EIDOSREC_SN"})
        ds->AddField(QLatin1String(n), ftInteger);
    ds->AddField(QStringLiteral("EIDOS_PRICE"), ftFloat);
    ds->AddField(QStringLiteral("TITLE"), ftString, 30);
    ds->CreateDataSet();
    // PRICE is a QVariant so that one row can hold a null.
    struct Row { int recsn, exart, eidosrecsn, master, eidosrec; QVariant price; const char *title; };
    const Row rows[] = {
        {1, 10, 100, -5, 100, 2.5, "Πιστοποιητικό ISO"},
        {2, 10, 200, -5, 200, QVariant(), "Εγγυητική"},
        {3, 20, 100, -6, 100, 0.0, "iso cert"},
        {4, -1, -1, -6, 300, -1.0, "Άλλο"},
    };
    for (const Row &r : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("RECSN"))->SetAsInteger(r.recsn);
        ds->FieldByName(QStringLiteral("EXART_SN"))->SetAsInteger(r.exart);
        ds->FieldByName(QStringLiteral("EIDOSRECSN"))->SetAsInteger(r.eidosrecsn);
        ds->FieldByName(QStringLiteral("MASTER_SN"))->SetAsInteger(r.master);
        ds->FieldByName(QStringLiteral("EIDOSREC_SN"))->SetAsInteger(r.eidosrec);
        ds->FieldByName(QStringLiteral("EIDOS_PRICE"))->SetAsVariant(r.price);
        ds->FieldByName(QStringLiteral("TITLE"))->SetAsString(QString::fromUtf8(r.title));
        ds->Post();
    }
    const auto recsns = [&] {
        QList<qint64> out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("RECSN"))->AsInteger();
        return out;
    };
    struct Case { const char *filter; QList<qint64> expected; };
    // All cases run against the same four rows; field names match without case and extra spaces
    // are ignored. For example, not (exart_sn = 10) picks rows 3 and 4, and the or adds row 1,
    // giving 1, 3, 4 in natural order.
    const Case cases[] = {
        {"recsn = 2", {2}},
        {"exart_sn = 10 and eidosrecsn = 200", {2}},
        {"exart_sn =  -1  and eidosrecsn =  -1 ", {4}},
        {"master_sn = -6 and eidosrec_sn = 100", {3}},
        {"EIDOSRECSN = 100", {1, 3}},
        {"(eidos_price>0) and (eidos_price is not null)", {1}},
        {"eidos_price is null", {2}},
        {"not (exart_sn = 10) or recsn = 1", {1, 3, 4}},
        {"title like '%ISO%'", {1}},
        {"TITLE LIKE 'Εγγ%'", {2}},
        {"title like 'iso _ert'", {3}},
        {"recsn >= 2 and recsn <> 3", {2, 4}},
        {"recsn in (1, 4)", {1, 4}},
        {"title = 'Άλλο'", {4}},
        {"", {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        // The filter is switched off before the text changes and on again afterwards, so each case
        // applies fresh.
        ds->SetFiltered(false);
        ds->SetFilter(QString::fromUtf8(c.filter));
        ds->SetFiltered(true);
        EXPECT_EQ(recsns(), c.expected) << c.filter;
    }
    ds->FilterCaseInsensitive = true;
    // Set while Filtered is on, the new text applies at once; with case ignored, '%iso%' also
    // matches "iso cert".
    ds->SetFilter(QStringLiteral("title like '%iso%'"));
    EXPECT_EQ(recsns(), (QList<qint64>{1, 3}));
    ds->FilterCaseInsensitive = false;

    // The text a rule builds for a line without key is an error, raised when the filter is applied.
    EXPECT_THROW(ds->SetFilter(QStringLiteral("EIDOSRECSN = ")), EDatabaseError);
    EXPECT_THROW(ds->SetFilter(QStringLiteral("nosuch = 1")), EDatabaseError);

    // A record that stops matching after a post leaves the view.
    ds->SetFiltered(false);
    ds->SetFilter(QStringLiteral("exart_sn = 10"));
    ds->SetFiltered(true);
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("EXART_SN"))->SetAsInteger(11);
    // EXART_SN 11 no longer matches, so the record leaves the view and the cursor moves to the
    // remaining record, RECSN 2.
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("RECSN"))->AsInteger(), 2);
    // The filter does not limit the packet.
    EXPECT_EQ(ds->Data().rows.size(), 5u);   // four inserted versions and one edited version
}

TEST(ClientIndex, OrderedByIndexFieldsWithTiesInNaturalOrder)
{
    auto ds = makeItems(false);
    // Set before CreateDataSet, so every post is ordered from the start.
    ds->SetIndexFieldNames(QStringLiteral("name;price"));
    ds->CreateDataSet();
    add(*ds, 1, QStringLiteral("b"), 2);
    add(*ds, 2, QStringLiteral("a"), 5);
    add(*ds, 3, QStringLiteral("b"), 1);
    add(*ds, 4, QStringLiteral("a"), 5);
    add(*ds, 5, QStringLiteral("B"), 0);
    add(*ds, 6, QString(), 0);
    // Trace: the empty name of 6 sorts first; the two (a, 5) keep their natural order, 2 then 4; b
    // with price 1 (ID 3) precedes b with price 2 (ID 1); and the upper-case B (ID 5) comes after
    // the lower-case b.
    EXPECT_EQ(ids(*ds), (QList<qint64>{6, 2, 4, 3, 1, 5}));
    // A post lands the record at its ordered place and the cursor follows it.
    add(*ds, 7, QStringLiteral("a"), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
    // (a, 0) sorts after the empty name and before (a, 5), so ID 7 is second and current.
    EXPECT_EQ(ds->RecNo(), 2);
    // An unknown field leaves the order in force.
    EXPECT_THROW(ds->SetIndexFieldNames(QStringLiteral("nosuch")), EDatabaseError);
    // The unknown field raised and left name;price in force.
    EXPECT_EQ(ds->IndexFieldNames(), QStringLiteral("name;price"));
    EXPECT_EQ(ids(*ds), (QList<qint64>{6, 7, 2, 4, 3, 1, 5}));
    ds->SetIndexFieldNames(QString());
    // An empty index gives natural order, the order in which the records were posted.
    EXPECT_EQ(ids(*ds), (QList<qint64>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ClientLocate, IndexAssistedAndPlainSearch)
{
    auto ds = makeItems(false);
    ds->AddIndex(QStringLiteral("ixName"), QStringLiteral("NAME"), 0);
    ds->AddIndex(QStringLiteral("ixNameCI"), QStringLiteral("NAME;ID"), ixCaseInsensitive);
    ds->AddIndex(QStringLiteral("ixPriceDesc"), QStringLiteral("PRICE"), ixDescending);
    ds->CreateDataSet();
    add(*ds, 1, QStringLiteral("Alpha"), 1);
    add(*ds, 2, QStringLiteral("beta"), 2);
    add(*ds, 3, QStringLiteral("Gamma"), 3);

    struct Case { const char *index; const char *fields; QVariant value; TLocateOptions options; bool found; qint64 id; };
    // Each case sets the current order from index, where an empty text means natural order; Locate
    // may use an index definition but must leave IndexFieldNames and IndexName as they were.
    const Case cases[] = {
        {"id", "ID", 3, 0, true, 3},                                  // current order usable
        {"id", "ID", 9, 0, false, -1},
        {"name", "NAME", QStringLiteral("alpha"), loCaseInsensitive, false, -1},   // current order is case-sensitive
        {"", "NAME", QStringLiteral("alpha"), loCaseInsensitive, true, 1},         // case-insensitive index definition
        {"", "NAME", QStringLiteral("Gamma"), 0, true, 3},                         // exact index definition
        {"", "NAME", QStringLiteral("gam"), loPartialKey | loCaseInsensitive, true, 3},   // always the plain search
        {"", "PRICE", 2.0, 0, true, 2},                                // only a descending index: plain search
        {"", "ID;NAME", QVariantList{2, QStringLiteral("BETA")}, loCaseInsensitive, true, 2},  // no index at all
        {"", "ID;NAME", QVariantList{2, QStringLiteral("BETA")}, 0, false, -1},
    };
    for (const Case &c : cases) {
        ds->SetIndexFieldNames(QLatin1String(c.index));
        // Starting at record 1 lets a failed search be checked by RecNo staying at 1.
        ds->First();
        const bool found = ds->Locate(QLatin1String(c.fields), c.value, c.options);
        EXPECT_EQ(found, c.found) << c.fields << " " << c.value.toString().toStdString();
        if (found) {
            EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), c.id) << c.fields;
        } else {
            EXPECT_EQ(ds->RecNo(), 1) << "a failed search leaves the cursor";
        }
        EXPECT_EQ(ds->IndexFieldNames(), QLatin1String(c.index));
        EXPECT_EQ(ds->IndexName(), QString());
    }
    // The switched index is restored also when the key does not convert.
    ds->SetIndexName(QStringLiteral("ixPriceDesc"));
    ds->AddIndex(QStringLiteral("ixId"), QStringLiteral("ID"), 0);
    // "x" cannot convert to the integer ID, so Locate raises, and ixPriceDesc must be in force
    // again afterwards.
    EXPECT_THROW(ds->Locate(QStringLiteral("ID"), QStringLiteral("x"), 0), EDatabaseError);
    EXPECT_EQ(ds->IndexName(), QStringLiteral("ixPriceDesc"));
    // Lookup returns the NAME of the record whose ID is 2, and null when no ID matches.
    EXPECT_EQ(ds->Lookup(QStringLiteral("ID"), 2, QStringLiteral("NAME")).toString(), QStringLiteral("beta"));
    EXPECT_TRUE(ds->Lookup(QStringLiteral("ID"), 7, QStringLiteral("NAME")).isNull());
}

TEST(ClientChangeLog, KeepsEveryVersionAsThePlatformWritesIt)
{
    // Inserted, edited, deleted; another inserted and left alone.
    auto ds = makeItems();
    add(*ds, 1, QStringLiteral("a"), 1);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("b"));
    ds->Post();
    add(*ds, 2, QStringLiteral("c"), 2);
    // First then Delete removes ID 1, the record inserted and then edited; four changes are
    // logged: two inserts, the edit and the delete.
    ds->First();
    ds->Delete();
    EXPECT_EQ(ds->ChangeCount(), 4);
    const packet::DataPacket p = ds->Data();
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0].state, 5);
    EXPECT_EQ(p.rows[1].state, 14);
    EXPECT_EQ(p.rows[2].state, 4);
    EXPECT_EQ(p.changeLog(), (std::vector<std::uint32_t>{1, 0, 4, 2, 1, 8, 3, 0, 4, 2, 0, 2}));
    EXPECT_EQ(p.rows[1].values[1].toVariant().toString(), QStringLiteral("b"));

    // The packet reads back into the same records and the same log.
    auto copy = makeItems(false);
    copy->SetData(p);
    // Only ID 2 is visible in the copy: the deleted record stays in the packet but not in the
    // view.
    EXPECT_EQ(ids(*copy), (QList<qint64>{2}));
    EXPECT_EQ(copy->ChangeCount(), 4);
    EXPECT_EQ(copy->Data(), p);

    // Merging folds the versions into one row in state 0 with an empty log.
    ds->MergeChangeLog();
    EXPECT_EQ(ds->ChangeCount(), 0);
    const packet::DataPacket merged = ds->Data();
    ASSERT_EQ(merged.rows.size(), 1u);
    EXPECT_EQ(merged.rows[0].state, 0);
    EXPECT_TRUE(merged.changeLog().empty());

    // With logging off, edits and deletes change the records in place.
    ds->SetLogChanges(false);
    // After the merge only ID 2 remains, so First is ID 2; with logging off, deleting it removes
    // its row outright, leaving the row of ID 3 and no logged change.
    add(*ds, 3, QStringLiteral("d"), 3);
    ds->First();
    ds->Delete();
    EXPECT_EQ(ds->Data().rows.size(), 1u);
    EXPECT_EQ(ds->ChangeCount(), 0);
}

TEST(ClientChangeLog, UndoLastChangeTakesBackInsertEditAndDelete)
{
    auto ds = makeItems();
    for (int i = 1; i <= 3; ++i)
        add(*ds, i, QStringLiteral("n%1").arg(i), i);
    // Merging first makes before a packet with no log, the point the undos must return to.
    ds->MergeChangeLog();
    const packet::DataPacket before = ds->Data();

    ds->SetRecNo(2);
    ds->Delete();
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x"));
    ds->Post();
    add(*ds, 4, QStringLiteral("n4"), 4);
    ASSERT_EQ(ds->ChangeCount(), 3);

    // Undo works back from the newest change: first the insert, then the edit, then the delete.
    EXPECT_TRUE(ds->UndoLastChange(true));   // the insert
    EXPECT_EQ(ids(*ds), (QList<qint64>{1, 3}));
    EXPECT_TRUE(ds->UndoLastChange(true));   // the edit
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("n1"));
    EXPECT_TRUE(ds->UndoLastChange(true));   // the delete: back at its place, and current
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(ds->RecNo(), 2);
    // With nothing left to undo, it returns false.
    EXPECT_FALSE(ds->UndoLastChange(true));
    EXPECT_EQ(ds->Data(), before);
}

TEST(ClientChangeLog, UnassignedFieldsAndUnchangedBlobsAreMarkedNotChanged)
{
    auto ds = makeItems(false);
    ds->AddField(QStringLiteral("NOTE"), ftMemo);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    ds->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("κείμενο"));
    ds->Post();
    ds->Edit();
    ds->FieldByName(QStringLiteral("PRICE"))->SetAsFloat(3);
    ds->Post();
    // Field indexes are ID 0, NAME 1, PRICE 2 and NOTE 3; rows[0] is the inserted version and
    // rows[1] the edited one.
    const packet::DataPacket p = ds->Data();
    ASSERT_EQ(p.rows.size(), 2u);
    // NAME was never assigned; NOTE of the edited version equals the one it replaced.
    EXPECT_TRUE(p.rows[0].notChanged.testBit(1));
    EXPECT_FALSE(p.rows[0].notChanged.testBit(3));
    EXPECT_TRUE(p.rows[1].notChanged.testBit(3));
    // The unchanged NOTE of the edited version is stored as null.
    EXPECT_TRUE(p.rows[1].values[3].isNull());
    auto copy = makeItems(false);
    copy->AddField(QStringLiteral("NOTE"), ftMemo);
    copy->SetData(p);
    // The copy still shows the memo text, taken from the version the edit replaced, together with
    // the price from the edit.
    EXPECT_EQ(copy->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("κείμενο"));
    EXPECT_DOUBLE_EQ(copy->FieldByName(QStringLiteral("PRICE"))->AsFloat(), 3);
}

// The flags of assigned fields at every width: held in place up to 64 stored fields, apart beyond.
TEST(ClientChangeLog, UnassignedFieldsOfWideDatasetsAreMarkedToo)
{
    // Widths on both sides of 64: 3 and 64 keep the flags in place, 65 and 130 keep them apart.
    for (const int width : {3, 64, 65, 130}) {
        SCOPED_TRACE(width);
        const auto make = [width] {
            auto ds = std::make_unique<TovClient>();
            for (int i = 0; i < width; ++i)
                ds->AddField(QStringLiteral("F%1").arg(i), ftInteger);
            return ds;
        };
        // The given fields are the multiples of 3 plus the last one; with width 65 that is 0, 3,
        // …, 63 and 64.
        const auto given = [width](int i) { return i % 3 == 0 || i == width - 1; };
        auto ds = make();
        ds->CreateDataSet();
        ds->Append();
        for (int i = 0; i < width; ++i)
            if (given(i))
                ds->Fields(i)->SetAsInteger(i);
        ds->Post();
        const packet::DataPacket p = ds->Data();
        ASSERT_EQ(p.rows.size(), 1u);
        for (int i = 0; i < width; ++i)
            EXPECT_EQ(p.rows[0].notChanged.testBit(i), !given(i)) << "field " << i;
        // The flags come back from the packet as they went.
        auto copy = make();
        copy->SetData(p);
        EXPECT_EQ(copy->Data().rows[0].notChanged, p.rows[0].notChanged);
        // An edit works on its own copy of the flags: the version it replaced keeps its marks.
        copy->Edit();
        // Field 1 is never given at any of these widths, so assigning it clears exactly one flag
        // in the edited version.
        copy->Fields(1)->SetAsInteger(1);
        copy->Post();
        const packet::DataPacket edited = copy->Data();
        ASSERT_EQ(edited.rows.size(), 2u);
        // The version the edit replaced keeps the flags it came with.
        EXPECT_EQ(edited.rows[0].notChanged, p.rows[0].notChanged);
        for (int i = 0; i < width; ++i)
            EXPECT_EQ(edited.rows[1].notChanged.testBit(i), !given(i) && i != 1) << "field " << i;
    }
}

TEST(ClientPacket, PersistentFieldsMustBeInThePacket)
{
    auto source = makeItems();
    add(*source, 1, QStringLiteral("a"), 1);
    packet::DataPacket p = source->Data();

    // Without persistent fields the dataset takes the packet's fields.
    TovClient loose;
    loose.SetData(p);
    // A dataset without fields takes all three from the packet, with NAME keeping its size of 10.
    ASSERT_EQ(loose.FieldCount(), 3);
    EXPECT_EQ(loose.Fields(1)->Size(), 10);
    EXPECT_EQ(loose.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("a"));

    auto wider = makeItems(false);
    wider->AddField(QStringLiteral("EXTRA"), ftInteger);
    // A field the packet lacks stops the load with this message and leaves the dataset closed.
    EXPECT_EQ(message([&] { wider->SetData(p); }), QStringLiteral("Το πεδίο 'EXTRA' δεν βρέθηκε"));
    EXPECT_FALSE(wider->Active());

    auto mismatch = std::make_unique<TovClient>();
    mismatch->AddField(QStringLiteral("NAME"), ftDateTime);
    // A type clash on NAME also refuses the load.
    EXPECT_THROW(mismatch->SetData(p), EDatabaseError);
    EXPECT_FALSE(mismatch->Active());

    // A field the persistent list does not name is ignored.
    auto narrow = std::make_unique<TovClient>();
    // Size 5 against the packet's 10 is accepted; only the named field is loaded, and the
    // dataset's own packet holds just that field.
    narrow->AddField(QStringLiteral("name"), ftString, 5);
    narrow->SetData(p);
    EXPECT_EQ(narrow->RecordCount(), 1);
    EXPECT_EQ(narrow->Data().fields.size(), 1u);

    // A closed dataset has no packet.
    TovClient closed;
    // Data and Open both raise on a dataset that was never given fields or data.
    EXPECT_THROW(closed.Data(), EDatabaseError);
    EXPECT_THROW(closed.Open(), EDatabaseError);
}

TEST(ClientPacket, DataPostsAChangedRecordAndCancelsAnUnchangedOne)
{
    auto ds = makeItems();
    add(*ds, 1, QStringLiteral("a"), 1);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("z"));
    ds->MergeChangeLog();   // posts first
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds->Data().rows.at(0).values.at(1).toVariant().toString(), QStringLiteral("z"));
    ds->Append();
    // Data with an untouched appended record cancels it, so the packet still holds one row and the
    // state returns to dsBrowse.
    EXPECT_EQ(ds->Data().rows.size(), 1u);
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
}

TEST(ClientPacket, PostedDataLeavesTheEditInProgressAlone)
{
    auto ds = makeItems();
    add(*ds, 1, QStringLiteral("a"), 1);
    add(*ds, 2, QStringLiteral("b"), 2);
    ds->First();
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("typed"));
    // Taken while editing: the edit stays in progress, and the packet shows the posted value "a".
    const packet::DataPacket whileEditing = ds->PostedData();
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("typed"));
    ASSERT_EQ(currentRows(whileEditing).size(), 2u);
    EXPECT_EQ(currentRows(whileEditing).at(0).values.at(1).toVariant().toString(), QStringLiteral("a"));
    ds->Post();
    // Once posted, the packet is the one Data gives.
    EXPECT_EQ(ds->PostedData(), ds->Data());

    ds->Append();
    ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    // During an insert the new record is not in the posted data, and the insert continues.
    EXPECT_EQ(currentRows(ds->PostedData()).size(), 2u);
    EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
}

TEST(ClientPacket, DataStampMovesWithPostedChangesOnly)
{
    struct Step {
        const char *what;
        std::function<void(TovClient &)> run;
        bool changes;
    };
    // changes says whether the step must move DataStamp: posts, deletes, undo, merge, loading and
    // closing do; scrolls, edits and inserts in progress, cancels and filters do not.
    const Step steps[] = {
        {"scroll", [](TovClient &d) { d.Last(); }, false},
        {"edit in progress", [](TovClient &d) { d.Edit(); d.FieldByName(QStringLiteral("PRICE"))->SetAsFloat(9); }, false},
        {"post", [](TovClient &d) { d.Post(); }, true},
        {"insert in progress", [](TovClient &d) { d.Append(); d.FieldByName(QStringLiteral("ID"))->SetAsInteger(7); }, false},
        {"cancel", [](TovClient &d) { d.Cancel(); }, false},
        {"filter", [](TovClient &d) { d.SetFilter(QStringLiteral("ID = 1")); d.SetFiltered(true); d.SetFiltered(false); }, false},
        {"delete", [](TovClient &d) { d.Delete(); }, true},
        {"undo", [](TovClient &d) { d.UndoLastChange(true); }, true},
        {"merge", [](TovClient &d) { d.MergeChangeLog(); }, true},
        {"load", [](TovClient &d) { d.SetData(d.Data()); }, true},
        {"close", [](TovClient &d) { d.Close(); }, true},
    };
    auto ds = makeItems();
    add(*ds, 1, QStringLiteral("a"), 1);
    add(*ds, 2, QStringLiteral("b"), 2);
    for (const Step &step : steps) {
        const quint64 before = ds->DataStamp();
        step.run(*ds);
        EXPECT_EQ(ds->DataStamp() != before, step.changes) << step.what;
    }
    // A stamp is never given twice, even to another dataset.
    auto other = makeItems();
    EXPECT_NE(other->DataStamp(), ds->DataStamp());
}

// The posted data taken again and again while the data changes, each take building on the one
// before (and, in small parts, on parts of itself), must give the packet PostedData gives.
TEST(ClientPacket, TakesBuiltOnEarlierTakesGiveThePostedData)
{
    auto ds = makeItems(false);
    ds->AddField(QStringLiteral("NOTE"), ftMemo);
    ds->CreateDataSet();
    for (int i = 0; i < 20; ++i)
        add(*ds, i, QStringLiteral("n%1").arg(i), i);
    ds->MergeChangeLog();   // a read package: no log yet

    // Seed 7 makes every run take the same sequence of steps.
    std::mt19937 random(7);
    // pick(n) gives 0 to n-1 by remainder.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // On the first checked step both pointers are empty, so the first take starts from nothing.
    std::shared_ptr<const TPostedData> taken, older;
    for (int step = 0; step < 600; ++step) {
        // Out of 100: 0–44 edit, 45–69 add, 70–84 delete, 85–91 undo, 92–93 merge, 94–99 an edit
        // left open. On an empty dataset, an edit roll falls through to the add branch and a
        // delete roll to undo.
        const int what = pick(100);
        if (what < 45 && ds->RecordCount() > 0) {   // an edit, sometimes of the note only
            ds->First();
            ds->MoveBy(pick(ds->RecordCount()));
            ds->Edit();
            if (what % 3 == 0)
                ds->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("σ%1").arg(pick(3)));
            else
                ds->FieldByName(QStringLiteral("PRICE"))->SetAsFloat(step);
            ds->Post();
        } else if (what < 70) {
            // Even rolls append and odd rolls insert at the cursor.
            add(*ds, 100 + step, QStringLiteral("s%1").arg(step), step, what % 2 == 0);
        } else if (what < 85 && ds->RecordCount() > 0) {
            ds->First();
            ds->MoveBy(pick(ds->RecordCount()));
            ds->Delete();
        } else if (what < 92) {
            ds->UndoLastChange(false);
        } else if (what < 94) {
            ds->MergeChangeLog();
        } else {
            ds->Edit();   // left in progress: stays out
            ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("typing"));
        }
        // A take is checked only every third step, so changes pile up in between.
        if (step % 3 != 0)
            continue;
        // Read before any Cancel, so an edit in progress must be left out of it.
        const packet::DataPacket posted = ds->PostedData();
        // Cancel returns the dataset to browsing before the takes.
        if (ds->State() != TDataSetState::dsBrowse)
            ds->Cancel();
        // Now and then from an older take, or in parts of a few versions.
        const std::shared_ptr<const TPostedData> &previous = step % 7 == 0 ? older : taken;
        older = taken;
        // Every fifth step a take may hold at most 3 versions, so it can come back unfinished.
        const std::size_t limit = step % 5 == 0 ? 3 : SIZE_MAX;
        std::shared_ptr<const TPostedData> next = ds->TakePostedData(previous, limit);
        // A take is complete when its stamp equals the dataset's; until then each call continues
        // from the last take.
        while (next->DataStamp() != ds->DataStamp())
            next = ds->TakePostedData(next, limit);
        taken = std::move(next);
        ASSERT_EQ(taken->Packet(), posted) << "step " << step;
    }
}

TEST(ClientObservers, HeldBackWhileControlsAreDisabled)
{
    // Counts each of the three notifications it overrides.
    struct Counter : TDataSetObserver {
        int changed = 0, scrolled = 0, fields = 0;
        void dataSetChanged() override { ++changed; }
        void dataSetScrolled() override { ++scrolled; }
        void recordChanged(TField *) override { ++fields; }
    } counter;
    auto ds = makeItems();
    ds->AddObserver(&counter);
    add(*ds, 1, QStringLiteral("a"), 1);
    EXPECT_GT(counter.changed, 0);
    // One field notification per assigned field: ID, NAME and PRICE.
    EXPECT_EQ(counter.fields, 3);
    counter = Counter{};
    {
        // Guards nest: notifications stay held until the outer guard ends, even after the inner
        // guard has ended.
        TControlsGuard outer(*ds);
        {
            TControlsGuard inner(*ds);
            add(*ds, 2, QStringLiteral("b"), 2);
        }
        ds->First();
        EXPECT_EQ(counter.changed + counter.scrolled + counter.fields, 0);
    }
    // Ending the outer guard sends one dataSetChanged for all the held work.
    EXPECT_EQ(counter.changed, 1);
    EXPECT_FALSE(ds->ControlsDisabled());
    // An error inside the guarded work still gives the widgets back.
    counter = Counter{};
    // The guard ends during unwinding, so the controls are enabled again even though "x" cannot
    // convert for PRICE.
    EXPECT_THROW(
        {
            TControlsGuard guard(*ds);
            ds->Edit();
            ds->FieldByName(QStringLiteral("PRICE"))->SetAsString(QStringLiteral("x"));
        },
        EDatabaseError);
    EXPECT_FALSE(ds->ControlsDisabled());
    // The failed assignment sent no field notification.
    EXPECT_EQ(counter.fields, 0);
    // Cancels the edit the exception left open, then detaches the observer.
    ds->Cancel();
    ds->RemoveObserver(&counter);
}

TEST(ClientEvents, StateChangesFireThePlatformsEventsAndLeaveTheCursorThere)
{
    auto ds = makeItems();
    QStringList log;
    // The scroll events name the record the cursor stands on (or "-" for none) when they fire.
    const auto hook = [&](const char *name) {
        return [&log, name](TovClient &d) {
            QString entry = QLatin1String(name);
            if (entry.contains(QLatin1String("Scroll")))
                entry += u':' + (d.IsEmpty() ? QStringLiteral("-") : d.FieldByName(QStringLiteral("ID"))->AsString());
            log << entry;
        };
    };
    ds->BeforePost = hook("BeforePost");
    ds->AfterPost = hook("AfterPost");
    ds->BeforeCancel = hook("BeforeCancel");
    ds->AfterCancel = hook("AfterCancel");
    ds->BeforeDelete = hook("BeforeDelete");
    ds->AfterDelete = hook("AfterDelete");
    ds->BeforeScroll = hook("BeforeScroll");
    ds->AfterScroll = hook("AfterScroll");

    struct Case {
        const char *what;
        QList<qint64> records;              // posted before, in natural order; the cursor on the second
        std::function<void()> prepare;      // not logged
        std::function<void()> act;
        std::vector<const char *> expected;
        qint64 currentAfter;                // -1: empty
    };
    const auto insertNew = [&] { ds->Insert(); ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(9); };
    const auto appendNew = [&] { ds->Append(); ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(9); };
    const auto editName = [&] { ds->Edit(); ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x")); };
    // The scroll hooks record the current ID. Cancelling an insert or an append reports its scroll
    // while the new record 9 is still current, then lands on 2 after an insert and on 3 after an
    // append. A Delete during an insert acts as a cancel, and cancelling an edit fires no scroll.
    // With the ID order, a post that changes 2 to 7 fires no scroll and stays on the record.
    const Case cases[] = {
        {"cancel of an insert before the current record", {1, 2, 3}, insertNew, [&] { ds->Cancel(); },
         {"BeforeCancel", "BeforeScroll:9", "AfterCancel", "AfterScroll:2"}, 2},
        {"cancel of an append", {1, 2, 3}, appendNew, [&] { ds->Cancel(); },
         {"BeforeCancel", "BeforeScroll:9", "AfterCancel", "AfterScroll:3"}, 3},
        {"cancel of the insert of the only record", {}, insertNew, [&] { ds->Cancel(); },
         {"BeforeCancel", "BeforeScroll:9", "AfterCancel", "AfterScroll:-"}, -1},
        {"delete during an insert cancels it", {1, 2}, insertNew, [&] { ds->Delete(); },
         {"BeforeCancel", "BeforeScroll:9", "AfterCancel", "AfterScroll:2"}, 2},
        {"cancel of an edit", {1, 2, 3}, editName, [&] { ds->Cancel(); }, {"BeforeCancel", "AfterCancel"}, 2},
        {"delete of the last record", {1}, nullptr, [&] { ds->Delete(); },
         {"BeforeDelete", "BeforeScroll:1", "AfterDelete", "AfterScroll:-"}, -1},
        {"delete moves to the following record", {1, 2, 3}, nullptr, [&] { ds->Delete(); },
         {"BeforeDelete", "BeforeScroll:2", "AfterDelete", "AfterScroll:3"}, 3},
        {"post into another place of the order", {1, 2, 3},
         [&] { ds->SetIndexFieldNames(QStringLiteral("ID")); ds->SetRecNo(2); ds->Edit();
               ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(7); },
         [&] { ds->Post(); }, {"BeforePost", "AfterPost"}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The order is cleared before CreateDataSet because the last case sets an ID order, so
        // each case starts from an empty dataset in natural order.
        ds->SetIndexFieldNames(QString());
        ds->CreateDataSet();
        for (qint64 id : c.records)
            add(*ds, id, QStringLiteral("n"), 1);
        // With two or more records, the cursor starts on the second.
        if (c.records.size() > 1)
            ds->SetRecNo(2);
        if (c.prepare)
            c.prepare();
        log.clear();
        c.act();
        QStringList expected;
        for (const char *e : c.expected)
            expected << QLatin1String(e);
        EXPECT_EQ(log, expected);
        EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(ds->IsEmpty() ? -1 : ds->FieldByName(QStringLiteral("ID"))->AsInteger(), c.currentAfter);
    }
}

TEST(ClientFilter, ComesIntoForceWhenTheDatasetIsCreated)
{
    auto ds = makeItems(false);
    ds->SetFilter(QStringLiteral("ID = 1"));
    // The filter is set before CreateDataSet and applies to every record posted afterwards.
    ds->SetFiltered(true);
    ds->CreateDataSet();
    for (qint64 id : {1, 2, 3})
        add(*ds, id, QStringLiteral("n"), 1);
    EXPECT_EQ(ids(*ds), QList<qint64>{1});
    // Created again, empty, with the filter still on.
    ds->CreateDataSet();
    // CreateDataSet again empties the dataset with the filter still on, so ID 2 is posted but not
    // shown.
    add(*ds, 2, QStringLiteral("n"), 1);
    EXPECT_EQ(ds->RecordCount(), 0);

    // A filter naming no field of the dataset: the dataset does not open.
    auto other = makeItems(false);
    other->SetFilter(QStringLiteral("NOSUCH = 1"));
    other->SetFiltered(true);
    // The filter is checked at creation; with an unknown field the dataset stays closed until the
    // filter is turned off.
    EXPECT_THROW(other->CreateDataSet(), EDatabaseError);
    EXPECT_FALSE(other->Active());
    other->SetFiltered(false);
    other->CreateDataSet();
    EXPECT_TRUE(other->Active());
}

// Hostile nesting is refused before it can run out of stack; long lists of alternatives, as the
// find dialog makes them, are not nesting.
TEST(ClientFilter, DeepNestingIsRefusedLongAlternativesAreNot)
{
    auto ds = makeItems();
    for (qint64 id : {1, 2, 3})
        add(*ds, id, QStringLiteral("n"), 1);
    // repeated(piece, n) joins n copies of piece.
    const auto repeated = [](const char *piece, int times) { return QString::fromLatin1(piece).repeated(times); };
    // 150 levels of parentheses pass; 20,000 nested parentheses, signs, negations or added terms
    // are refused; 20,000 alternatives joined by or, or conditions joined by and, in one flat
    // chain pass.
    const struct {
        const char *what;
        QString text;
        bool parses;
    } cases[] = {
        {"parentheses, as deep as a real filter", repeated("(", 150) + u"ID = 2"_qs + repeated(")", 150), true},
        {"parentheses, deeper", repeated("(", 20000) + u"ID = 2"_qs + repeated(")", 20000), false},
        {"signs", u"ID = "_qs + repeated("-", 20000) + u"2"_qs, false},
        {"negations", repeated("not ", 20000) + u"ID = 2"_qs, false},
        {"a sum of many terms", u"ID = 0"_qs + repeated(" + 0", 20000), false},
        {"many alternatives", u"ID = 2"_qs + repeated(" or ID = 9", 20000), true},
        {"many conditions", u"ID = 2"_qs + repeated(" and ID <> 9", 20000), true},
    };
    // ID = 2 is in force first, and each passing text also shows only ID 2; a refused text leaves
    // the filter before it in force, so the view is {2} after every case.
    ds->SetFilter(QStringLiteral("ID = 2"));
    ds->SetFiltered(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.parses)
            ds->SetFilter(c.text);
        else
            EXPECT_THROW(ds->SetFilter(c.text), EDatabaseError);
        EXPECT_EQ(ids(*ds), QList<qint64>{2});
    }
}

TEST(ClientFilter, ATextThatDoesNotParseLeavesThePreviousFilterInForce)
{
    auto ds = makeItems();
    for (qint64 id : {1, 2, 3})
        add(*ds, id, QStringLiteral("n"), 1);
    ds->SetFilter(QStringLiteral("ID = 2"));
    ds->SetFiltered(true);
    ASSERT_EQ(ids(*ds), QList<qint64>{2});

    // An incomplete comparison, an unknown field and an unclosed quote each raise and change
    // nothing.
    for (const char *bad : {"ID = ", "NOSUCH = 1", "ID = 'x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ds->SetFilter(QLatin1String(bad)), EDatabaseError);
        EXPECT_EQ(ds->Filter(), QStringLiteral("ID = 2"));
        EXPECT_TRUE(ds->Filtered());
        EXPECT_EQ(ids(*ds), QList<qint64>{2});
    }
    // Later posts and a new order still go through the filter in force.
    add(*ds, 4, QStringLiteral("n"), 1);
    // The new record 4 and a change of order still go through ID = 2.
    ds->SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(ids(*ds), QList<qint64>{2});

    // Switched on over a text that does not parse: stays off, every record shown.
    ds->SetFiltered(false);
    ds->SetFilter(QStringLiteral("ID = "));
    // Turning the filter on over a text that does not parse raises and leaves the filter off.
    EXPECT_THROW(ds->SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(ClientIndex, TextInGreekAlphabeticalOrderWithLatinAsUsual)
{
    auto ds = makeItems(false);
    ds->AddIndex(QStringLiteral("ixNameCI"), QStringLiteral("NAME"), ixCaseInsensitive);
    ds->AddIndex(QStringLiteral("ixNameDesc"), QStringLiteral("NAME"), ixDescending);
    ds->CreateDataSet();
    // Seventeen names with IDs given from 1 in this order, so Αβγ is 4 and its duplicate is 12.
    const char *names[] = {"Ωρα", "Όργανο", "Έλεγχος", "Αβγ", "άλφα", "αλφα", "ΑΛΦΑ", "ελιά", "Zeta", "alpha",
                           "Beta", "Αβγ", "σοφός", "σοφοσ", "Ίσως", "ιδέα", "ϊδιο"};
    qint64 id = 0;
    for (const char *n : names)
        add(*ds, ++id, QString::fromUtf8(n), 1);
    const auto order = [&] {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("NAME"))->AsString() + u'/' + ds->FieldByName(QStringLiteral("ID"))->AsString();
        return out.join(u' ');
    };
    // Equal keys keep the order the records came in (the two "Αβγ"); within a letter, unaccented
    // before accented and lower before upper case.
    ds->SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(order(), QString::fromUtf8("alpha/10 Beta/11 Zeta/9 Αβγ/4 Αβγ/12 αλφα/6 ΑΛΦΑ/7 άλφα/5 Έλεγχος/3 "
                                         "ελιά/8 ιδέα/16 ϊδιο/17 Ίσως/15 Όργανο/2 σοφοσ/14 σοφός/13 Ωρα/1"));
    // The case-insensitive index gives the same order for these names.
    ds->SetIndexName(QStringLiteral("ixNameCI"));
    EXPECT_EQ(order(), QString::fromUtf8("alpha/10 Beta/11 Zeta/9 Αβγ/4 Αβγ/12 αλφα/6 ΑΛΦΑ/7 άλφα/5 Έλεγχος/3 "
                                         "ελιά/8 ιδέα/16 ϊδιο/17 Ίσως/15 Όργανο/2 σοφοσ/14 σοφός/13 Ωρα/1"));
    // Descending turns the letters round, not the natural order of equal texts.
    ds->SetIndexName(QStringLiteral("ixNameDesc"));
    EXPECT_EQ(order(), QString::fromUtf8("Ωρα/1 σοφός/13 σοφοσ/14 Όργανο/2 Ίσως/15 ϊδιο/17 ιδέα/16 ελιά/8 "
                                         "Έλεγχος/3 άλφα/5 ΑΛΦΑ/7 αλφα/6 Αβγ/4 Αβγ/12 Zeta/9 Beta/11 alpha/10"));

    // A record posted later lands at its place; a search through the index finds by the same order.
    ds->SetIndexFieldNames(QStringLiteral("NAME"));
    // Ένα sorts after Έλεγχος and ελιά (λ before ν) and before ιδέα, so it is the 11th record.
    add(*ds, 18, QString::fromUtf8("Ένα"), 1);
    EXPECT_TRUE(ds->Locate(QStringLiteral("NAME"), QString::fromUtf8("Ένα"), 0));
    EXPECT_EQ(ds->RecNo(), 11);
    EXPECT_TRUE(ds->Locate(QStringLiteral("NAME"), QString::fromUtf8("Όργανο"), 0));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    // Without accents and in lower case, οργανο is not found through the case-sensitive current
    // order.
    EXPECT_FALSE(ds->Locate(QStringLiteral("NAME"), QString::fromUtf8("οργανο"), 0));
    ds->SetIndexFieldNames(QString());
    EXPECT_TRUE(ds->Locate(QStringLiteral("NAME"), QString::fromUtf8("όργανο"), loCaseInsensitive));   // through ixNameCI
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    EXPECT_EQ(ds->IndexName(), QString());

    // An edited value moves to its new place.
    ds->SetIndexFieldNames(QStringLiteral("NAME"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("NAME"), QString::fromUtf8("Ωρα"), 0));
    ds->Edit();
    // Άλμα sorts after the two Αβγ (β before λ) and before αλφα (μ before φ on the third letter),
    // so the record moves from last to sixth.
    ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf8("Άλμα"));
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 6);
}
