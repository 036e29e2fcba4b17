/*
 * Tests reading a tender package into the offer datasets: each test writes a demo package into a
 * temporary folder, may edit or delete its packet files, then reads it through a scripted UI that
 * answers the folder chooser. SetUp creates the data modules and keeps the brief and lookup
 * modules; TearDown destroys them. The tests then check record counts, keys, filters, the
 * composite flag reported to the UI, and the messages shown.
 */
#include "BriefData.h"
#include "DataFiles.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "ScriptedUi.h"
#include "uDmPromLookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace {

class ReadTender : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CreateDataModules();
        brief = DmBrief;
        lookups = dmPromLookup;
    }
    void TearDown() override
    {
        // The temporary folder is removed only after TearDown, when the fixture's members are
        // destroyed; resetting the current directory first keeps it from pointing into that folder
        // if a read changed it.
        QDir::setCurrent(QDir::tempPath());
        DestroyDataModules();
    }

    // Writes a demo package of the given number of lines under the temporary folder. The name lets
    // one test hold two packages side by side, as the supplier-categories test does with "first"
    // and "second".
    QString package(int lines, bool composite, const QString &name = QStringLiteral("pkg"))
    {
        const QString folder = dir.filePath(name);
        WriteDemoTender(folder, lines, composite);
        return folder;
    }

    // Queues the folder answer before the read, because ReadTenderPackage takes its folder from
    // the scripted chooser's queue.
    bool read(const QString &folder)
    {
        ui.answerFolder(folder);
        return ReadTenderPackage(ui, *brief, *lookups);
    }

    // Counts every record whatever the filter, unlike RecordCount, which counts only visible ones;
    // the documents test relies on the two differing (5 against 6).
    static int allRecords(TovClient &ds) { return static_cast<int>(ds.AllRecords().size()); }

    // Each test gets its own folder, so packages never leak between tests.
    QTemporaryDir dir;
    TDmBrief *brief = nullptr;
    TdmPromLookup *lookups = nullptr;
    ScriptedUi ui;
};

TEST_F(ReadTender, CompositePackageGivesLinesKeysAndComponents)
{
    const QString folder = package(6, true);
    ASSERT_TRUE(read(folder));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(ui.offerSaved);
    EXPECT_EQ(ui.composite, std::optional<bool>(true));
    // The spare parts follow the component left current.
    const qint64 component = brief->cdsProsfEidhExa->FieldByName(QStringLiteral("RECSN"))->AsInteger();
    EXPECT_TRUE(brief->cdsProsfEidhAntal->Filtered());
    EXPECT_TRUE(brief->cdsProsfEidhAntal->Filter().startsWith(QStringLiteral("exart_sn = %1 ").arg(component)))
        << brief->cdsProsfEidhAntal->Filter().toStdString();

    TovClient &lines = *brief->cdsProsforesD;
    EXPECT_EQ(lines.RecordCount(), 6);
    EXPECT_EQ(lines.RecNo(), 1);
    int components = 0;
    TovClient &tender = *brief->cdsDiagExart;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        const qint64 key = lines.FieldByName(QStringLiteral("RECSN"))->AsInteger();
        // Lines get drawn keys, and every drawn key must fall in this negative range.
        EXPECT_LE(key, -10000000);
        EXPECT_GE(key, -88888888);
        EXPECT_EQ(lines.FieldByName(QStringLiteral("supplcodeaa"))->AsInteger(), 1);
        EXPECT_FALSE(lines.FieldByName(QStringLiteral("lkpMM"))->AsString().isEmpty());
        // The tender fields are protected again once the copy is posted.
        EXPECT_TRUE(lines.FieldByName(QStringLiteral("EIDOS_CODIKOS_PROM"))->ReadOnly());
        EXPECT_EQ(lines.FieldByName(QStringLiteral("ACCEPTED"))->AsInteger(), 0);
        EXPECT_DOUBLE_EQ(lines.FieldByName(QStringLiteral("EIDOS_HAS_FPA"))->AsFloat(), 24.0);
        // expected counts the tender components sharing the line's EIDOSREC_SN, and attached
        // counts the offered components whose MASTER_SN is the line's key. Equal counts mean each
        // line got exactly its own item's components.
        int expected = 0;
        for (const TRecord *r : tender.AllRecords())
            expected += tender.RecordValue(r, tender.FieldByName(QStringLiteral("EIDOSREC_SN"))).toLongLong()
                == lines.FieldByName(QStringLiteral("EIDOSREC_SN"))->AsInteger();
        int attached = 0;
        TovClient &offered = *brief->cdsProsfEidhExa;
        for (const TRecord *r : offered.AllRecords())
            attached += offered.RecordValue(r, offered.FieldByName(QStringLiteral("MASTER_SN"))).toLongLong() == key;
        EXPECT_EQ(attached, expected);
        components += attached;
    }
    // Summed over all lines, this also rules out components that are dropped or attached to no
    // line.
    EXPECT_EQ(components, allRecords(tender));
    EXPECT_GT(components, 0);

    // One participant with a drawn key and the documents the tender requires.
    TovClient &supplier = *brief->cdsSupplier;
    ASSERT_EQ(supplier.RecordCount(), 1);
    EXPECT_GT(supplier.FieldByName(QStringLiteral("RECSN"))->AsInteger(), 0);
    EXPECT_EQ(brief->cdsProsfPapers->RecordCount(), 5);
    EXPECT_EQ(brief->cdsVersion->FieldByName(QStringLiteral("VERSION"))->AsString(), QStringLiteral("2026.12"));
    EXPECT_EQ(brief->cdsProsforesM->FieldByName(QStringLiteral("lkpDiagName"))->AsString(),
              QStringLiteral("Προμήθεια υγειονομικού υλικού για το έτος 2027"));
    for (TovClient *ds : lookups->PackageDataSets())
        EXPECT_TRUE(ds->Active()) << ds->Name.toStdString();
}

