// Offer folders whole or refused: write failures stop the save and keep the previous folder,
// damaged or swapped files stop the reload with the offer in memory unchanged, a medium asks before
// it lands on another offer, and nothing of an older offer stays behind.
#include "WorkFixture.h"

#include "Errors.h"
#include "FolderWrite.h"
#include "OfferMedia.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <map>

namespace {

// The bytes of every file in a folder, by name.
std::map<QString, QByteArray> folderBytes(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // Hidden files are included, so names starting with a dot are compared too. Only files are
    // read, not subfolders.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(info.filePath());
        // A file that cannot be opened reads as empty bytes instead of failing the helper.
        f.open(QIODevice::ReadOnly);
        files[info.fileName()] = f.readAll();
    }
    return files;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // Removing first means a symbolic link at the path is replaced by a plain file, not written
    // through to its target.
    QFile::remove(path);
    QFile f(path);
    // ASSERT in a void helper returns only from this helper; the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // Open failures are ignored, so a missing file gives empty bytes.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class OfferFolders : public WorkFixture {
protected:
    // The offer as the reload shows it, dataset by dataset.
    std::vector<std::string> offerInMemory()
    {
        std::vector<std::string> all;
        // Each dataset of the offer is rendered by contents, so two snapshots compare with one
        // equality.
        for (TovClient *ds : allDataSets())
            all.push_back(contents(*ds));
        return all;
    }
    void expectRefused(const QString &folder, const QString &named)
    {
        // The snapshot is taken before the reload, so the check below proves a refused reload
        // changed nothing in memory.
        const std::vector<std::string> before = offerInMemory();
        try {
            ReloadWorkFolder(ui, *brief, *lookups, folder);
            ADD_FAILURE() << "reloaded";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.message().contains(named)) << e.message().toStdString();
        }
        EXPECT_EQ(offerInMemory(), before);
    }
};

TEST_F(OfferFolders, AWriteFailureAtAnyFileStopsTheSaveAndKeepsThePreviousSave)
{
    readTender(3, true);
    priceLine(0, 5);
    const QString work = saveTo(QStringLiteral("work"));
    // The folder as it was before the second price. Every failed save must leave it byte for byte.
    const auto previous = folderBytes(work);
    priceLine(1, 7);
    // Each value makes the folder writer fail at that write step with ENOSPC, so the save is cut
    // off at a different point each time.
    for (int step : {1, 5, 30, 52, 54, 55}) {
        SCOPED_TRACE(step);
        SetFolderWriteFault(step, ENOSPC);
        ui.answerFolder(work);
        try {
            SaveWorkFile(ui, *brief, *lookups);
            ADD_FAILURE() << "saved";
        } catch (const EFileError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("δεν υπάρχει ελεύθερος χώρος στον δίσκο"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("work")))));
        }
        // The fault is cleared before any later write, so only SaveWorkFile saw it.
        SetFolderWriteFault(0, 0);
        EXPECT_EQ(folderBytes(work), previous);
        // A failed save must not mark the offer as saved.
        EXPECT_FALSE(ui.offerSaved);
    }
}

TEST_F(OfferFolders, ANameTooLongIsSaidSo)
{
    readTender(2, false);
    // A folder name made of 200 copies of one character, which the save must reject with its
    // name-too-long message.
    ui.answerFolder(dir.filePath(QString(200, u'φ')));
    try {
        SaveWorkFile(ui, *brief, *lookups);
        ADD_FAILURE() << "saved";
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("το όνομα είναι πολύ μεγάλο"))) << e.message().toStdString();
    }
}

