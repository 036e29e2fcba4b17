/*
 * Tests for ApplyFilterCriteria and FilterText against a five-line supplier catalogue. They cover
 * start, anywhere and exact matching, case sensitivity, negation, "or" and "and", null, the %
 * wildcard, numeric tolerance, ranges over text and numbers, and bad numbers. Each test creates
 * the data modules in SetUp and destroys them in TearDown. found applies the criteria with ',' as
 * the decimal separator, then walks the filtered view and returns the codes sorted, so the view's
 * order never matters.
 */
#include "BriefData.h"
#include "DataModules.h"
#include "Errors.h"
#include "FilterCriteria.h"
#include "SupplCatalogue.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FilterCriteria : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must come first, because catalogue() dereferences DmBrief.
        CreateDataModules();
        LoadSupplData(catalogue(), {});
        // Inserted before each other: the view lists them bottom up.
        for (const char *line : {"NULLDESC\t\t7", "X9\tΓΆΝΤΙΑ latex\t10,00001", "A2\tγάντια νιτριλίου\t2,5",
                                 "A1\tΓάντια latex\t1,25", "B1\tΣύριγγα 'O'\t10"})
            AddSupplDataLine(QString::fromUtf8(line), catalogue(), u',');
    }
    void TearDown() override { DestroyDataModules(); }

    TovClient &catalogue() { return *DmBrief->cdsSupplData; }

    // The codes are sorted, so expected lists compare equal whatever order the filtered view uses.
    QStringList found(const TFilterCriteria &criteria)
    {
        ApplyFilterCriteria(catalogue(), criteria, u',');
        QStringList codes;
        for (catalogue().First(); !catalogue().Eof(); catalogue().Next())
            codes << catalogue().FieldByName(u"CodeEidosSuppl"_s)->AsString();
        codes.sort();
        return codes;
    }
};

TEST_F(FilterCriteria, SearchByValue)
{
    struct Case {
        const char *name;
        QString field, value;
        TMatchType match;
        bool caseSensitive, nonMatching;
        QStringList codes;
    };
    const QString d = u"DescEidosSuppl"_s, p = u"Price"_s, c = u"CodeEidosSuppl"_s;
    using enum TMatchType;
    const Case cases[] = {
        {"from the start", d, u"γάντια"_s, mtStart, false, false, {u"A1"_s, u"A2"_s, u"X9"_s}},
        {"from the start, case counts", d, u"Γάντια"_s, mtStart, true, false, {u"A1"_s}},
        {"anywhere", d, u"latex"_s, mtAnywhere, false, false, {u"A1"_s, u"X9"_s}},
        {"exact", d, u"γάντια latex"_s, mtExact, false, false, {u"A1"_s, u"X9"_s}},
        {"exact, case counts", d, u"Γάντια latex"_s, mtExact, true, false, {u"A1"_s}},
        {"exact needs the whole value", d, u"γάντια"_s, mtExact, false, false, {}},
        {"non-matching", c, u"A"_s, mtStart, false, true, {u"B1"_s, u"NULLDESC"_s, u"X9"_s}},
        {"or", c, u"A1 or B1"_s, mtExact, false, false, {u"A1"_s, u"B1"_s}},
        {"and", d, u"γάντια and latex"_s, mtAnywhere, false, false, {u"A1"_s, u"X9"_s}},
        {"null finds the empty description", d, u"null"_s, mtStart, false, false, {u"NULLDESC"_s}},
        {"a quote is part of the value", d, u"Σύριγγα 'O'"_s, mtExact, false, false, {u"B1"_s}},
        {"% is the wildcard", d, u"Γ%latex"_s, mtStart, false, false, {u"A1"_s, u"X9"_s}},
        {"numbers within 0.0001", p, u"10"_s, mtStart, false, false, {u"B1"_s, u"X9"_s}},
        {"numbers in the regional form", p, u"2,5"_s, mtExact, false, false, {u"A2"_s}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TFilterCriteria criteria;
        criteria.CaseSensitive = k.caseSensitive;
        // Of returns the one criterion kept for a field. A later call with the same name in
        // another case returns the same entry, as the size check of two fields in the range test
        // shows.
        TFieldCriterion &one = criteria.Of(k.field);
        one.Value = k.value;
        one.Match = k.match;
        one.NonMatching = k.nonMatching;
        // On failure the filter text built from the criteria is printed.
        EXPECT_EQ(found(criteria), k.codes) << FilterText(catalogue(), criteria, u',').toStdString();
    }
}

TEST_F(FilterCriteria, SearchByRangeAndOverSeveralFields)
{
    TFilterCriteria criteria;
    // MinValue 2,5 is inclusive: A2 at 2,5 stays, A1 at 1,25 goes. With MaxValue 10, X9 at
    // 10,00001 still passes, by the 0.0001 tolerance; with 9,99, both B1 and X9 drop out.
    TFieldCriterion &price = criteria.Of(u"Price"_s);
    price.ByRange = true;
    price.MinValue = u"2,5"_s;
    EXPECT_EQ(found(criteria), (QStringList{u"A2"_s, u"B1"_s, u"NULLDESC"_s, u"X9"_s}));
    price.MaxValue = u"10"_s;
    EXPECT_EQ(found(criteria), (QStringList{u"A2"_s, u"B1"_s, u"NULLDESC"_s, u"X9"_s}));
    price.MaxValue = u"9,99"_s;
    EXPECT_EQ(found(criteria), (QStringList{u"A2"_s, u"NULLDESC"_s}));
    // A lower-case field name and value still match. Combined with the price range, only A2
    // qualifies, since A1 is below 2,5.
    criteria.Of(u"codeeidossuppl"_s).Value = u"a"_s;
    EXPECT_EQ(criteria.Fields.size(), 2u);
    EXPECT_EQ(found(criteria), QStringList{u"A2"_s});

    TFilterCriteria text;
    TFieldCriterion &code = text.Of(u"CodeEidosSuppl"_s);
    // Text ranges are inclusive at both ends: A2 and B1 pass, while NULLDESC and X9 sort after B1.
    code.ByRange = true;
    code.MinValue = u"A2"_s;
    code.MaxValue = u"B1"_s;
    EXPECT_EQ(found(text), (QStringList{u"A2"_s, u"B1"_s}));
}

TEST_F(FilterCriteria, NoCriteriaNoFilterAndABadNumberIsAnError)
{
    TFilterCriteria criteria;
    // Of alone adds an entry but sets no value, so the criteria stay empty and the catalogue is
    // left unfiltered.
    criteria.Of(u"Price"_s);   // a field looked at but left empty
    EXPECT_TRUE(criteria.IsEmpty());
    EXPECT_EQ(found(criteria).size(), 5);
    EXPECT_FALSE(catalogue().Filtered());

    // Both "abc" and "1.5" are refused, because the decimal separator passed is ','.
    criteria.Of(u"Price"_s).Value = u"abc"_s;
    EXPECT_THROW(FilterText(catalogue(), criteria, u','), EDatabaseError);
    criteria.Of(u"Price"_s).Value = u"1.5"_s;
    EXPECT_THROW(FilterText(catalogue(), criteria, u','), EDatabaseError);
}

} // namespace