TEST_F(ReadTender, ComponentsCarryTheTenderTexts)
{
    // The first component of the tender list without a technical text: its copy gets an empty one.
    const QString folder = package(4, true);
    // The test blanks the first tender component's technical text to a null value in the file, so
    // the read meets a component without a text.
    const QString path = folder + QStringLiteral("/cdsDiagExart");
    packet::DataPacket list = loadPacketFile(path);
    for (std::size_t i = 0; i < list.fields.size(); ++i)
        if (list.fields[i].name == u"EIDOS_TECHICAL")
            list.rows.at(0).values[i] = TRecordValue();
    savePacketFile(path, list, clFastest);
    ASSERT_TRUE(read(folder));

    TovClient &tender = *brief->cdsDiagExart;
    TovClient &offered = *brief->cdsProsfEidhExa;
    const auto value = [](TovClient &ds, const TRecord *r, const char16_t *name) {
        return ds.RecordValue(r, ds.FieldByName(QString::fromUtf16(name)));
    };
    // Copies are matched to their source by the pair (EIDOSREC_SN, AA), since one item can have
    // several components.
    QHash<QPair<qint64, qint64>, const TRecord *> byKey;
    for (const TRecord *r : tender.AllRecords())
        byKey.insert({value(tender, r, u"EIDOSREC_SN").toLongLong(), value(tender, r, u"AA").toLongLong()}, r);
    int emptyTexts = 0;
    for (const TRecord *r : offered.AllRecords()) {
        const TRecord *source =
            byKey.value({value(offered, r, u"EIDOSREC_SN").toLongLong(), value(offered, r, u"AA").toLongLong()});
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(value(offered, r, u"EIDOS_DESC"), value(tender, source, u"EIDOS_DESC"));
        const QVariant text = value(offered, r, u"EIDOS_TECHICAL");
        // The copy of the blanked text must be an empty string, not null, and exactly one such
        // copy is expected.
        EXPECT_FALSE(text.isNull());
        EXPECT_EQ(text.toString(), value(tender, source, u"EIDOS_TECHICAL").toString());
        emptyTexts += text.toString().isEmpty();
    }
    EXPECT_EQ(allRecords(offered), allRecords(tender));
    EXPECT_EQ(emptyTexts, 1);
}

