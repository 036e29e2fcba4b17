// Rules of the supplier and its documents.

#include "ModelFixture.h"

#include <unordered_set>

namespace {

// Text of the EDatabaseError that the model raises when the supplier table ends up with no
// supplier; the tests compare it exactly, so it must match the model's message character for
// character.
const QString kMissingData = u"Παρακαλώ συμπληρώστε όλα τα υποχρεωτικά στοιχεία στην καρτέλα \"Συμμετέχοντες\""_s;

class SupplierRules : public ModelTest {
protected:
    // Fills the required-papers lookup with three papers, two in category 1 and one in category 2,
    // before the document and supplier datasets are created, so every supplier inserted later gets
    // one document per paper.
    void SetUp() override
    {
        ModelTest::SetUp();
        TovClient &papers = *lookup->cdsPapers;
        papers.CreateDataSet();
        appendRecord(papers, {{u"CATEGORY"_s, 2}, {u"TITLE"_s, u"Εγγυητική συμμετοχής"_s}});
        appendRecord(papers, {{u"CATEGORY"_s, 1}, {u"TITLE"_s, u"Φορολογική ενημερότητα"_s}});
        appendRecord(papers, {{u"CATEGORY"_s, 1}, {u"TITLE"_s, u"Ασφαλιστική ενημερότητα"_s}});
        docs().CreateDataSet();
        suppliers().CreateDataSet();
    }
    TovClient &suppliers() { return *brief->cdsSupplier; }
    TovClient &docs() { return *brief->cdsProsfPapers; }

    // Takes the list by copy and returns it sorted, because visibleDocs keeps the model's order,
    // which is fixed only between categories.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // "category:title:afm" of the visible documents, in their order.
    QStringList visibleDocs()
    {
        // Walks the filtered documents from First to Eof, so it leaves the document cursor past
        // the last row.
        QStringList out;
        for (docs().First(); !docs().Eof(); docs().Next())
            out << u"%1:%2:%3"_s.arg(value(docs(), u"CATEGORY"_s).toString(), value(docs(), u"TITLE"_s).toString(),
                                     value(docs(), u"SUPPLIER_AFM"_s).toString());
        return out;
    }

    // An empty QVariant leaves the number unfilled; the returned RECSN is the key the model set on
    // the row during Insert.
    qint64 addSupplier(QVariant afm)
    {
        suppliers().Insert();
        setFields(suppliers(), {{u"SUPPLIER_NAME"_s, u"Ιατρικά Είδη ΑΕ"_s}, {u"SUPPLIER_AFM"_s, afm}});
        suppliers().Post();
        return value(suppliers(), u"RECSN"_s).toLongLong();
    }

    // Edits whichever supplier is current, which in the tests is the one addSupplier just posted.
    void changeAfm(const QVariant &afm)
    {
        suppliers().Edit();
        setFields(suppliers(), {{u"SUPPLIER_AFM"_s, afm}});
        suppliers().Post();
    }
};

} // namespace

TEST_F(SupplierRules, NewSupplierGetsAKeyAndOneDocumentPerRequiredPaper)
{
    suppliers().Insert();
    const qint64 key = value(suppliers(), u"RECSN"_s).toLongLong();
    // Keys fall in 100..10'000'099, as SupplierKeysAreNeverRepeated also checks.
    EXPECT_GE(key, 100);
    EXPECT_LE(key, 10'000'099);
    // Insert alone, before any Post, already switches the documents' filter to the new key and
    // creates them with the number -1.
    EXPECT_EQ(docs().Filter(), u"recsn = %1"_s.arg(key));
    EXPECT_TRUE(docs().Filtered());
    // Ordered by category; within a category the order is not fixed.
    EXPECT_EQ(sorted(visibleDocs()), (QStringList{u"1:Ασφαλιστική ενημερότητα:-1"_s, u"1:Φορολογική ενημερότητα:-1"_s,
                                                  u"2:Εγγυητική συμμετοχής:-1"_s}));
    setFields(suppliers(), {{u"SUPPLIER_AFM"_s, u"099999999"_s}});
    suppliers().Post();
    EXPECT_EQ(sorted(visibleDocs()), (QStringList{u"1:Ασφαλιστική ενημερότητα:099999999"_s,
                                                  u"1:Φορολογική ενημερότητα:099999999"_s,
                                                  u"2:Εγγυητική συμμετοχής:099999999"_s}));
}

