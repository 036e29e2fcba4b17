// The tools above the offer lines: alternative lines, the components view and the agency filter.

#include "BriefData.h"
#include "DataModules.h"
#include "LineTools.h"
#include "uDmPromLookup.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Values = std::initializer_list<std::pair<QString, QVariant>>;

// Each test gets fresh data modules. SetUp builds them and TearDown destroys them, so brief and
// lookups point into objects that live for one test only.
class LineTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must run first: brief and lookups are read from the module globals it fills, and
        // every dataset below belongs to them.
        CreateDataModules();
        brief = DmBrief;
        lookups = dmPromLookup;
        // The offer lines, header, components and spare parts start open and empty. The agency
        // lookup is not created here; the test that uses it creates it.
        lines().CreateDataSet();
        brief->cdsProsforesM->CreateDataSet();
        brief->cdsProsfEidhExa->CreateDataSet();
        brief->cdsProsfEidhAntal->CreateDataSet();
    }
    void TearDown() override { DestroyDataModules(); }

    TovClient &lines() { return *brief->cdsProsforesD; }
    static QVariant value(TovClient &ds, const QString &field) { return ds.FieldByName(field)->AsVariant(); }
    // Fields are set in the listed order. If a field refuses its value, the exception leaves the
    // earlier fields set and the record still in edit or insert.
    static void set(TovClient &ds, Values values)
    {
        for (const auto &[name, v] : values)
            ds.FieldByName(name)->SetAsVariant(v);
    }
    // A line as the tender reading makes it.
    void addLine(Values values)
    {
        lines().Insert();
        set(lines(), values);
        lines().Post();
    }
    void header(int forceExart)
    {
        TovClient &m = *brief->cdsProsforesM;
        // One header record. FORCE_EXART is the flag ShowComponentsView checks, and the components
        // tests vary it.
        m.Append();
        set(m, {{u"FORCE_SYNTHETA"_s, 1}, {u"FORCE_EXART"_s, forceExart}});
        m.Post();
    }
    // A component of the current offer line; its key comes from the new-record rule.
    QVariant addComponent(const QString &description)
    {
        TovClient &c = *brief->cdsProsfEidhExa;
        c.Append();
        set(c, {{u"EIDOS_DESC"_s, description}});
        c.Post();
        return value(c, u"RECSN"_s);
    }

    // The data modules own these pointers, and TearDown frees them.
    TDmBrief *brief = nullptr;
    TdmPromLookup *lookups = nullptr;
};

// The office's data and the supplier's quantity, unit, factories and country of a line.
const Values kCopied = {
    {u"EIDOSREC_SN"_s, 501},          {u"EIDOS_CODIKOS_PROM"_s, u"Π-17"_s}, {u"NOMISMA"_s, 2},
    {u"MONADA_METRHSHS"_s, 3},        {u"WEIGHT"_s, 40},                    {u"PROSFORASN"_s, 77},
    {u"ACCEPTED"_s, 1},               {u"EIDOS_POSOTHTA"_s, 120},           {u"EIDOS_TECHICAL"_s, u"Χάλυβας"_s},
    {u"SUPPL_POSOTHTA"_s, 7},         {u"SUPPL_MONADA_METRHSHS"_s, u"κιβ."_s},
    {u"RELATION_MONADA_PROM"_s, 0.5}, {u"DESCMM"_s, u"τεμ."_s},             {u"DESCEIDOSPROMOF"_s, u"Βίδες"_s},
    {u"FACTORY_1"_s, u"Α"_s},         {u"FACTORY_2"_s, u"Β"_s},             {u"FACTORY_3"_s, u"Γ"_s},
    {u"COUNTRY_MADE"_s, u"Ελλάδα"_s}, {u"codeaa"_s, 4},
};

// The supplier's own prices and texts, which an alternative does not take over.
const Values kNotCopied = {
    {u"RECSN"_s, -12345678},         {u"EIDOS_CODIKOS_SUPPLIER"_s, u"S-1"_s},
    {u"DESCEIDOSSUPPL"_s, u"Βίδα"_s}, {u"EIDOS_PRICE_PROM"_s, 12.5},
    {u"EIDOS_HAS_FPA"_s, 24},        {u"PROM_TEXNIKH"_s, u"Ανοξείδωτη"_s},
    {u"EIDOS_KRATHSEIS"_s, 3},       {u"supplcodeaa"_s, 1},
};

} // namespace

