/*
 * Tests saving an offer to a work folder and reloading it, the questions asked before an unsaved
 * offer is replaced or the window closes, the recovery copy, and the status texts after these
 * commands. Each test reads a tender or package through the fixture, works on `brief`, and saves
 * or reloads through the same `ui`. `ui` records folder requests, written files, questions,
 * messages, status texts, hourglass time and the offerSaved flag. The tests check those records
 * and the datasets' contents. Saving needs an offer and complete participants, and a reload
 * replaces every dataset that a save wrote.
 */
#include "WorkFixture.h"

#include "DataFiles.h"
#include "RecoveryCopy.h"

#include <QFile>
#include <QFileInfo>

namespace {

using WorkFiles = WorkFixture;

TEST_F(WorkFiles, SaveThenReloadRestoresEveryDataset)
{
    // A tender, two priced lines and one spare part give the datasets some contents to compare
    // after the reload.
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

    // One file per dataset. cdsVersion is a binary packet and the detail lines are a container.
    // The save marks the offer saved, shows the hourglass for 3000 ms and sets IMPORT to 1.
    const QString folder = saveTo(QStringLiteral("work"));
    EXPECT_TRUE(ui.offerSaved);
    EXPECT_EQ(ui.hourglassMs, 3000);
    EXPECT_EQ(F(*brief->cdsProsforesM, "IMPORT")->AsInteger(), 1);

    // The contents of each dataset are kept as text, so each can be compared after the reload.
    const std::vector<TovClient *> all = allDataSets();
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
    // A reloaded offer counts as unsaved, and the composite flag is true for this offer.
    EXPECT_FALSE(ui.offerSaved);
    EXPECT_EQ(ui.composite, std::optional<bool>(true));
    // EXPECT_TRUE with == and a custom message prints both contents whole when they differ.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(contents(*all[i]) == saved[i]) << all[i]->Name.toStdString() << "\nNOW\n" << contents(*all[i]) << "\nSAVED\n" << saved[i];
    // The documents shown are the current participant's.
    EXPECT_TRUE(brief->cdsProsfPapers->Filtered());
}

} // namespace

namespace {

using WorkFilesSave = WorkFixture;

TEST_F(WorkFilesSave, ChooserOpensInTheSavesFolderWithItsPathBox)
{
    readTender(3, false);
    // The nested folders are created as needed, and the saves folder's two subfolders are made as
    // well.
    saveTo(QStringLiteral("a/b/c"));   // a folder typed in the path box, created with its parents
    // One request came from reading the tender and one from the save. The save's request starts in
    // the saves folder, with its caption suffix and the path box shown.
    ASSERT_EQ(ui.requests.size(), 2u);  // the tender's chooser, then the save's
    const TChooserRequest &r = ui.requests.back();
    EXPECT_EQ(r.startFolder, SavesFolder);
    EXPECT_TRUE(r.startFolder.endsWith(QStringLiteral("docs/ORVEL/SAVES/")));
    EXPECT_EQ(r.captionSuffix, QStringLiteral(" (Αρχειοθέτηση προσφοράς)"));
    EXPECT_TRUE(r.showPathBox);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a/b/c/cdsProsforesD"))));
    for (const QString &sub : {QString(), QStringLiteral("Oikonomiki/"), QStringLiteral("Texniki/")})
        EXPECT_TRUE(QDir(SavesFolder + sub).exists());
}

TEST_F(WorkFilesSave, NoOfferOpenShowsNoChooser)
{
    // Without an offer the save throws before any chooser opens, and the saved flag is not
    // touched.
    try {
        SaveWorkFile(ui, *brief, *lookups);
        ADD_FAILURE() << "saved without an offer";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Δεν υπάρχουν στοιχεία για αποθήκευση."));
    }
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_TRUE(ui.offerSaved);
}

TEST_F(WorkFilesSave, EveryParticipantNeedsNameTaxNumberAndTaxOffice)
{
    struct Case {
        const char *field;
        QVariant value;
        const char16_t *message;
    };
    // An empty string and a null value are both refused. Each case names the field's label in its
    // message.
    const Case cases[] = {
        {"SUPPLIER_NAME", QString(), u"Το πεδίο \"Επωνυμία\" είναι υποχρεωτικό."},
        {"SUPPLIER_NAME", QVariant(), u"Το πεδίο \"Επωνυμία\" είναι υποχρεωτικό."},
        {"SUPPLIER_AFM", QString(), u"Το πεδίο \"Α.Φ.Μ.\" είναι υποχρεωτικό."},
        {"DOY", QVariant(), u"Το πεδίο \"Δ.Ο.Υ.\" είναι υποχρεωτικό."},
    };
    readTender(2, false);
    TovClient &s = *brief->cdsSupplier;
    for (const Case &c : cases) {
        // A second participant, complete, after the first: the check runs over all of them.
        readTender(2, false);
        s.Append();
        F(s, "SUPPLIER_NAME")->SetAsString(QStringLiteral("Δεύτερος"));
        F(s, "SUPPLIER_AFM")->SetAsString(QStringLiteral("999999999"));
        F(s, "DOY")->SetAsString(QStringLiteral("Α' Αθηνών"));
        s.Post();
        s.First();
        s.Edit();
        F(s, c.field)->SetAsVariant(c.value);
        s.Post();
        ui.offerSaved = true;
        ui.requests.clear();
        // Every refusal happens before the chooser: nothing is written, the offer is left marked
        // unsaved, and IMPORT stays 1.
        try {
            SaveWorkFile(ui, *brief, *lookups);
            ADD_FAILURE() << c.field;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf16(c.message));
        }
        EXPECT_TRUE(ui.requests.empty());
        EXPECT_FALSE(ui.offerSaved);
        EXPECT_EQ(F(*brief->cdsProsforesM, "IMPORT")->AsInteger(), 1);
        EXPECT_TRUE(ui.written.isEmpty());
    }
}

