#include "WorkFiles.h"

#include "BriefData.h"
#include "Errors.h"
#include "ReadDiag.h"
#include "UiPort.h"
#include "WorkGuards.h"
#include "uDmPromLookup.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <functional>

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

const QString kRecoveryName = u"Ανάκτηση"_s;
// Left in the recovery folder once the user has been told of it.
const QString kRecoveryToldMark = u".announced"_s;

TField *F(TovClient &dataSet, const char16_t *name) { return dataSet.FieldByName(QString::fromUtf16(name)); }

bool editing(const TovClient &dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

using FileWritten = std::function<void(const QString &)>;

void writeDataFile(TovClient &dataSet, const QString &folder, const FileWritten &written)
{
    const QString path = folder + dataSet.Name;
    dataSet.SaveDataFile(path, clFastest);
    written(path);
}

void writeFiles(TDmBrief &brief, TdmPromLookup &lookups, const QString &folder, const FileWritten &written)
{
    // A reference table the package did not carry was never opened: it has nothing to keep, and
    // refusing the whole save for it would leave the offer unsaved.
    for (TovClient *ds : lookups.PackageDataSets())
        if (ds->Active())
            writeDataFile(*ds, folder, written);
    for (TovClient *ds : {brief.cdsProsforesM, brief.cdsSupplier, brief.cdsProsforesD, brief.cdsProsfPapers})
        writeDataFile(*ds, folder, written);
    IgnoringErrors([&] {
        for (TovClient *ds : {brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal})
            writeDataFile(*ds, folder, written);
    });
    IgnoringErrors([&] {
        const QString path = folder + brief.cdsVersion->Name;
        brief.cdsVersion->SaveToFile(path, TovClient::TDataPacketFormat::dfBinary);
        written(path);
    });
}

bool removeFolder(const QString &path)
{
    QDir dir(path);
    return !dir.exists() || dir.removeRecursively();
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
            if (F(suppliers, field)->AsString().isEmpty())
                throw EDatabaseError(message);
}

void WriteWorkFiles(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder)
{
    writeFiles(brief, lookups, folder, [&ui](const QString &path) { ui.FileWritten(path); });
}

bool SaveWorkFile(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, QString *savedTo)
{
    TovClient &master = *brief.cdsProsforesM;
    if (!master.Active())
        throw EDatabaseError(u"Δεν υπάρχουν στοιχεία για αποθήκευση."_s);
    PostPendingEdits(brief);
    master.Edit();
    F(master, u"IMPORT")->SetAsInteger(1);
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
    if (!QDir().mkpath(folder))
        throw EDatabaseError(u"Αποτυχία! Παρακαλώ επικοινωνήστε με το τμήμα "_s + u"υποστήριξης της Orvel."_s);
    WriteWorkFiles(ui, brief, lookups, folder);
    ui.Hourglass(3000);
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
    TControlsHeld held{brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsSupplier, brief.cdsProsfPapers,
                       brief.cdsDiagExart, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal, brief.cdsVersion};
    if (SupplierMode == 1)
        LoadPackageLookups(lookups, source);
    brief.cdsProsforesM->Close();
    brief.cdsProsforesD->Close();
    brief.cdsSupplier->Close();
    brief.cdsProsfEidhAntal->Close();

    ReadProsforesM(brief, source);
    ui.SetCompositeTender(F(*brief.cdsProsforesM, u"FORCE_SYNTHETA")->AsInteger() == 1);
    ReadProsforesD(brief, source);
    IgnoringErrors([&] { ReadProsfPapers(brief, source); });
    {
        // A participant coming back from a work file brings its documents with it. Without this
        // the insert rule would add the tender's list of documents once more on every reload,
        // under a key that no participant has, and those would reach the next medium.
        TEventSuspended documentsKept(brief.cdsSupplier->AfterInsert);
        ReadSupplier(brief, source);
    }
    IgnoringErrors([&] {
        brief.cdsDiagExart->LoadDataFile(source + brief.cdsDiagExart->Name);
        brief.cdsProsfEidhExa->LoadDataFile(source + brief.cdsProsfEidhExa->Name);
        ReadProsfEidhAntal(brief, source);
    });
    IgnoringErrors([&] { brief.cdsVersion->LoadDataFile(source + brief.cdsVersion->Name); });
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

// --- Recovery copy ----------------------------------------------------------------------------

QString RecoveryFolder()
{
    return savesRoot() + kRecoveryName + u'/';
}

void SaveRecoveryCopy(TDmBrief &brief, TdmPromLookup &lookups)
{
    if (!brief.cdsProsforesM->Active())
        return;
    // An edit its rules refuse cannot be kept; the rest of the offer still can.
    for (TovClient *ds : {brief.cdsProsforesM, brief.cdsProsforesD, brief.cdsSupplier, brief.cdsProsfPapers,
                          brief.cdsProsfEidhAntal, brief.cdsProsfEidhExa})
        if (editing(*ds) && !IgnoringErrors([ds] { ds->CheckBrowseMode(); }))
            ds->Cancel();

    // Written beside the previous copy, which goes only once the new one is whole.
    const QString target = RecoveryFolder();
    const QString fresh = savesRoot() + kRecoveryName + u".new/"_s;
    const QString old = savesRoot() + kRecoveryName + u".old/"_s;
    if (!removeFolder(fresh) || !QDir().mkpath(fresh))
        throw EFileError(u"Δεν ήταν δυνατή η δημιουργία του φακέλου \"%1\"."_s.arg(QDir::toNativeSeparators(fresh)));
    writeFiles(brief, lookups, fresh, [](const QString &) {});
    removeFolder(old);
    QDir root(savesRoot());
    if (QDir(target).exists() && !root.rename(kRecoveryName, kRecoveryName + u".old"_s))
        throw EFileError(u"Δεν ήταν δυνατή η αντικατάσταση του φακέλου \"%1\"."_s.arg(QDir::toNativeSeparators(target)));
    if (!root.rename(kRecoveryName + u".new"_s, kRecoveryName)) {
        root.rename(kRecoveryName + u".old"_s, kRecoveryName);
        throw EFileError(u"Δεν ήταν δυνατή η αντικατάσταση του φακέλου \"%1\"."_s.arg(QDir::toNativeSeparators(target)));
    }
    removeFolder(old);
}

void AnnounceRecoveryCopy(TUiPort &ui)
{
    const QString folder = RecoveryFolder();
    if (!QDir(folder).exists() || QFile::exists(folder + kRecoveryToldMark))
        return;
    ui.ShowMessage(u"Η προηγούμενη συνεδρία έκλεισε πριν αποθηκευτεί η προσφορά. Ένα αντίγραφο ανάκτησης "
                   "φυλάχθηκε στο φάκελο:"_s
                   + u'\n' + QDir::toNativeSeparators(folder) + u'\n'
                   + u"Ανοίξτε το με την \"Ανάγνωση αποθηκευμένης προσφοράς\"."_s);
    QFile mark(folder + kRecoveryToldMark);
    mark.open(QIODevice::WriteOnly);
}