TEST_F(OfferFolders, DamagedOrSwappedFilesStopTheReloadAndLeaveTheOfferInMemory)
{
    readTender(3, true);
    priceLine(0, 5);
    const QString work = saveTo(QStringLiteral("work"));
    // The clean save must reload first, so each refusal below comes from the damage alone.
    ReloadWorkFolder(ui, *brief, *lookups, work);

    struct Damage {
        const char *what;
        const char *file;
        std::function<void(const QString &path)> apply;
        bool dropManifest;   // an older save: only the file's own checks can tell
    };
    // The dropManifest cases remove the manifest, so only the file's own checks can catch them.
    // The last case keeps it, so its appended byte must be caught against the manifest.
    const std::vector<Damage> damages{
        {"truncated", "cdsProsfEidhExa", [](const QString &p) { writeBytes(p, bytesOf(p).left(40)); }, true},
        {"empty", "cdsProsforesD", [](const QString &p) { writeBytes(p, {}); }, true},
        {"a folder", "cdsDiagExart", [](const QString &p) { QFile::remove(p); QDir().mkpath(p); }, true},
        {"a broken link", "cdsProsfEidhAntal", [](const QString &p) { QFile::remove(p); QFile::link(p + QStringLiteral(".gone"), p); }, true},
        {"another dataset", "cdsProsforesM", [&](const QString &p) { writeBytes(p, bytesOf(work + QStringLiteral("cdsSupplier"))); }, true},
        {"another table", "cdsLkMM", [&](const QString &p) { writeBytes(p, bytesOf(work + QStringLiteral("cdsLkNomisma"))); }, true},
        {"changed after the save", "cdsProsforesD", [&](const QString &p) { writeBytes(p, bytesOf(p) + "x"); }, false},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        // A fresh copy for each case, removed at the end, so one damage cannot carry into the
        // next.
        const QString copy = saveTo(QStringLiteral("copy"));
        d.apply(copy + QLatin1String(d.file));
        if (d.dropManifest)
            QFile::remove(copy + QString::fromUtf16(kFolderManifestName));
        expectRefused(copy, QLatin1String(d.file));
        QDir(copy).removeRecursively();
    }
}

TEST_F(OfferFolders, EachComponentFileIsReadOnItsOwn)
{
    readTender(3, true);
    const QString work = saveTo(QStringLiteral("work"));
    // Captured before the reload, to compare after it.
    const std::string components = contents(*brief->cdsProsfEidhExa);
    const std::string spareParts = contents(*brief->cdsProsfEidhAntal);
    ASSERT_FALSE(components.empty());
    // With no manifest and this file gone, the reload still succeeds: cdsDiagExart is left
    // inactive, while components and spare parts load unchanged from their own files.
    QFile::remove(work + QStringLiteral("cdsDiagExart"));
    QFile::remove(work + QString::fromUtf16(kFolderManifestName));   // an older save without it
    ReloadWorkFolder(ui, *brief, *lookups, work);
    EXPECT_FALSE(brief->cdsDiagExart->Active());
    EXPECT_EQ(contents(*brief->cdsProsfEidhExa), components);
    EXPECT_EQ(contents(*brief->cdsProsfEidhAntal), spareParts);
}

TEST_F(OfferFolders, ANewSaveLeavesNoTableOfAnOlderOfferAndKeepsTheUsersFiles)
{
    readTender(2, false);
    const QString work = saveTo(QStringLiteral("work"));
    // A file of the user's own in the work folder, which the new save must keep.
    writeBytes(work + QStringLiteral("notes.txt"), "mine");
    ASSERT_TRUE(QFile::exists(work + QStringLiteral("cdsLkMM")));
    lookups->cdsLkMM->Close();   // the next package carries no such table
    ui.answerFolder(work);
    ASSERT_TRUE(SaveWorkFile(ui, *brief, *lookups));
    // The table from the earlier save is gone, because the current offer has none.
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("cdsLkMM")));
    EXPECT_EQ(bytesOf(work + QStringLiteral("notes.txt")), "mine");
    // The folder still verifies with the user's file left in it.
    EXPECT_NO_THROW(VerifyFolder(work));
}