TEST_F(WorkFilesSave, CancelledChooserWritesNothingAndLeavesTheOfferUnsaved)
{
    readTender(3, false);
    ui.offerSaved = true;
    ui.folders.push_back(std::nullopt);
    // A cancelled chooser returns false and writes nothing. It shows no hourglass and leaves the
    // offer unsaved.
    EXPECT_FALSE(SaveWorkFile(ui, *brief, *lookups));
    EXPECT_FALSE(ui.offerSaved);
    EXPECT_TRUE(ui.written.isEmpty());
    EXPECT_EQ(ui.hourglassMs, 0);
    EXPECT_EQ(F(*brief->cdsProsforesM, "IMPORT")->AsInteger(), 1);
}

TEST_F(WorkFilesSave, FolderThatCannotBeCreatedStopsBeforeAnyWrite)
{
    readTender(2, false);
    // A plain file named "file" keeps the folder "file/sub" from being made.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ui.answerFolder(dir.filePath(QStringLiteral("file/sub")));
    try {
        SaveWorkFile(ui, *brief, *lookups);
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        // The failure gives a general support message and comes before any file is written.
        EXPECT_EQ(e.message(), QStringLiteral("Αποτυχία! Παρακαλώ επικοινωνήστε με το τμήμα υποστήριξης της Orvel."));
    }
    EXPECT_TRUE(ui.written.isEmpty());
    EXPECT_FALSE(ui.offerSaved);
}

TEST_F(WorkFilesSave, ReferenceTableMissingFromThePackageDoesNotStopTheSave)
{
    const QString folder = dir.filePath(QStringLiteral("pkg"));
    WriteDemoTender(folder, 2, false);
    // With the reference table gone from the package, the offer still reads, and the save succeeds
    // without writing that file.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/cdsLkMM")));
    ui.answerFolder(folder);
    ASSERT_TRUE(ReadTenderPackage(ui, *brief, *lookups));
    nameParticipant();
    const QString work = saveTo(QStringLiteral("work"));
    EXPECT_TRUE(ui.offerSaved);
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("cdsLkMM")));
}

