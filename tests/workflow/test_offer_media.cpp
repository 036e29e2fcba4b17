#include "WorkFixture.h"

#include "DataFiles.h"
#include "LineTools.h"
#include "OfferMedia.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <optional>

namespace {

class OfferMedia : public WorkFixture {
protected:
    // Six lines of a composite tender; lines 1, 3 and 4 priced with quantities, line 5 priced
    // without one, and a priced spare part under the first line's first component.
    void prepare()
    {
        readTender(6, true);
        TovClient &m = *brief->cdsProsforesM;
        m.Edit();
        F(m, "OFFER_DATE_SUBMIT")->SetAsDateTime(QDateTime(QDate(2027, 2, 15), QTime(0, 0)));
        m.Post();
        priceLine(0, 12.5);
        priceLine(2, 3.0);
        priceLine(3, 0.4, 100);
        priceLine(4, 9.9, 0);
        TovClient &components = *brief->cdsProsfEidhExa;
        components.SetFiltered(false);
        components.First();
        // The supplier's own change to a component's technical text stays off the technical medium.
        components.Edit();
        F(components, "EIDOS_TECHICAL")->SetAsString(QStringLiteral("Αλλαγμένο κείμενο"));
        components.Post();
        TovClient &parts = *brief->cdsProsfEidhAntal;
        parts.Append();
        F(parts, "DESCEIDOSSUPPL")->SetAsString(QStringLiteral("Φίλτρο αέρα"));
        F(parts, "EIDOS_PRICE_PROM")->SetAsFloat(4.2);
        F(parts, "FPA")->SetAsInteger(24);
        parts.Post();
        sparePartsFilter = parts.Filter();
        ASSERT_TRUE(QDir().mkpath(economic) && QDir().mkpath(technical));
        componentCount = static_cast<int>(components.AllRecords().size());
    }

    bool writeAll() { return writeMedia(economic, technical); }

    // The records a dataset file gives once its change log is applied.
    static packet::DataPacket file(const QString &folder, const char *name)
    {
        packet::DataPacket p = loadPacketFile(folder + QLatin1String(name));
        p.rows = currentRows(p);
        return p;
    }
    static std::vector<QVariant> column(const packet::DataPacket &p, const char *name)
    {
        std::vector<QVariant> values;
        for (std::size_t i = 0; i < p.fields.size(); ++i)
            if (p.fields[i].name == QLatin1String(name))
                for (const packet::Row &row : p.rows)
                    values.push_back(row.values[i].toVariant());
        return values;
    }