TEST_F(OfferFolders, ALinkInTheTargetIsNotWrittenThrough)
{
    readTender(2, false);
    const QString outside = dir.filePath(QStringLiteral("outside"));
    writeBytes(outside, "not an offer");
    const QString work = dir.filePath(QStringLiteral("work")) + u'/';
    QDir().mkpath(work);
    // A symbolic link at the name of an offer file, pointing to a file outside the folder.
    ASSERT_TRUE(QFile::link(outside, work + QStringLiteral("cdsProsforesD")));
    ui.confirmations = {true};   // the folder seems to hold an offer's file already
    saveTo(QStringLiteral("work"));
    // The save replaced the link with a plain file instead of writing into its target.
    EXPECT_EQ(bytesOf(outside), "not an offer");
    EXPECT_FALSE(QFileInfo(work + QStringLiteral("cdsProsforesD")).isSymLink());
}

TEST_F(OfferFolders, AMediumAsksBeforeItLandsOnAWorkFolder)
{
    readTender(3, true);
    priceLine(0, 5);
    const QString work = saveTo(QStringLiteral("work"));
    const auto saved = folderBytes(work);
    // Editing the header after the save makes the offer in memory differ from the folder.
    brief->cdsProsforesM->Edit();
    F(*brief->cdsProsforesM, "OFFER_DATE_SUBMIT")->SetAsDateTime(QDateTime(QDate(2027, 2, 15), QTime()));
    brief->cdsProsforesM->Post();

    // The chooser opens where the reload left it; Enter, Enter must not wipe the work folder.
    ui.written.clear();
    // The first question is answered yes and the chooser returns the work folder. The confirmation
    // to land on it is then refused.
    ui.answers = {TUiPort::Yes};
    ui.answerFolder(work);
    ui.confirmations = {false};
    // Refusing makes the write return false, leaves the folder exactly as saved and writes nothing
    // through the ui.
    EXPECT_FALSE(WriteOfferMedia(ui, *brief, *lookups));
    EXPECT_EQ(folderBytes(work), saved);
    EXPECT_TRUE(ui.written.isEmpty());
}

TEST_F(OfferFolders, AFolderThatHoldsNoOfferSaysSoAndNamesTheFile)
{
    readTender(2, false);
    const QString empty = dir.filePath(QStringLiteral("empty")) + u'/';
    QDir().mkpath(empty);
    try {
        ReloadWorkFolder(ui, *brief, *lookups, empty);
        ADD_FAILURE();
    } catch (const EFileError &e) {
        // The folder is named with native separators and no trailing separator, and the message
        // names the missing header file.
        EXPECT_EQ(e.message(), QStringLiteral("Ο φάκελος \"%1\" δεν περιέχει αποθηκευμένη προσφορά.\nΛείπει το αρχείο cdsProsforesM.")
                                   .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("empty")))));
    }
    ui.answerFolder(empty);
    try {
        // Reading a tender from the same folder fails with its own message about a missing tender.
        ReadTenderPackage(ui, *brief, *lookups);
        ADD_FAILURE();
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Ο φάκελος"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("δεν περιέχει προκήρυξη.")));
    }
}

TEST_F(OfferFolders, AParticipantWithoutAKeyInTheFileGetsTheTendersDocuments)
{
    const QString package = dir.filePath(QStringLiteral("pkg")) + u'/';
    WriteDemoTender(package, 2, false);
    ui.answerFolder(package);
    ASSERT_TRUE(ReadTenderPackage(ui, *brief, *lookups));
    // The number of tender documents after the package read, which the reload below must not
    // change.
    const int documents = brief->cdsProsfPapers->RecordCount();
    ASSERT_GT(documents, 0);
    // The package read through the reload: its participants carry no key.
    ui.expectedMessages << QStringLiteral("Παρακαλώ συμπληρώστε όλα τα υποχρεωτικά στοιχεία στην καρτέλα \"Συμμετέχοντες\"");
    try {
        // The reload may end in an EDatabaseError. It is swallowed so the document count can still
        // be checked.
        ReloadWorkFolder(ui, *brief, *lookups, package);
    } catch (const EDatabaseError &) {
    }
    EXPECT_EQ(brief->cdsProsfPapers->RecordCount(), documents);
}

} // namespace
