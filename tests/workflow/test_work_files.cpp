#include "WorkFixture.h"

#include "DataFiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

using WorkFiles = WorkFixture;

TEST_F(WorkFiles, SaveThenReloadRestoresEveryDataset)
{
    readTender();
    priceLine(0, 12.5);
    priceLine(2, 0.75, 3);
    TovClient &parts = *brief->cdsProsfEidhAntal;
    brief->cdsProsfEidhExa->First();
    parts.Append();
    F(parts, "DESCEIDOSSUPPL")->SetAsString(QStringLiteral("Ανταλλακτικό φίλτρο"));
    F(parts, "EIDOS_PRICE_PROM")->SetAsFloat(4.2);
    F(parts, "FPA")->SetAsInteger(24);
    parts.Post();

    const QString folder = saveTo(QStringLiteral("work"));
    EXPECT_TRUE(ui.offerSaved);
    EXPECT_EQ(ui.hourglassMs, 3000);
    EXPECT_EQ(F(*brief->cdsProsforesM, "IMPORT")->AsInteger(), 1);

    std::vector<TovClient *> all{brief->cdsProsforesM, brief->cdsProsforesD, brief->cdsSupplier,
                                 brief->cdsProsfPapers, brief->cdsDiagExart, brief->cdsProsfEidhExa,
                                 brief->cdsProsfEidhAntal, brief->cdsVersion};
    for (TovClient *ds : lookups->PackageDataSets())
        all.push_back(ds);
    std::vector<std::string> saved;
    for (TovClient *ds : all)
        saved.push_back(contents(*ds));
    // One file per dataset, the version as a plain packet.
    EXPECT_EQ(ui.written.size(), static_cast<qsizetype>(all.size()));
    PacketFormat format;
    loadPacketFile(folder + QStringLiteral("cdsVersion"), &format);
    EXPECT_EQ(format, PacketFormat::Binary);
    loadPacketFile(folder + QStringLiteral("cdsProsforesD"), &format);
    EXPECT_EQ(format, PacketFormat::Container);

    // Something else in memory, then the reload.
    WriteDemoTender(dir.filePath(QStringLiteral("other")), 3, false);
    ui.answerFolder(dir.filePath(QStringLiteral("other")));
    ASSERT_TRUE(ReadTenderPackage(ui, *brief, *lookups));
    ReloadWorkFolder(ui, *brief, *lookups, folder);
    EXPECT_FALSE(ui.offerSaved);
    EXPECT_EQ(ui.composite, std::optional<bool>(true));
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(contents(*all[i]) == saved[i]) << all[i]->Name.toStdString() << "\nNOW\n" << contents(*all[i]) << "\nSAVED\n" << saved[i];
    // The documents shown are the current participant's.
    EXPECT_TRUE(brief->cdsProsfPapers->Filtered());
}

} // namespace