TEST_F(WorkFilesSave, ClosedComponentSetIsPassedOverAndTheOthersStillWritten)
{
    readTender(2, true);
    // The closed dataset's file is skipped and the other files are still written, the spare parts
    // among them.
    brief->cdsProsfEidhExa->Close();   // a component set that has no packet
    const QString work = saveTo(QStringLiteral("work"));
    EXPECT_TRUE(ui.offerSaved);
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("cdsDiagExart")));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("cdsProsfEidhExa")));
    // The spare parts do not depend on the components' file: they are the supplier's own.
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("cdsProsfEidhAntal")));
    EXPECT_TRUE(QFile::exists(work + QStringLiteral("cdsVersion")));
}

using WorkFilesReload = WorkFixture;

TEST_F(WorkFilesReload, OptionalFilesMayBeMissingWithoutAWord)
{
    readTender(3, true);
    const QString work = saveTo(QStringLiteral("work"));
    // These optional files, and then the manifest, are removed. The reload goes on without any
    // message and still loads the three lines.
    for (const char *name : {"cdsVersion", "cdsDiagExart", "cdsProsfEidhExa", "cdsProsfEidhAntal", "cdsProsfPapers", "cdsLkMM"})
        ASSERT_TRUE(QFile::remove(work + QLatin1String(name)));
    // A folder without a manifest (an older save, a medium): its manifest would name the files.
    ASSERT_TRUE(QFile::remove(work + QStringLiteral("lyssor-manifest.json")));
    ReloadWorkFolder(ui, *brief, *lookups, work);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 3);
    EXPECT_FALSE(ui.offerSaved);
}

TEST_F(WorkFilesReload, MissingOfferFileStopsWithTheReadersError)
{
    readTender(2, false);
    const QString work = saveTo(QStringLiteral("work"));
    ASSERT_TRUE(QFile::remove(work + QStringLiteral("cdsSupplier")));
    // The participants' file cannot be left out. The reader's EDatabaseError stops the reload, and
    // the saved flag stays as the save left it.
    EXPECT_THROW(ReloadWorkFolder(ui, *brief, *lookups, work), EDatabaseError);
    EXPECT_TRUE(ui.offerSaved);   // as the save left it
}

TEST_F(WorkFilesReload, WorkFileWithoutParticipantAsksForOneAfterLoading)
{
    readTender(2, false);
    const QString work = saveTo(QStringLiteral("work"));
    // The participants' file with its fields and no record, in a folder without a manifest (an
    // older save), which the reload takes as it is.
    packet::DataPacket none = brief->cdsSupplier->Data();
    none.rows.clear();
    // The change log property is removed with the rows, so the file holds the fields and no record
    // at all.
    std::erase_if(none.properties, [](const packet::Property &p) { return p.name.compare(QStringLiteral("CHANGE_LOG"), Qt::CaseInsensitive) == 0; });
    savePacketFile(work + QStringLiteral("cdsSupplier"), none);
    ASSERT_TRUE(QFile::remove(work + QStringLiteral("lyssor-manifest.json")));
    // The reload finishes loading the lines, then throws asking for participants, and leaves the
    // offer unsaved.
    try {
        ReloadWorkFolder(ui, *brief, *lookups, work);
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Παρακαλώ συμπληρώστε όλα τα υποχρεωτικά στοιχεία στην καρτέλα \"Συμμετέχοντες\""))
            << e.message().toStdString();
    }
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 2);
    EXPECT_FALSE(ui.offerSaved);
}

TEST_F(WorkFilesReload, RepeatedSaveAndReloadKeepsTheDocumentsAsTheyWere)
{
    readTender(2, false);
    const int documents = static_cast<int>(brief->cdsProsfPapers->AllRecords().size());
    // Three save and reload rounds must not grow or shrink the set of documents.
    for (int round = 0; round < 3; ++round) {
        const QString work = saveTo(QStringLiteral("work"));
        ReloadWorkFolder(ui, *brief, *lookups, work);
    }
    EXPECT_EQ(static_cast<int>(brief->cdsProsfPapers->AllRecords().size()), documents);
    EXPECT_EQ(brief->cdsProsfPapers->RecordCount(), documents);
    // The file holds the documents and nothing of the earlier rounds' (no deleted rows).
    TovClient saved;
    // The file has as many rows as documents, so no deleted rows from earlier rounds are carried
    // along.
    saved.LoadDataFile(saveTo(QStringLiteral("work")) + brief->cdsProsfPapers->Name);
    EXPECT_EQ(saved.Data().rows.size(), std::size_t(documents));
}