TEST_F(LineTools, AlternativeCopiesTheOfficeDataAndQuantitiesButNoneOfTheSuppliersOwn)
{
    addLine(kCopied);
    // kNotCopied is set by a later edit, so the source line carries the supplier's own values that
    // the alternative must leave out.
    lines().Edit();
    set(lines(), kNotCopied);
    lines().Post();
    // Precondition: the line has a nonzero EIDOS_PRICE, so the zero checked below shows the
    // alternative did not take it over.
    ASSERT_DOUBLE_EQ(value(lines(), u"EIDOS_PRICE"_s).toDouble(), 25.0);

    // This copies the current line into a new record and posts it, which the browse state and the
    // count of 2 confirm.
    InsertAlternativeLine(*brief);

    EXPECT_EQ(lines().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(lines().RecordCount(), 2);
    for (const auto &[field, expected] : kCopied)
        EXPECT_EQ(value(lines(), field), expected) << field.toStdString();
    // The alternative gets the number 999 instead of the source's supplcodeaa 1.
    EXPECT_EQ(value(lines(), u"supplcodeaa"_s), QVariant(999));
    for (const char16_t *field : {u"RECSN", u"EIDOS_CODIKOS_SUPPLIER", u"DESCEIDOSSUPPL", u"EIDOS_HAS_FPA",
                                  u"PROM_TEXNIKH", u"EIDOS_KRATHSEIS"})
        EXPECT_TRUE(lines().FieldByName(QString::fromUtf16(field))->IsNull()) << QString::fromUtf16(field).toStdString();
    // The supplier's prices come back as zero, not null, unlike the fields checked just above.
    EXPECT_DOUBLE_EQ(value(lines(), u"EIDOS_PRICE_PROM"_s).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(value(lines(), u"EIDOS_PRICE"_s).toDouble(), 0.0);
    // The conversion ran as the quantity and relation were set: 7 × 0.5 rounds to the even 4.
    EXPECT_EQ(value(lines(), u"SUPPL_POSOT_SAMEMM"_s), QVariant(4));
    // The post made the tender's fields read-only again.
    EXPECT_TRUE(lines().FieldByName(u"EIDOS_CODIKOS_PROM"_s)->ReadOnly());

    // It sorts after the item's numbered line until the numbering gives it 2.
    lines().First();
    // The source keeps supplcodeaa 1 from kNotCopied, so before renumbering the order is 1, then
    // 999.
    EXPECT_EQ(value(lines(), u"supplcodeaa"_s), QVariant(1));
    brief->RenumberLines();
    lines().Last();
    EXPECT_EQ(value(lines(), u"supplcodeaa"_s), QVariant(2));
    // Renumbering gives the alternative a line number but no key: RECSN stays null.
    EXPECT_TRUE(lines().FieldByName(u"RECSN"_s)->IsNull());
}

TEST_F(LineTools, AlternativeOfAnAlternativeCopiesTheCurrentLine)
{
    addLine({{u"codeaa"_s, 1}, {u"supplcodeaa"_s, 1}, {u"EIDOSREC_SN"_s, 10}, {u"FACTORY_1"_s, u"Α"_s}});
    addLine({{u"codeaa"_s, 2}, {u"supplcodeaa"_s, 1}, {u"EIDOSREC_SN"_s, 20}, {u"FACTORY_1"_s, u"Β"_s}});
    // The cursor is on the second line, so the first alternative copies item 20 and factory Β, not
    // the first line's values.
    ASSERT_TRUE(lines().Locate(u"codeaa"_s, 2));
    InsertAlternativeLine(*brief);
    // The alternative changes its own factory and is copied in turn.
    lines().Edit();
    set(lines(), {{u"FACTORY_1"_s, u"Γ"_s}, {u"SUPPL_POSOTHTA"_s, 5}});
    lines().Post();
    // The cursor is now on the edited alternative, so this copy takes its factory Γ, quantity 5
    // and the 999 number.
    InsertAlternativeLine(*brief);

    QStringList layout;
    for (lines().First(); !lines().Eof(); lines().Next())
        layout << u"%1/%2/%3/%4/%5"_s.arg(value(lines(), u"codeaa"_s).toString(),
                                          value(lines(), u"supplcodeaa"_s).toString(),
                                          value(lines(), u"EIDOSREC_SN"_s).toString(),
                                          value(lines(), u"FACTORY_1"_s).toString(),
                                          value(lines(), u"SUPPL_POSOTHTA"_s).toString());
    // The expected order is the two originals unchanged, then the edited alternative and its
    // identical copy. The originals have no supplier quantity, so their last part is empty.
    EXPECT_EQ(layout, (QStringList{u"1/1/10/Α/"_s, u"2/1/20/Β/"_s, u"2/999/20/Γ/5"_s, u"2/999/20/Γ/5"_s}));
}

TEST_F(LineTools, RefusedValueLeavesTheAlternativeInInsertWithTheValuesSetSoFar)
{
    addLine(kCopied);
    // DESCMM comes thirteenth; everything before it is set, nothing after it.
    lines().FieldByName(u"DESCMM"_s)->SetReadOnly(true);
    // The throw comes from the refused DESCMM before any Post, so the new record is never posted.
    EXPECT_THROW(InsertAlternativeLine(*brief), std::exception);

    // The record stays in insert and keeps what was copied before the refusal: EIDOSREC_SN first,
    // RELATION_MONADA_PROM twelfth.
    EXPECT_EQ(lines().State(), TDataSetState::dsInsert);
    EXPECT_EQ(value(lines(), u"EIDOSREC_SN"_s), QVariant(501));
    EXPECT_EQ(value(lines(), u"RELATION_MONADA_PROM"_s), QVariant(0.5));
    EXPECT_TRUE(lines().FieldByName(u"DESCMM"_s)->IsNull());
    // codeaa comes after DESCMM in the copy order, so it was never reached.
    EXPECT_TRUE(lines().FieldByName(u"codeaa"_s)->IsNull());
    // The user may cancel it; the offer keeps its one line.
    lines().Cancel();
    EXPECT_EQ(lines().RecordCount(), 1);
}

// Records what the view was asked, and may refuse the first step.
struct FakeView : TComponentsView {
    // created is bumped by each test's open callback, not by the view. prepared and shown count
    // the calls ShowComponentsView makes.
    int created = 0, prepared = 0, shown = 0;
    bool failPreparing = false;
    // Throwing here lets a test see what ShowComponentsView does when preparing fails.
    void SetEditableParts() override
    {
        ++prepared;
        if (failPreparing)
            throw std::runtime_error("refused");
    }
    void ShowView() override { ++shown; }
};

TEST_F(LineTools, ComponentsViewOnlyWhenTheTenderAllowsIt)
{
    addLine({{u"codeaa"_s, 1}, {u"supplcodeaa"_s, 1}, {u"EIDOSREC_SN"_s, 10}, {u"RECSN"_s, -20000000}});
    FakeView view;
    // The factory the view is opened through. Its call count shows whether the view was opened at
    // all.
    const auto open = [&]() -> TComponentsView & {
        ++view.created;
        return view;
    };
    // Zero, two and null must all keep the view closed; only 1, set after the loop, opens it.
    for (const QVariant &flag : {QVariant(0), QVariant(2), QVariant()}) {
        // Closing and recreating empties the header, so header(0) leaves exactly one record for
        // the flag to be set on.
        brief->cdsProsforesM->Close();
        brief->cdsProsforesM->CreateDataSet();
        header(0);
        brief->cdsProsforesM->Edit();
        brief->cdsProsforesM->FieldByName(u"FORCE_EXART"_s)->SetAsVariant(flag);
        brief->cdsProsforesM->Post();
        ShowComponentsView(*brief, open);
        EXPECT_EQ(view.created, 0) << flag.toString().toStdString();
    }
    brief->cdsProsforesM->Edit();
    brief->cdsProsforesM->FieldByName(u"FORCE_EXART"_s)->SetAsInteger(1);
    brief->cdsProsforesM->Post();
    ShowComponentsView(*brief, open);
    // With the flag at 1, the view is opened, prepared and shown exactly once.
    EXPECT_EQ(view.created, 1);
    EXPECT_EQ(view.prepared, 1);
    EXPECT_EQ(view.shown, 1);
}

TEST_F(LineTools, ComponentsFollowTheLineAndSparePartsTheComponent)
{
    header(1);
    addLine({{u"codeaa"_s, 1}, {u"supplcodeaa"_s, 1}, {u"EIDOSREC_SN"_s, 10}, {u"RECSN"_s, -20000000}});
    const QVariant first = addComponent(u"Κινητήρας"_s);
    addComponent(u"Αντλία"_s);
    addLine({{u"codeaa"_s, 2}, {u"supplcodeaa"_s, 1}, {u"EIDOSREC_SN"_s, 20}, {u"RECSN"_s, -30000000}});

    FakeView view;
    const auto open = [&]() -> TComponentsView & { return view; };
    TovClient &components = *brief->cdsProsfEidhExa;
    TovClient &spareParts = *brief->cdsProsfEidhAntal;

    ASSERT_TRUE(lines().Locate(u"codeaa"_s, 1));
    ShowComponentsView(*brief, open);
    // The component filter pairs the line's RECSN with its item number, here -20000000 and 10.
    EXPECT_EQ(components.Filter(), u"master_sn = -20000000 and eidosrec_sn = 10"_s);
    EXPECT_TRUE(components.Filtered());
    EXPECT_EQ(components.RecordCount(), 2);
    // After filtering, the cursor is on the first component, and its key feeds the spare-parts
    // filter.
    EXPECT_EQ(value(components, u"RECSN"_s), first);
    // Spare parts follow that component's RECSN and the line's item number, under field names that
    // differ from the component filter's.
    EXPECT_EQ(spareParts.Filter(), u"exart_sn = "_s + first.toString() + u" and eidosrecsn = 10"_s);
    EXPECT_TRUE(spareParts.Filtered());

    // A line without components shows no component and no spare part.
    ASSERT_TRUE(lines().Locate(u"codeaa"_s, 2));
    ShowComponentsView(*brief, open);
    EXPECT_EQ(components.Filter(), u"master_sn = -30000000 and eidosrec_sn = 20"_s);
    EXPECT_EQ(components.RecordCount(), 0);
    // With no component, both values become -1 with spaces around them, so no spare part matches.
    EXPECT_EQ(spareParts.Filter(), u"exart_sn =  -1  and eidosrecsn =  -1 "_s);
    // The view is shown on both calls, even when it has nothing to list.
    EXPECT_EQ(view.shown, 2);

    // An alternative line has no key of its own: it shows nothing rather than a broken filter.
    InsertAlternativeLine(*brief);
    ShowComponentsView(*brief, open);
    // The alternative's null RECSN becomes the -1 placeholder, while its copied item number 20
    // stays.
    EXPECT_EQ(components.Filter(), u"master_sn =  -1  and eidosrec_sn = 20"_s);
    EXPECT_EQ(components.RecordCount(), 0);
}

TEST_F(LineTools, ComponentsViewIsShownBeforeItsErrorIsRaised)
{
    header(1);
    addLine({{u"codeaa"_s, 1}, {u"supplcodeaa"_s, 1}, {u"EIDOSREC_SN"_s, 10}, {u"RECSN"_s, -20000000}});
    FakeView view;
    view.failPreparing = true;
    // The view must be shown before the exception from SetEditableParts leaves ShowComponentsView,
    // as shown being 1 checks.
    EXPECT_THROW(ShowComponentsView(*brief, [&]() -> TComponentsView & { return view; }), std::runtime_error);
    EXPECT_EQ(view.shown, 1);
}

TEST_F(LineTools, AgencyLinesFollowTheItemAndIgnoreErrors)
{
    // The agency lookup belongs to the lookup module, and SetUp does not create it, so this test
    // does.
    TovClient &agencies = *lookups->cdsLkpPerHospDiagLines;
    agencies.CreateDataSet();
    // Two rows for item 10 and one for item 20, so the record counts below tell the two filters
    // apart.
    for (const auto &[store, item] : {std::pair{u"Αποθήκη Α"_s, 10}, {u"Αποθήκη Β"_s, 10}, {u"Αποθήκη Γ"_s, 20}}) {
        agencies.Append();
        set(agencies, {{u"STORE_NAME"_s, store}, {u"EIDOSRECSN"_s, item}, {u"EIDOS_POSOTHTA"_s, 5.0}});
        agencies.Post();
    }
    addLine({{u"codeaa"_s, 1}, {u"supplcodeaa"_s, 1}, {u"EIDOSREC_SN"_s, 10}});
    addLine({{u"codeaa"_s, 2}, {u"supplcodeaa"_s, 1}, {u"EIDOSREC_SN"_s, 20}});
    // The third line has no EIDOSREC_SN, which is the case checked at the end.
    addLine({{u"codeaa"_s, 3}, {u"supplcodeaa"_s, 1}});

    ASSERT_TRUE(lines().Locate(u"codeaa"_s, 1));
    // The agencies are filtered by the current line's EIDOSREC_SN.
    FilterAgencyLines(*brief, *lookups);
    EXPECT_EQ(agencies.Filter(), u"EIDOSRECSN = 10"_s);
    EXPECT_TRUE(agencies.Filtered());
    EXPECT_EQ(agencies.RecordCount(), 2);

    ASSERT_TRUE(lines().Locate(u"codeaa"_s, 2));
    FilterAgencyLines(*brief, *lookups);
    EXPECT_EQ(agencies.RecordCount(), 1);

    // A line without an item gives a filter that cannot be read: nothing is raised and the
    // dataset keeps the filter it had, consistent with its view.
    ASSERT_TRUE(lines().Locate(u"codeaa"_s, 3));
    EXPECT_NO_THROW(FilterAgencyLines(*brief, *lookups));
    EXPECT_EQ(agencies.Filter(), u"EIDOSRECSN = 20"_s);
    EXPECT_EQ(agencies.RecordCount(), 1);
}