TEST_F(ReadTender, OptionalFilesMayBeMissing)
{
    const QString folder = package(3, false);
    // None of these four files is required: the read succeeds silently and their datasets simply
    // stay closed.
    for (const char *name : {"cdsProsfPapers", "cdsVersion", "cdsLkMM", "cdsLkCountry"})
        ASSERT_TRUE(QFile::remove(folder + u'/' + QLatin1String(name)));
    ASSERT_TRUE(read(folder));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(ui.composite, std::optional<bool>(false));
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 3);
    EXPECT_FALSE(brief->cdsVersion->Active());
    EXPECT_FALSE(lookups->cdsLkMM->Active());
}

TEST_F(ReadTender, MissingComponentFilesShowOneMessageAndKeepFileKeys)
{
    const QString folder = package(3, true);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/cdsDiagExart")));
    // Loading the missing file directly captures the file layer's exact error text, and the
    // scripted UI then expects that text as the read's single message.
    try {
        loadPacketFile(folder + QStringLiteral("/cdsDiagExart"));
    } catch (const EDatabaseError &e) {
        ui.expectedMessages << e.message();   // the file layer's own text, nothing added
    }
    ASSERT_TRUE(read(folder));
    EXPECT_EQ(ui.messages.size(), 1);
    TovClient &lines = *brief->cdsProsforesD;
    lines.First();
    // With no component file, the first line keeps the key from the package rather than a drawn
    // negative one.
    EXPECT_EQ(lines.FieldByName(QStringLiteral("RECSN"))->AsInteger(), 9001);
    EXPECT_FALSE(brief->cdsProsfEidhExa->Active());
    EXPECT_FALSE(ui.offerSaved);
}

TEST_F(ReadTender, PackageWithoutSupplierCategoriesIsRefusedBeforeTheOfferIsTouched)
{
    const QString first = package(2, false, QStringLiteral("first"));
    ASSERT_TRUE(read(first));
    const QString second = package(4, false, QStringLiteral("second"));
    ASSERT_TRUE(QFile::remove(second + QStringLiteral("/cdsLkSupplCat")));
    ui.offerSaved = true;
    // The second package lacks supplier categories, so the read throws. The lines from the first
    // read (2) and the saved flag must survive, which shows the check runs before the offer is
    // cleared.
    EXPECT_THROW(read(second), EDatabaseError);
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 2);
    EXPECT_TRUE(ui.offerSaved);
}

TEST_F(ReadTender, MissingOfferLinesStopTheReadAndLeaveTheLinesClosed)
{
    const QString folder = package(2, false);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/cdsProsforesD")));
    EXPECT_THROW(read(folder), EDatabaseError);
    EXPECT_TRUE(brief->cdsProsforesM->Active());
    // The lines were made ready before their file failed; the participants were never reached.
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 0);
    EXPECT_FALSE(brief->cdsSupplier->Active());
    EXPECT_TRUE(ui.offerSaved);
}

TEST_F(ReadTender, LineNumbersComeFromTheFileOrStayAtTheNewLineValue)
{
    const QString folder = package(3, false);
    // Drop supplcodeaa from the lines file.
    const QString path = folder + QStringLiteral("/cdsProsforesD");
    packet::DataPacket p = loadPacketFile(path);
    // Finds the column's position so that the field and each row's value at that position can be
    // erased together, keeping rows aligned with fields.
    std::size_t column = 0;
    while (p.fields[column].name != u"supplcodeaa")
        ++column;
    p.fields.erase(p.fields.begin() + static_cast<std::ptrdiff_t>(column));
    for (auto &row : p.rows)
        row.values.erase(row.values.begin() + static_cast<std::ptrdiff_t>(column));
    savePacketFile(path, p, clFastest);
    ASSERT_TRUE(read(folder));
    TovClient &lines = *brief->cdsProsforesD;
    for (lines.First(); !lines.Eof(); lines.Next())
        EXPECT_EQ(lines.FieldByName(QStringLiteral("supplcodeaa"))->AsInteger(), 999);
}