// The question before the offer in memory is replaced, through the reload's own command.
TEST_F(WorkFilesReload, UnsavedOfferIsNotReplacedWithoutAnAnswer)
{
    readTender(2, false);
    const QString work = saveTo(QStringLiteral("work"));
    const QString other = dir.filePath(QStringLiteral("other"));
    WriteDemoTender(other, 5, false);
    ui.answerFolder(other);
    ASSERT_TRUE(ReadTenderPackage(ui, *brief, *lookups));
    nameParticipant();
    ASSERT_FALSE(ui.offerSaved);

    // Cancel: nothing changes, no chooser.
    ui.answers = {TUiPort::Cancel};
    ui.requests.clear();
    EXPECT_FALSE(ReloadWorkFile(ui, *brief, *lookups));
    EXPECT_TRUE(ui.requests.empty());
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 5);

    // Yes, then the save's chooser cancelled: the offer stays.
    ui.answers = {TUiPort::Yes};
    // Yes, but the save's chooser is cancelled: the reload stops and the offer stays.
    ui.folders.push_back(std::nullopt);
    EXPECT_FALSE(ReloadWorkFile(ui, *brief, *lookups));
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 5);

    // Yes and a completed save: the offer is kept on disk, then replaced.
    ui.answers = {TUiPort::Yes};
    // Two folder answers, taken in order: the first for the save asked about, the second for the
    // reload.
    ui.answerFolder(dir.filePath(QStringLiteral("kept")));
    ui.answerFolder(work);
    EXPECT_TRUE(ReloadWorkFile(ui, *brief, *lookups));
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 2);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("kept/cdsProsforesD"))));

    // No: replaced without saving. The reload's chooser opens in the saves folder.
    ASSERT_FALSE(ui.offerSaved);
    // No skips the save and goes straight to the reload. "kept" holds the five-line offer, and its
    // chooser starts in the saves folder without a path box.
    ui.answers = {TUiPort::No};
    ui.answerFolder(dir.filePath(QStringLiteral("kept")));
    EXPECT_TRUE(ReloadWorkFile(ui, *brief, *lookups));
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 5);
    EXPECT_EQ(ui.requests.back().startFolder, SavesFolder);
    EXPECT_FALSE(ui.requests.back().showPathBox);
    // Each of the four answers asked exactly one question.
    EXPECT_EQ(ui.questions.size(), 4);
}

TEST_F(WorkFilesReload, CloseQuestionLetsTheWindowCloseOnlyWhenTheOfferIsSafe)
{
    struct Case {
        TUiPort::TAnswer answer;
        bool chooserOk;
        bool mayClose;
    };
    // The window may close on No, or on Yes once the save goes through. Cancel, or Yes with the
    // save's chooser cancelled, keeps it open.
    const Case cases[] = {
        {TUiPort::Cancel, true, false},
        {TUiPort::No, true, true},
        {TUiPort::Yes, false, false},
        {TUiPort::Yes, true, true},
    };
    readTender(2, false);
    for (const Case &c : cases) {
        ui.offerSaved = false;
        ui.answers = {c.answer};
        // A chooser answer is queued only for Yes, because only Yes saves.
        if (c.answer == TUiPort::Yes) {
            if (c.chooserOk)
                ui.answerFolder(dir.filePath(QStringLiteral("closing")));
            else
                ui.folders.push_back(std::nullopt);
        }
        EXPECT_EQ(MayCloseOffer(ui, *brief, *lookups), c.mayClose) << int(c.answer);
    }
    // The last case saved the offer, so the flag is set.
    EXPECT_TRUE(ui.offerSaved);
    // A saved offer is not asked about.
    EXPECT_TRUE(MayCloseOffer(ui, *brief, *lookups));
    EXPECT_EQ(ui.questions.size(), 4);
}

using RecoveryCopy = WorkFixture;