    QString economic = dir.filePath(QStringLiteral("economic")) + u'/';
    QString technical = dir.filePath(QStringLiteral("technical")) + u'/';
    QString sparePartsFilter;
    int componentCount = 0;
};

TEST_F(OfferMedia, EconomicHoldsThePricedLinesTechnicalTheSameLinesAtZero)
{
    prepare();
    ASSERT_TRUE(writeAll());
    EXPECT_TRUE(ui.offerSaved);
    EXPECT_EQ(ui.hourglassMs, 4 * 3000);
    EXPECT_EQ(ui.questions, (QStringList{QStringLiteral("Αποθήκευση της oικονομικής προσφοράς."),
                                         QStringLiteral("Αποθήκευση της τεχνικής προσφοράς.")}));
    ASSERT_EQ(ui.requests.size(), 5u);   // the tender's chooser first
    EXPECT_TRUE(ui.requests[1].startFolder.isEmpty());
    EXPECT_FALSE(ui.requests[1].showPathBox);
    EXPECT_EQ(ui.requests[2].startFolder, SavesFolderOikonomiki);
    EXPECT_EQ(ui.requests[2].captionSuffix, QStringLiteral(" (Αρχειοθέτηση προσφοράς)"));
    // The technical medium's chooser: a removable volume or the documents, never the root.
    EXPECT_EQ(ui.requests[3].startFolder, TechnicalMediumStartFolder());
    EXPECT_NE(ui.requests[3].startFolder, QDir::rootPath());
    EXPECT_EQ(ui.requests[1].captionSuffix, QStringLiteral(" — δισκέτα οικονομικής προσφοράς"));
    EXPECT_EQ(ui.requests[3].captionSuffix, QStringLiteral(" — δισκέτα τεχνικής προσφοράς"));
    EXPECT_EQ(ui.requests[4].startFolder, SavesFolderTexniki);
    EXPECT_EQ(SavesFolder, dir.filePath(QStringLiteral("docs/ORVEL/SAVES/")));

    // Lines with both prices, the one without a quantity included.
    const auto economicLines = file(economic, "cdsProsforesD");
    EXPECT_EQ(economicLines.rows.size(), 4u);
    for (const QVariant &p : column(economicLines, "EIDOS_PRICE_PROM"))
        EXPECT_NE(p.toDouble(), 0.0);
    const auto technicalLines = file(technical, "cdsProsforesD");
    EXPECT_EQ(column(technicalLines, "RECSN"), column(economicLines, "RECSN"));
    for (const char *name : {"EIDOS_PRICE_PROM", "EIDOS_PRICE", "EIDOS_HAS_FPA"})
        for (const QVariant &p : column(technicalLines, name))
            EXPECT_EQ(p.toDouble(), 0.0) << name;

    // Nowhere in the technical files, earlier versions of records included, is there a price.
    for (const char *name : {"cdsProsforesD", "cdsProsfEidhAntal"}) {
        const packet::DataPacket raw = loadPacketFile(technical + QLatin1String(name));
        EXPECT_EQ(raw.rows.size(), file(technical, name).rows.size()) << name;
        for (const QVariant &p : column(raw, "EIDOS_PRICE_PROM"))
            EXPECT_EQ(p.toDouble(), 0.0) << name;
        for (const packet::Row &row : raw.rows)
            EXPECT_EQ(row.state, packet::rsInserted) << name;
    }

    // Spare parts: priced on the economic medium, at zero on the technical one and in memory.
    EXPECT_EQ(column(file(economic, "cdsProsfEidhAntal"), "EIDOS_PRICE_PROM"), std::vector<QVariant>{4.2});
    EXPECT_EQ(column(file(technical, "cdsProsfEidhAntal"), "EIDOS_PRICE_PROM").at(0).toDouble(), 0.0);
    EXPECT_EQ(column(file(technical, "cdsProsfEidhAntal"), "FPA").at(0).toInt(), 0);
    EXPECT_EQ(brief->cdsProsfEidhAntal->Filter(), sparePartsFilter);
    EXPECT_TRUE(brief->cdsProsfEidhAntal->Filtered());

    // Components of deleted lines stay; the technical text comes from the tender's component.
    EXPECT_EQ(static_cast<int>(file(economic, "cdsProsfEidhExa").rows.size()), componentCount);
    const auto economicTexts = column(file(economic, "cdsProsfEidhExa"), "EIDOS_TECHICAL");
    EXPECT_EQ(std::count(economicTexts.begin(), economicTexts.end(), QVariant(QStringLiteral("Αλλαγμένο κείμενο"))), 1);
    for (const QVariant &text : column(file(technical, "cdsProsfEidhExa"), "EIDOS_TECHICAL"))
        EXPECT_EQ(text.toString(), QStringLiteral("Σύμφωνα με τις τεχνικές προδιαγραφές του είδους."));

    // The archives: the economic one priced and renumbered, the technical one at zero.
    const auto archived = file(SavesFolderOikonomiki, "cdsProsforesD");
    EXPECT_EQ(archived.rows.size(), 4u);
    for (const QVariant &n : column(archived, "supplcodeaa"))
        EXPECT_EQ(n.toInt(), 1);
    for (const QVariant &p : column(file(SavesFolderTexniki, "cdsProsforesD"), "EIDOS_PRICE_PROM"))
        EXPECT_EQ(p.toDouble(), 0.0);
    // Every medium file as in a work folder: the version a plain packet.
    PacketFormat format;
    loadPacketFile(technical + QStringLiteral("cdsVersion"), &format);
    EXPECT_EQ(format, PacketFormat::Binary);
    EXPECT_TRUE(QFile::exists(economic + QStringLiteral("cdsLkNomisma")));

    // Reading the medium back gives the medium's offer.
    ReloadWorkFolder(ui, *brief, *lookups, economic);
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 4);
    EXPECT_FALSE(ui.offerSaved);
}

