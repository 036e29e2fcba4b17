#include "WorkFiles.h"

#include "BriefData.h"
#include "Errors.h"
#include "FolderWrite.h"
#include "OfferFiles.h"
#include "ReadDiag.h"
#include "RecoveryCopy.h"
#include "UiPort.h"
#include "WorkGuards.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFile>
#include <QScopedValueRollback>
#include <QStandardPaths>

#include <cerrno>


using namespace Qt::StringLiterals;

QString SavesFolder;
QString SavesFolderOikonomiki;
QString SavesFolderTexniki;

namespace {

// The root the three strings were last set from, for ResetSavesFolder.
QString &savesRoot()
{
    static QString root;
    return root;
}


bool editing(const TovClient &dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

} // namespace

// --- Save-folder tree -------------------------------------------------------------------------

QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void SetSavesFolders(const QString &root)
{
    savesRoot() = WithTrailingSeparator(root);
    SavesFolder = savesRoot();
    SavesFolderOikonomiki = savesRoot() + u"Oikonomiki/"_s;
    SavesFolderTexniki = savesRoot() + u"Texniki/"_s;
}

QString SavesRootFolder()
{
    return savesRoot();
}

void ResetSavesFolder()
{
    SavesFolder = savesRoot();
}

void CreateSavesFolders(TUiPort &ui)
{
    try {
        for (const QString &folder : {SavesFolder, SavesFolderOikonomiki, SavesFolderTexniki})
            QDir().mkpath(folder);
    } catch (const std::exception &) {
        ui.ShowMessage(u"Πρόβλημα κατά την εκκίνηση."_s + u'\n'
                       + u"Παρακαλώ επικοινωνήστε με το τμήμα υποστήριξης της Orvel."_s);
    }
}

// --- Save -------------------------------------------------------------------------------------

void PostPendingEdits(TDmBrief &brief)
{
    // As browse mode does: a changed record is posted, a record inserted and never changed goes.
    for (TovClient *ds : {brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsSupplier, brief.cdsProsfPapers,
                          brief.cdsProsfEidhAntal, brief.cdsProsfEidhExa})
        if (editing(*ds))
            ds->CheckBrowseMode();
}

void CheckParticipants(TDmBrief &brief, const QString &nameMessage)
{
    TovClient &suppliers = *brief.cdsSupplier;
    const std::pair<const char16_t *, QString> required[] = {
        {u"SUPPLIER_NAME", nameMessage},
        {u"SUPPLIER_AFM", u"Το πεδίο \"Α.Φ.Μ.\" είναι υποχρεωτικό."_s},
        {u"DOY", u"Το πεδίο \"Δ.Ο.Υ.\" είναι υποχρεωτικό."_s},
    };
    // A null field and an empty text fail alike; the walk leaves the last participant current.
    for (suppliers.First(); !suppliers.Eof(); suppliers.Next())
        for (const auto &[field, message] : required)
            if (suppliers.FieldByLiteral(field)->AsString().isEmpty())
                throw EDatabaseError(message);
}

void WriteWorkFiles(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder,
                    TEncodedFiles *encoded)
{
    // A cancel comes before any file lands: the folder stays as it was.
    // Each file is a step twice: encoded from its dataset, then staged.
    TProgress progress(ui, u"Αποθήκευση της προσφοράς στο «%1»…"_s.arg(QDir::toNativeSeparators(folder)),
                       2 * qint64(OfferFileNames(brief, lookups).size()));
    TEncodedFiles own;
    const TOfferSnapshot snapshot =
        SnapshotWorkFiles(brief, lookups, [&progress] { progress.Next(); }, encoded ? encoded : &own);
    for (const QString &path : WriteOfferFolder(snapshot, folder, true, {}, [&progress] { progress.Next(); }))
        ui.FileWritten(path);
}

bool SaveWorkFile(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, QString *savedTo,
                  TEncodedFiles *encoded)
{
    TovClient &master = *brief.cdsProsforesM;
    if (!master.Active())
        throw EDatabaseError(u"Δεν υπάρχουν στοιχεία για αποθήκευση."_s);
    PostPendingEdits(brief);
    master.Edit();
    master.FieldByLiteral(u"IMPORT")->SetAsInteger(1);
    master.Post();
    ui.SetOfferSaved(false);

    TChooserRequest request;
    request.startFolder = SavesFolder;
    request.captionSuffix = u" (Αρχειοθέτηση προσφοράς)"_s;
    request.showFileList = true;
    request.showPathBox = true;

    CheckParticipants(brief, u"Το πεδίο \"Επωνυμία\" είναι υποχρεωτικό."_s);
    brief.RenumberLines();

    const std::optional<TChooserAnswer> answer = ui.ChooseFolder(request);
    if (!answer)
        return false;
    const QString folder = WithTrailingSeparator(answer->folder);
    if (!QDir().mkpath(folder)) {
        // A name the file system cannot hold is the user's to change, not support's.
        for (const QString &part : folder.split(u'/', Qt::SkipEmptyParts))
            if (QFile::encodeName(part).size() > 255)
                throw EFileError(u"Ο φάκελος \"%1\" δεν δημιουργείται: %2"_s.arg(QDir::toNativeSeparators(part),
                                                                                  SystemErrorText(ENAMETOOLONG)));
        throw EDatabaseError(u"Αποτυχία! Παρακαλώ επικοινωνήστε με το τμήμα "_s + u"υποστήριξης της Orvel."_s);
    }
    // An archive never lands on another offer unasked; a work save asks only over a folder that
    // is not a work folder (a tender package, a medium), since saving again over one's own work
    // folder is the everyday case.
    const bool archive = SavesFolder == SavesFolderOikonomiki || SavesFolder == SavesFolderTexniki;
    if ((archive || !HasFolderManifest(folder))
        && !MayWriteOver(ui, folder, OfferFileNames(brief, lookups), u"την αποθηκευμένη προσφορά"_s))
        return false;
    WriteWorkFiles(ui, brief, lookups, folder, encoded);
    ui.Hourglass(3000);
    NoteOfferSaved(brief);
    ui.SetOfferSaved(true);
    ui.SetStatusText(u"Η προσφορά αποθηκεύτηκε στο «%1»."_s.arg(QDir::toNativeSeparators(folder)));
    if (savedTo)
        *savedTo = folder;
    return true;
}

// --- Reload -----------------------------------------------------------------------------------

void ReloadWorkFolder(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder)
{
    const QString source = WithTrailingSeparator(folder);
    // Every file is read and checked before anything in memory changes: a folder that is not
    // whole, or holds a damaged file or one of another dataset, leaves the offer in memory as it was.
    VerifyFolder(source);
    RequireFiles(source, {brief.cdsProsforesM->Name, brief.cdsProsforesD->Name, brief.cdsSupplier->Name},
                 u"δεν περιέχει αποθηκευμένη προσφορά."_s);
    TFolderPackets files(source);
    const QString reading = u"Ανάγνωση της προσφοράς από το «%1»…"_s.arg(QDir::toNativeSeparators(source));
    {
        // A cancel while the files are read leaves the offer in memory as it was.
        const std::vector<TovClient *> lookupSets = SupplierMode == 1 ? lookups.PackageDataSets()
                                                                      : std::vector<TovClient *>{};
        TProgress progress(ui, reading, qint64(lookupSets.size()) + 8);
        for (TovClient *ds : lookupSets) {
            files.Read(*ds, true);
            progress.Next();
        }
        for (TovClient *ds : {brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsProsfPapers, brief.cdsSupplier,
                              brief.cdsProsfEidhAntal}) {
            files.Read(*ds, false);
            progress.Next();
        }
        for (TovClient *ds : {brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsVersion}) {
            files.Read(*ds, true);
            progress.Next();
        }
    }
    // Once the offer in memory starts to change, it is changed whole.
    TProgress progress(ui, reading, 0, false);

    TControlsHeld held{brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsSupplier, brief.cdsProsfPapers,
                       brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal, brief.cdsVersion};
    // A reference table the folder lacks keeps what it had.
    if (SupplierMode == 1)
        for (TovClient *ds : lookups.PackageDataSets())
            if (files.Has(ds->Name))
                ds->SetData(files.Packet(ds->Name));
    brief.cdsProsforesM->Close();
    brief.cdsProsforesD->Close();
    brief.cdsSupplier->Close();
    brief.cdsProsfEidhAntal->Close();

    qint64 copied = 0;
    const auto copy = [&](TovClient &target) {
        target.CreateDataSet();
        CopyFromPacket(target, files.Packet(target.Name), [&](TovClient &) {
            if (++copied % 256 == 0)
                progress.Step(copied);   // the window repaints; the button is disabled here
        });
    };
    copy(*brief.cdsProsforesM);
    ui.SetCompositeTender(brief.cdsProsforesM->FieldByLiteral(u"FORCE_SYNTHETA")->AsInteger() == 1);
    copy(*brief.cdsProsforesD);
    // The previous offer's documents go even when the folder has none.
    PrepareProsfPapers(brief);
    if (files.Has(brief.cdsProsfPapers->Name))
        CopyFromPacket(*brief.cdsProsfPapers, files.Packet(brief.cdsProsfPapers->Name));
    {
        // A participant whose key comes from the file brings its documents with it: the insert
        // rule would add the tender's list once more under a key that no participant has, and
        // those would reach the next medium. A participant without a key in the file (a tender
        // package read through the reload) gets the tender's documents, as a tender read gives.
        TovClient::DataSetEvent addDocuments = brief.cdsSupplier->AfterInsert;
        const QScopedValueRollback rule(brief.cdsSupplier->AfterInsert);
        bool keyFromFile = false;
        brief.cdsSupplier->AfterInsert = [&](TovClient &ds) {
            if (!keyFromFile && addDocuments)
                addDocuments(ds);
        };
        brief.cdsSupplier->CreateDataSet();
        CopyFromPacket(*brief.cdsSupplier, files.Packet(brief.cdsSupplier->Name), [&](TovClient &from) {
            const TField *key = from.FindField(u"RECSN"_s);
            keyFromFile = key && !key->IsNull();
        });
    }
    // Each of the three on its own: a tender without components has none of them, and the
    // supplier's own components and spare parts must not depend on the tender's list.
    for (TovClient *ds : {brief.cdsDiagExart, brief.cdsProsfEidhExa}) {
        if (files.Has(ds->Name))
            ds->SetData(files.Packet(ds->Name));
        else
            ds->Close();
    }
    if (files.Has(brief.cdsProsfEidhAntal->Name))
        copy(*brief.cdsProsfEidhAntal);
    if (files.Has(brief.cdsVersion->Name))
        brief.cdsVersion->SetData(files.Packet(brief.cdsVersion->Name));
    else
        brief.cdsVersion->Close();
    ui.SetOfferSaved(false);
    brief.cdsSupplierAfterPost(*brief.cdsSupplier);
    // The copy leaves the cursor on the last line; an offer opens on its first, as a tender does.
    brief.cdsProsforesD->First();
}

bool ReloadWorkFile(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, TReloadSource source)
{
    if (!MayReplaceOffer(ui, brief, lookups))
        return false;
    const bool medium = source == TReloadSource::SubmissionMedium;
    TChooserRequest request;
    request.startFolder = SavesFolder;
    request.showFileList = true;
    request.captionSuffix = medium ? u" — ανάγνωση δισκέτας αποστολής"_s
                                   : u" — ανάγνωση αποθηκευμένης προσφοράς"_s;
    const std::optional<TChooserAnswer> answer = ui.ChooseFolder(request);
    if (!answer)
        return false;
    ReloadWorkFolder(ui, brief, lookups, answer->folder);
    const QString where = QDir::toNativeSeparators(WithTrailingSeparator(answer->folder));
    ui.SetStatusText(medium ? u"Διαβάστηκε η δισκέτα αποστολής από το «%1»."_s.arg(where)
                            : u"Διαβάστηκε η αποθηκευμένη προσφορά από το «%1»."_s.arg(where));
    return true;
}

// --- Questions that keep the offer --------------------------------------------------------------

QString SaveQuestion()
{
    return u"Δεν έχετε αποθηκεύσει την προσφορά."_s + u'\n'
        + u"Επιλέξτε \"Yes\" για να την αποθηκεύσετε και \"No\" για να μην την αποθηκεύσετε."_s;
}

namespace {

// Yes saves and lets the caller go on only when the save completed; No goes on; Cancel (or a box
// closed without an answer) keeps the offer as it is.
bool SaveOrGoOn(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &question, unsigned buttons)
{
    if (ui.OfferSaved())
        return true;
    switch (ui.Ask(question, buttons)) {
    case TUiPort::Yes:
        return SaveWorkFile(ui, brief, lookups);
    case TUiPort::No:
        return true;
    case TUiPort::Cancel:
        break;
    }
    return false;
}

} // namespace

bool MayReplaceOffer(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups)
{
    const QString question = u"Η προσφορά που επεξεργάζεστε δεν έχει αποθηκευτεί και θα αντικατασταθεί."_s + u'\n'
        + u"Θέλετε να την αποθηκεύσετε πρώτα;"_s;
    return SaveOrGoOn(ui, brief, lookups, question, TUiPort::Yes | TUiPort::No | TUiPort::Cancel);
}

bool MayCloseOffer(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups)
{
    return SaveOrGoOn(ui, brief, lookups, SaveQuestion(), TUiPort::Yes | TUiPort::No);
}