TEST_F(ReadTender, CompositeFlagGovernsTheButtons)
{
    const QString folder = package(2, false);
    const QString path = folder + QStringLiteral("/cdsProsforesM");
    const packet::DataPacket original = loadPacketFile(path);
    struct Case { QVariant flag; bool composite; };
    // Only the integer 1 marks a package composite; 0, a null value and 2 all read as not
    // composite.
    const Case cases[] = {{qint64(1), true}, {qint64(0), false}, {QVariant(), false}, {qint64(2), false}};
    for (const Case &c : cases) {
        // Each case starts from the original master packet, so earlier cases leave no trace in the
        // file.
        packet::DataPacket p = original;
        for (std::size_t i = 0; i < p.fields.size(); ++i)
            if (p.fields[i].name == u"FORCE_SYNTHETA")
                p.rows.at(0).values[i] = c.flag;
        savePacketFile(path, p, clFastest);
        ASSERT_TRUE(read(folder));
        EXPECT_EQ(ui.composite, std::optional<bool>(c.composite)) << c.flag.toString().toStdString();
    }
}

TEST_F(ReadTender, SecondReadEmptiesTheDocumentsEntirely)
{
    const QString folder = package(2, false);
    ASSERT_TRUE(read(folder));
    // A document added by hand has no supplier key: the filter hides it at once.
    TovClient &papers = *brief->cdsProsfPapers;
    papers.Append();
    papers.FieldByName(QStringLiteral("TITLE"))->SetAsString(QStringLiteral("Βεβαίωση"));
    papers.Post();
    // The hand-added document is hidden by the filter but still held, so 5 are visible and 6 are
    // held in all.
    EXPECT_EQ(papers.RecordCount(), 5);
    EXPECT_EQ(allRecords(papers), 6);
    ASSERT_TRUE(read(folder));
    // After the second read only the package's 5 remain held, so the hand-added record was
    // deleted, not just filtered out.
    EXPECT_EQ(allRecords(papers), 5);
    EXPECT_EQ(papers.RecordCount(), 5);
}

TEST_F(ReadTender, CancelledChooserChangesNothing)
{
    // A null folder answer cancels the chooser: nothing is opened and the saved flag stays as it
    // was.
    ui.folders.push_back(std::nullopt);
    EXPECT_FALSE(ReadTenderPackage(ui, *brief, *lookups));
    EXPECT_FALSE(brief->cdsProsforesD->Active());
    EXPECT_TRUE(ui.offerSaved);
}

} // namespace

TEST_F(ReadTender, TheWidgetsOfEachDatasetFollowTheReadOnce)
{
    // Counts every notification of any kind, so a single count covers activation, data changes,
    // scrolling, field and state changes alike.
    struct Counter : TDataSetObserver {
        int calls = 0;
        void activeChanged() override { ++calls; }
        void dataSetChanged() override { ++calls; }
        void dataSetScrolled() override { ++calls; }
        void recordChanged(TField *) override { ++calls; }
        void stateChanged() override { ++calls; }
    };
    TovClient *watched[] = {brief->cdsProsforesD, brief->cdsProsfEidhExa, brief->cdsProsfPapers, brief->cdsSupplier,
                            brief->cdsDiagExart, lookups->cdsLkSupplCat};
    // Sized once before observers are registered, so the vector never reallocates and the
    // registered addresses stay valid until they are removed.
    std::vector<Counter> counters(std::size(watched));
    for (std::size_t i = 0; i < counters.size(); ++i)
        watched[i]->AddObserver(&counters[i]);
    // Over a whole read of a 20-line composite package, each watched dataset must notify its
    // observers exactly once and leave its controls enabled.
    ASSERT_TRUE(read(package(20, true)));
    for (std::size_t i = 0; i < counters.size(); ++i) {
        EXPECT_EQ(counters[i].calls, 1) << watched[i]->Name.toStdString();
        EXPECT_FALSE(watched[i]->ControlsDisabled()) << watched[i]->Name.toStdString();
        // Observers are removed before the counters go out of scope, so the datasets never hold
        // dangling pointers.
        watched[i]->RemoveObserver(&counters[i]);
    }
}