// A line reaches the economic medium only with both prices; either one alone is not a priced line.
TEST_F(OfferMedia, LinesWithOnlyOneOfTheirPricesStayOffTheEconomicMedium)
{
    prepare();
    TovClient &lines = *brief->cdsProsforesD;
    struct Case {
        int index;
        double supplierPrice;   // EIDOS_PRICE_PROM, which sets EIDOS_PRICE (rounded to 4 decimals)
        std::optional<double> price;   // then EIDOS_PRICE set on its own
    };
    const Case cases[] = {
        {1, 0.00001, std::nullopt},   // a supplier price whose tender-unit price rounds to 0
        {5, 0, 7.5},                  // a tender-unit price without a supplier price
    };
    for (const Case &c : cases) {
        priceLine(c.index, c.supplierPrice);
        if (c.price) {
            lines.SetRecNo(c.index + 1);
            lines.Edit();
            F(lines, "EIDOS_PRICE")->SetAsFloat(*c.price);
            lines.Post();
        }
    }
    ASSERT_TRUE(writeAll());
    std::vector<int> written;
    for (const QVariant &aa : column(file(economic, "cdsProsforesD"), "codeaa"))
        written.push_back(aa.toInt());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<int>{1, 3, 4, 5}));
}

// A medium and its archive copy in the saves folder are the same offer: read back, every dataset
// and every field agree, for the economic medium and for the technical one.
TEST_F(OfferMedia, EachMediumAndItsArchiveReloadToTheSameOffer)
{
    prepare();
    ASSERT_TRUE(writeAll());
    const std::vector<TovClient *> all = allDataSets();
    const auto reloaded = [&](const QString &folder) {
        ReloadWorkFolder(ui, *brief, *lookups, folder);
        std::vector<std::string> values;
        for (TovClient *ds : all)
            values.push_back(contents(*ds));
        return values;
    };
    const std::pair<QString, QString> pairs[] = {{economic, SavesFolderOikonomiki}, {technical, SavesFolderTexniki}};
    for (const auto &[medium, archive] : pairs) {
        SCOPED_TRACE(medium.toStdString());
        // The same dataset files, so that no dataset is merely left over from the read before; the
        // archive alone carries our manifest.
        QStringList archived = QDir(archive).entryList(QDir::Files);
        EXPECT_TRUE(archived.removeOne(QStringLiteral("lyssor-manifest.json")));
        EXPECT_EQ(QDir(medium).entryList(QDir::Files), archived);
        const std::vector<std::string> fromMedium = reloaded(medium);
        const std::vector<std::string> fromArchive = reloaded(archive);
        EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 4);
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_TRUE(fromMedium[i] == fromArchive[i]) << all[i]->Name.toStdString() << "\nMEDIUM\n" << fromMedium[i]
                                                         << "\nARCHIVE\n" << fromArchive[i];
    }
}