TEST_F(RecoveryCopy, ReplacesThePreviousCopyWithTheEditInProgressPosted)
{
    readTender(2, false);
    SaveRecoveryCopy(*brief, *lookups);
    // The first copy exists, so the second call must replace it.
    ASSERT_TRUE(QFile::exists(RecoveryFolder() + QStringLiteral("cdsProsforesD")));
    // An edit in progress goes into the copy.
    priceLine(0, 3.5);
    // This edit is not posted. The copy must still hold 7.25, so saving the copy posts it.
    brief->cdsProsforesD->Edit();
    F(*brief->cdsProsforesD, "EIDOS_PRICE_PROM")->SetAsFloat(7.25);
    SaveRecoveryCopy(*brief, *lookups);
    // Nothing of the write is left beside the copy.
    EXPECT_EQ(QDir(RecoveryRoot()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{RecoveryInstanceName()});
    EXPECT_TRUE(RecoveryFolder().startsWith(dir.filePath(QStringLiteral("docs/ORVEL/SAVES/Ανάκτηση/"))));
    // The copy goes around the UI port: no chooser, no hourglass, nothing recorded as written.
    EXPECT_TRUE(ui.written.isEmpty());   // no chooser, no hourglass, nothing through the port
    EXPECT_EQ(ui.hourglassMs, 0);

    ReloadWorkFolder(ui, *brief, *lookups, RecoveryFolder());
    brief->cdsProsforesD->First();
    EXPECT_DOUBLE_EQ(F(*brief->cdsProsforesD, "EIDOS_PRICE_PROM")->AsFloat(), 7.25);
}

TEST_F(RecoveryCopy, NothingWithoutAnOffer)
{
    // With no offer, no folder is created, so there is no copy to find.
    SaveRecoveryCopy(*brief, *lookups);
    EXPECT_FALSE(QDir(RecoveryFolder()).exists());
    EXPECT_TRUE(FindRecoveryCopies().empty());
}

} // namespace

namespace {

using StatusAfterCommands = WorkFixture;

TEST_F(StatusAfterCommands, SaveReloadAndTenderSayWhatHappenedAndWhere)
{
    readTender(3, false);
    ASSERT_FALSE(ui.statusTexts.isEmpty());
    // The tender read sets its own caption suffix and a status text naming where the tender came
    // from.
    EXPECT_TRUE(ui.statusTexts.back().startsWith(QStringLiteral("Διαβάστηκε η προκήρυξη από το «")))
        << ui.statusTexts.back().toStdString();
    EXPECT_EQ(ui.requests.back().captionSuffix, QStringLiteral(" — ανάγνωση προκήρυξης"));

    saveTo(QStringLiteral("kept"));
    const QString kept = QDir::toNativeSeparators(dir.filePath(QStringLiteral("kept")) + u'/');
    // The status text names the folder with native separators and a trailing separator.
    EXPECT_EQ(ui.statusTexts.back(), QStringLiteral("Η προσφορά αποθηκεύτηκε στο «%1».").arg(kept));

    struct Case {
        TReloadSource source;
        const char16_t *caption;
        const char16_t *status;
    };
    const Case cases[] = {
        {TReloadSource::WorkFile, u" — ανάγνωση αποθηκευμένης προσφοράς",
         u"Διαβάστηκε η αποθηκευμένη προσφορά από το «%1»."},
        {TReloadSource::SubmissionMedium, u" — ανάγνωση δισκέτας αποστολής", u"Διαβάστηκε η δισκέτα αποστολής από το «%1»."},
    };
    // Each reload source has its own chooser caption and status text, and both name the same
    // folder. The offer is marked saved first so that no question comes before the chooser.
    for (const Case &c : cases) {
        ui.offerSaved = true;
        ui.answerFolder(dir.filePath(QStringLiteral("kept")));
        ASSERT_TRUE(ReloadWorkFile(ui, *brief, *lookups, c.source));
        EXPECT_EQ(ui.requests.back().captionSuffix, QString::fromUtf16(c.caption));
        EXPECT_EQ(ui.statusTexts.back(), QString::fromUtf16(c.status).arg(kept));
    }
}

} // namespace