TEST_F(SupplierRules, TaxNumberReachesTheDocumentsThatCarryIt)
{
    struct Case {
        const char *name;
        QVariant first, second;     // number at the insert, then after an edit
        QString handAfm;            // a document of the same supplier with its own number
        QStringList afterSecond;    // numbers of the visible documents, in order
        int changedDocs;            // document versions the second post made
    };
    // In "first number goes everywhere" the number was unfilled, so the post writes it to all four
    // documents, the hand-made X included, making 4 changes. In "changed number" only the three
    // that carry 111111111 get 222222222 and X is left alone, making 3 changes.
    const Case cases[] = {
        {"never filled in", {}, {}, u"X"_s, {u"-1"_s, u"-1"_s, u"-1"_s, u"X"_s}, 0},
        {"first number goes everywhere", {}, u"111111111"_s, u"X"_s,
         {u"111111111"_s, u"111111111"_s, u"111111111"_s, u"111111111"_s}, 4},
        {"changed number replaces only the old one", u"111111111"_s, u"222222222"_s, u"X"_s,
         {u"222222222"_s, u"222222222"_s, u"222222222"_s, u"X"_s}, 3},
        {"same number touches nothing", u"111111111"_s, u"111111111"_s, u"X"_s,
         {u"111111111"_s, u"111111111"_s, u"111111111"_s, u"X"_s}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh datasets for each case, so keys and change logs from earlier cases do not carry
        // over.
        docs().CreateDataSet();
        suppliers().CreateDataSet();
        const qint64 key = addSupplier(c.first);
        appendRecord(docs(), {{u"CATEGORY"_s, 9}, {u"RECSN"_s, key}, {u"SUPPLIER_AFM"_s, c.handAfm}});
        // Clears the change log so that ChangeCount afterwards counts only the versions made by
        // changeAfm's post.
        docs().MergeChangeLog();
        changeAfm(c.second);
        QStringList numbers;
        for (const QString &line : visibleDocs())
            numbers << line.section(u':', 2);
        EXPECT_EQ(numbers, c.afterSecond);
        EXPECT_EQ(docs().ChangeCount(), c.changedDocs);
    }
}

TEST_F(SupplierRules, DocumentsFollowTheCurrentSupplier)
{
    const qint64 first = addSupplier(u"111111111"_s);
    const qint64 second = addSupplier(u"222222222"_s);
    ASSERT_NE(first, second);
    suppliers().First();
    const qint64 current = value(suppliers(), u"RECSN"_s).toLongLong();
    EXPECT_EQ(docs().Filter(), u"recsn = %1"_s.arg(current));
    // Three documents, one per required paper; the other supplier's three are filtered out.
    EXPECT_EQ(docs().RecordCount(), 3);
    // Which supplier First lands on is not fixed, so the expected number follows the current key.
    const QString afm = current == first ? u"111111111"_s : u"222222222"_s;
    for (const QString &line : visibleDocs())
        EXPECT_EQ(line.section(u':', 2), afm);
}

TEST_F(SupplierRules, DeletingTheOnlySupplierDeletesItsDocumentsThenAsksForTheData)
{
    addSupplier(u"111111111"_s);
    // With no RECSN the record does not match the recsn filter, so the visible count stays at the
    // supplier's 3.
    appendRecord(docs(), {{u"CATEGORY"_s, 5}});   // by hand, without RECSN: hidden from now on
    EXPECT_EQ(docs().RecordCount(), 3);
    try {
        suppliers().Delete();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), kMissingData);
    }
    // The delete has gone through even though the error is raised after it; with the filter off,
    // only the record made by hand is left.
    EXPECT_EQ(suppliers().RecordCount(), 0);
    docs().SetFiltered(false);
    EXPECT_EQ(docs().RecordCount(), 1);
}

TEST_F(SupplierRules, AfterPostOnEmptySuppliersAsksForTheData)
{
    try {
        brief->cdsSupplierAfterPost(suppliers());
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), kMissingData);
    }
}

TEST_F(SupplierRules, NoRequiredPapersNoDocuments)
{
    // With the papers lookup closed, adding a supplier creates no documents at all.
    lookup->cdsPapers->Close();
    addSupplier(u"111111111"_s);
    docs().SetFiltered(false);
    EXPECT_EQ(docs().RecordCount(), 0);
}

TEST_F(SupplierRules, EditingSupplierOrDocumentMarksTheOfferUnsaved)
{
    addSupplier(u"111111111"_s);
    // Resets the counter so that only the two Edit calls below count; Cancel does not undo the
    // mark.
    offerChanges = 0;
    suppliers().Edit();
    suppliers().Cancel();
    docs().First();
    docs().Edit();
    docs().Cancel();
    EXPECT_EQ(offerChanges, 2);
}

TEST_F(SupplierRules, SupplierKeysAreNeverRepeated)
{
    std::unordered_set<qint32> keys;
    for (int i = 0; i < 20'000; ++i) {
        const qint32 key = brief->NewSupplierKey();
        // insert().second is false on a repeated key.
        ASSERT_TRUE(keys.insert(key).second);
        ASSERT_GE(key, 100);
        ASSERT_LE(key, 10'000'099);
    }
}

TEST_F(SupplierRules, CancellingANewSupplierGoesBackToTheDocumentsOfTheCurrentOne)
{
    const qint64 first = addSupplier(u"111111111"_s);
    suppliers().Insert();
    const qint64 cancelled = value(suppliers(), u"RECSN"_s).toLongLong();
    ASSERT_EQ(docs().Filter(), u"recsn = %1"_s.arg(cancelled));
    // Cancel brings back the first supplier as current and sets the filter back to its key.
    suppliers().Cancel();
    EXPECT_EQ(value(suppliers(), u"RECSN"_s).toLongLong(), first);
    EXPECT_EQ(docs().Filter(), u"recsn = %1"_s.arg(first));
    EXPECT_EQ(docs().RecordCount(), 3);
    for (const QString &line : visibleDocs())
        EXPECT_EQ(line.section(u':', 2), u"111111111"_s);
    // The documents the insert made went with it: none is left under the cancelled key.
    docs().SetFiltered(false);
    EXPECT_EQ(docs().RecordCount(), 3);
    for (docs().First(); !docs().Eof(); docs().Next())
        EXPECT_NE(value(docs(), u"RECSN"_s).toLongLong(), cancelled);
}

TEST_F(SupplierRules, CancellingTheInsertOfTheOnlySupplierAsksForTheData)
{
    suppliers().Insert();
    try {
        suppliers().Cancel();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), kMissingData);
    }
    // The raising Cancel still leaves the table in browse state and empty.
    EXPECT_EQ(suppliers().State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(suppliers().IsEmpty());
}