// A medium's files are encoded once and written again for its archive copy, unless the dataset
// changed in between: a change made while the archive's chooser is open reaches the archive and
// no medium written before it.
TEST_F(OfferMedia, ArchiveCopyCarriesWhatChangedAfterItsMedium)
{
    prepare();
    TovClient &supplier = *brief->cdsSupplier;
    TovClient *table = lookups->PackageDataSets().front();
    ASSERT_TRUE(table->Active());
    TField *text = nullptr;
    for (int i = 0; i < table->FieldCount() && !text; ++i)
        if (table->Fields(i)->DataType() == TFieldType::ftString && table->Fields(i)->IsStored())
            text = table->Fields(i);
    ASSERT_NE(text, nullptr);
    const auto change = [](TovClient &ds, TField *field, const QString &value) {
        ds.First();
        ds.Edit();
        field->SetAsString(value);
        ds.Post();
    };
    ui.onChooseFolder = [&](const TChooserRequest &request) {
        if (request.startFolder == SavesFolderOikonomiki)
            change(supplier, F(supplier, "SUPPLIER_NAME"), QStringLiteral("Μετά την οικονομική"));
        else if (request.startFolder == SavesFolderTexniki)
            change(*table, text, QStringLiteral("Μετά την τεχνική"));
    };
    ASSERT_TRUE(writeAll());
    const auto has = [](const QString &folder, const QString &name, const char *field, const QString &value) {
        const std::vector<QVariant> values = column(file(folder, name.toUtf8().constData()), field);
        return std::find(values.begin(), values.end(), QVariant(value)) != values.end();
    };
    const QString supplierName = supplier.Name, tableName = table->Name;
    const QByteArray textName = text->FieldName().toUtf8();
    EXPECT_FALSE(has(economic, supplierName, "SUPPLIER_NAME", QStringLiteral("Μετά την οικονομική")));
    EXPECT_TRUE(has(SavesFolderOikonomiki, supplierName, "SUPPLIER_NAME", QStringLiteral("Μετά την οικονομική")));
    EXPECT_TRUE(has(technical, supplierName, "SUPPLIER_NAME", QStringLiteral("Μετά την οικονομική")));
    for (const QString &folder : {economic, SavesFolderOikonomiki, technical})
        EXPECT_FALSE(has(folder, tableName, textName.constData(), QStringLiteral("Μετά την τεχνική")))
            << folder.toStdString();
    EXPECT_TRUE(has(SavesFolderTexniki, tableName, textName.constData(), QStringLiteral("Μετά την τεχνική")));
}

// Many components with spare parts, and the components view open on a line: the technical
// medium holds every spare part and component of the economic one, the spare parts at zero and
// the components with the tender's text, all else alike; the view is as it was, and the window
// that follows the current line is refreshed a few times in all, not once per line.
TEST_F(OfferMedia, ComponentsAndSparePartsOfAWholeOfferReachTheTechnicalMedium)
{
    prepare();
    TovClient &lines = *brief->cdsProsforesD;
    TovClient &components = *brief->cdsProsfEidhExa;
    TovClient &parts = *brief->cdsProsfEidhAntal;
    for (const TRecord *r : components.AllRecords()) {
        const QVariant key = components.RecordValue(r, F(components, "RECSN"));
        ASSERT_TRUE(components.Locate(QStringLiteral("RECSN"), key));
        for (int n = 1; n <= 2; ++n) {
            parts.Append();
            F(parts, "DESCEIDOSSUPPL")->SetAsString(QStringLiteral("Ανταλλακτικό %1").arg(n));
            F(parts, "EIDOS_PRICE_PROM")->SetAsFloat(1.25 * n);
            F(parts, "FPA")->SetAsInteger(13);
            parts.Post();
        }
    }
    const int partCount = static_cast<int>(parts.AllRecords().size());
    ASSERT_EQ(partCount, 1 + 2 * componentCount);
    lines.SetRecNo(3);
    FilterComponents(*brief);
    components.Last();
    const QString componentsFilter = components.Filter();
    const QVariant currentComponent = F(components, "RECSN")->AsVariant();
    const QString partsFilter = parts.Filter();
    int refreshes = 0;
    brief->OnRefreshComponents = [&] { ++refreshes; };

    ASSERT_TRUE(writeAll());

    const auto economicParts = file(economic, "cdsProsfEidhAntal");
    const auto technicalParts = file(technical, "cdsProsfEidhAntal");
    ASSERT_EQ(static_cast<int>(economicParts.rows.size()), partCount);
    ASSERT_EQ(technicalParts.rows.size(), economicParts.rows.size());
    ASSERT_EQ(technicalParts.fields.size(), economicParts.fields.size());
    for (std::size_t r = 0; r < economicParts.rows.size(); ++r) {
        for (std::size_t i = 0; i < economicParts.fields.size(); ++i) {
            const QString name = economicParts.fields[i].name;
            const QVariant value = technicalParts.rows[r].values[i].toVariant();
            if (name == QLatin1String("EIDOS_PRICE_PROM") || name == QLatin1String("FPA"))
                EXPECT_EQ(value.toDouble(), 0.0) << r;
            else
                EXPECT_EQ(value, economicParts.rows[r].values[i].toVariant()) << r << ' ' << name.toStdString();
        }
    }
    const auto economicComponents = file(economic, "cdsProsfEidhExa");
    const auto technicalComponents = file(technical, "cdsProsfEidhExa");
    ASSERT_EQ(static_cast<int>(technicalComponents.rows.size()), componentCount);
    ASSERT_EQ(technicalComponents.rows.size(), economicComponents.rows.size());
    for (std::size_t r = 0; r < economicComponents.rows.size(); ++r) {
        for (std::size_t i = 0; i < economicComponents.fields.size(); ++i) {
            const QString name = economicComponents.fields[i].name;
            const QVariant value = technicalComponents.rows[r].values[i].toVariant();
            if (name == QLatin1String("EIDOS_TECHICAL"))
                EXPECT_EQ(value.toString(), QStringLiteral("Σύμφωνα με τις τεχνικές προδιαγραφές του είδους.")) << r;
            else
                EXPECT_EQ(value, economicComponents.rows[r].values[i].toVariant()) << r << ' ' << name.toStdString();
        }
    }

    EXPECT_EQ(components.Filter(), componentsFilter);
    EXPECT_TRUE(components.Filtered());
    EXPECT_EQ(F(components, "RECSN")->AsVariant(), currentComponent);
    EXPECT_EQ(parts.Filter(), partsFilter);
    EXPECT_TRUE(parts.Filtered());
    EXPECT_GE(refreshes, 1);
    EXPECT_LE(refreshes, 6);
}

TEST_F(OfferMedia, ChecksComeInOrder)
{
    struct Case {
        bool offer;
        bool date;
        const char *pickerText;
        bool priced;
        const char16_t *message;
    };
    const Case cases[] = {
        {false, false, "", false, u"Δεν έχετε εισάγει την ημερομηνία υποβολής της προσφοράς."},
        {false, false, "15/02/2027", false, u"Δεν υπάρχουν στοιχεία για αποθήκευση."},
        {true, false, "", true, u"Δεν έχετε εισάγει την ημερομηνία υποβολής της προσφοράς."},
        {true, false, "15/02/2027", false,
         u"Πρέπει να συμπληρώσετε τα πεδία τιμών και ποσοτήτων των ειδών που θέλετε να προσφέρετε."},
        {true, true, "", false, u"Πρέπει να συμπληρώσετε τα πεδία τιμών και ποσοτήτων των ειδών που θέλετε να προσφέρετε."},
    };
    for (const Case &c : cases) {
        if (c.offer) {
            readTender(3, false);
            if (c.date) {
                brief->cdsProsforesM->Edit();
                F(*brief->cdsProsforesM, "OFFER_DATE_SUBMIT")->SetAsDateTime(QDateTime(QDate(2027, 1, 5), QTime(0, 0)));
                brief->cdsProsforesM->Post();
            }
            if (c.priced)
                priceLine(1, 5);
            else
                priceLine(1, 5, 0);   // a price without a quantity is not an offered line
        }
        ui.submitDateText = QString::fromUtf8(c.pickerText);
        try {
            WriteOfferMedia(ui, *brief, *lookups);
            ADD_FAILURE() << "no message";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf16(c.message));
        }
        EXPECT_TRUE(ui.questions.isEmpty());
    }
}

TEST_F(OfferMedia, ParticipantWithoutNameIsRefusedBeforeTheQuestion)
{
    prepare();
    TovClient &s = *brief->cdsSupplier;
    s.Edit();
    F(s, "SUPPLIER_NAME")->SetAsString(QString());
    s.Post();
    try {
        WriteOfferMedia(ui, *brief, *lookups);
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Το πεδίο \"Eπωνυμία\" είναι υποχρεωτικό."));
    }
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST_F(OfferMedia, DecliningTheEconomicMediumWritesNothing)
{
    prepare();
    ui.offerSaved = true;
    ui.answers = {TUiPort::No};
    EXPECT_FALSE(WriteOfferMedia(ui, *brief, *lookups));
    EXPECT_TRUE(ui.written.isEmpty());
    EXPECT_EQ(F(*brief->cdsProsforesM, "IMPORT")->AsInteger(), 1);
    EXPECT_FALSE(ui.offerSaved);
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 6);
}

TEST_F(OfferMedia, DecliningTheTechnicalMediumKeepsThePrices)
{
    prepare();
    ui.answers = {TUiPort::Yes, TUiPort::Cancel};
    ui.answerFolder(economic);
    ui.answerFolder(SavesFolderOikonomiki);
    EXPECT_FALSE(WriteOfferMedia(ui, *brief, *lookups));
    EXPECT_TRUE(ui.offerSaved);   // the archive save completed
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 4);
    brief->cdsProsforesD->First();
    EXPECT_DOUBLE_EQ(F(*brief->cdsProsforesD, "EIDOS_PRICE_PROM")->AsFloat(), 12.5);
    EXPECT_EQ(SavesFolder, dir.filePath(QStringLiteral("docs/ORVEL/SAVES/")));
}

TEST_F(OfferMedia, CancelledArchiveChooserGoesOnToTheTechnicalQuestion)
{
    prepare();
    ui.answers = {TUiPort::Yes, TUiPort::Cancel};
    ui.answerFolder(economic);
    ui.folders.push_back(std::nullopt);
    EXPECT_FALSE(WriteOfferMedia(ui, *brief, *lookups));
    EXPECT_EQ(ui.questions.size(), 2);
    EXPECT_FALSE(ui.offerSaved);
}

TEST_F(OfferMedia, MediumThatCannotBeWrittenEndsBeforeTheTechnicalMedium)
{
    prepare();
    ASSERT_TRUE(QDir(economic).removeRecursively());
    QFile blocker(dir.filePath(QStringLiteral("economic")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));   // a file where the folder should be
    blocker.close();
    ui.answers = {TUiPort::Yes};
    ui.answerFolder(economic);
    EXPECT_THROW(WriteOfferMedia(ui, *brief, *lookups), EDatabaseError);
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 6);   // stopped before the unpriced lines went
    EXPECT_FALSE(brief->FBulkDelete);
    EXPECT_EQ(SavesFolder, dir.filePath(QStringLiteral("docs/ORVEL/SAVES/")));
}

// The files of a medium are encoded on two threads: a file that fails on either one stops the
// medium, and none of its files reaches the folder. The lines go first and take a while, so
// that the documents, which fail, fall to the second thread.
TEST_F(OfferMedia, AFileThatCannotBeEncodedStopsTheMediumWithNothingWritten)
{
    readTender(2000, true);
    TovClient &m = *brief->cdsProsforesM;
    m.Edit();
    F(m, "OFFER_DATE_SUBMIT")->SetAsDateTime(QDateTime(QDate(2027, 2, 15), QTime(0, 0)));
    m.Post();
    for (int i = 0; i < 2000; ++i)
        priceLine(i, 2.5);
    ASSERT_TRUE(QDir().mkpath(economic));
    brief->cdsProsfPapers->Close();
    ui.answers = {TUiPort::Yes};
    ui.answerFolder(economic);
    EXPECT_THROW(WriteOfferMedia(ui, *brief, *lookups), EDatabaseError);
    EXPECT_EQ(ui.questions.size(), 1);
    EXPECT_TRUE(QDir(economic).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
